// The notes of a case: one per page, kept with the case in its file.
#include <platform/casefile/casefile.h>
#include <platform/casefile/casenotes.h>
#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class CaseNotesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        GlobalInst::instance().setSteuerjahr(2018);
        KLT::Project::setAvailibleModi(EST);
        KLT::Project::setCurrentModi(EST);
    }
    void init() { KltPlatformApi::LogCapture::clear(); }
    void cleanup() { kx_deleteAllSteuerPtr(); }

    void setText_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("count");
        QTest::newRow("new text") << "eins" << "zwei" << true << 1;
        QTest::newRow("same text") << "eins" << "eins" << false << 1;
        QTest::newRow("emptied: removed") << "eins" << "" << true << 0;
        QTest::newRow("blank: removed") << "eins" << " \n " << true << 0;
    }
    void setText()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        kxCaseNotes notes;
        QVERIFY(notes.setText(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), QStringLiteral("KI"), first));
        QTEST(notes.setText(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), QStringLiteral("KI"), second), "changed");
        QTEST(int(notes.all().size()), "count");
        // Another page's note is another note; removing none changes nothing.
        QVERIFY(notes.setText(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}"), QStringLiteral("KI"), QStringLiteral("x")));
        QVERIFY(!notes.setText(QStringLiteral("Aa_[M]\\Aa0001_"), QString(), QString()));
    }

    // Written and read back: the same notes in the same order, line breaks,
    // markup characters and control characters kept; inside the data part,
    // so a protected case encrypts them.
    void roundTrip()
    {
        Steuer* s = kx_neuesProjekt(0);
        QVERIFY(kxCaseNotes::setNote(s, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), QStringLiteral("KI[M]\\KI0001{1}"),
                                     QStringLiteral("Schulgeld <&> \"prüfen\"\nzweite Zeile")));
        QVERIFY(kxCaseNotes::setNote(s, QStringLiteral("Aa_[M]\\Aa0001_"), QString(), QStringLiteral("Steuer-ID \x01 fehlt")));
        QVERIFY(s->SichernNoetig());
        const kxCaseNotes written = kxCaseNotes::of(s);
        QCOMPARE(written.all().size(), 2);
        const QString file = m_dir.filePath(QStringLiteral("notizen.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(file, 0), DB_ERROR(0));
        const QByteArray bytes = readAll(file);
        QVERIFY(bytes.indexOf("id=\"notizen\"") > bytes.indexOf("<daten"));
        QVERIFY(bytes.indexOf("id=\"notizen\"") < bytes.indexOf("</daten>"));
        QVERIFY(!bytes.contains("Schulgeld"));
        kx_deleteAllSteuerPtr();
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        QVERIFY(kxCaseNotes::of(GetSteuerPtr(0)) == written);
        // A copy of the case (takeover, backup) keeps them.
        QVERIFY(kxCaseNotes::of(GetSteuerPtr(0)->cloneCase().get()) == written);
        // The last note removed, the case keeps no document of them.
        QVERIFY(kxCaseNotes::setNote(GetSteuerPtr(0), QStringLiteral("Aa_[M]\\Aa0001_"), QString(), QString()));
        QVERIFY(kxCaseNotes::setNote(GetSteuerPtr(0), QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"),
                                     QStringLiteral("KI[M]\\KI0001{1}"), QStringLiteral(" ")));
        QVERIFY(GetSteuerPtr(0)->documents().isEmpty());
    }

    // A damaged document of notes is read as none and is never overwritten.
    void damagedNotesAreKept()
    {
        Steuer* s = kx_neuesProjekt(0);
        s->documents().append(CaseDocument{kxCaseNotes::DocumentId, kxCaseNotes::DocumentName, QByteArray("<notizen><notiz p=\"x\">%%</notiz>")});
        kxCaseNotes notes;
        QVERIFY(!kxCaseNotes::read(s, notes));
        QVERIFY(notes.isEmpty());
        QVERIFY(!kxCaseNotes::setNote(s, QStringLiteral("Aa_[M]\\Aa0001_"), QString(), QStringLiteral("neu")));
        QCOMPARE(s->documents().first().data, QByteArray("<notizen><notiz p=\"x\">%%</notiz>"));
        QCOMPARE(KltPlatformApi::LogCapture::asserts().size(), 2);
    }

    void withoutCase()
    {
        QVERIFY(kxCaseNotes::of(nullptr).isEmpty());
        QVERIFY(!kxCaseNotes::setNote(nullptr, QStringLiteral("Aa_[M]\\Aa0001_"), QString(), QStringLiteral("x")));
    }
};

QUON_TEST(CaseNotesTest)
#include "tst_casenotes.moc"
