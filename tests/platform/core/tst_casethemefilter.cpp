// The theme filter word and its companion word belong to the case: they are
// written with it, read back with it, copied with it, and a file that
// carries an unreadable word is damaged.
#include <platform/casefile/casefile.h>
#include <platform/core/casefileformat.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <tests/support/testmain.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

// The tests save the case in slot 0 to a file in the temporary directory and load it into the same
// slot again; slot 2 takes the copy.
class CaseThemeFilterTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives empty bytes when the file cannot be opened. A check that something is absent would
    // then pass, so the tests first make sure that saving succeeded.
    QByteArray readAll(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        GlobalInst::instance().setSteuerjahr(2018);
        KLT::Project::setAvailibleModi(EST | FREIBETRAG);
        KLT::Project::setCurrentModi(EST);
    }

    // Runs before every data row too, so no row sees the case or the file properties of the row
    // before.
    void init()
    {
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(0);
        kxOptionsGlobal::clearFileProperties();
    }

    void wordsTravelWithTheCase_data()
    {
        QTest::addColumn<quint32>("word");
        QTest::addColumn<quint32>("flags");
        QTest::newRow("children and employment") << quint32(0x2001) << quint32(0);
        // 0xFFFFFFFD does not fit a signed 32-bit number, so a detour through int in writer or
        // reader would show.
        QTest::newRow("companion only") << quint32(0) << quint32(0xFFFFFFFDu);
        QTest::newRow("all bits") << quint32(0xFFFFFFFFu) << quint32(0xFFFFFFFFu);
        QTest::newRow("nothing chosen") << quint32(0) << quint32(0);
    }
    void wordsTravelWithTheCase()
    {
        QFETCH(quint32, word);
        QFETCH(quint32, flags);
        Steuer* s = kx_neuesProjekt(0);
        s->setModi(EST);
        s->setSteuerjahr(2018);
        s->setThemenfilter(word);
        s->setThemenfilterFlags(flags);
        const QString file = m_dir.filePath(QStringLiteral("filter.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(file, 0), DB_ERROR(0));
        // "No filter" in both words is the default and writes no element.
        const bool filters = word != Steuer::KeinThemenfilter || flags != Steuer::KeinThemenfilter;
        // One word that differs from the default is enough for the element.
        QCOMPARE(readAll(file).contains("<themenfilter"), filters);

        // A fresh case replaces the saved one; otherwise the load could seem to work because the
        // old words were still there.
        kx_neuesProjekt(0);
        QCOMPARE(GetSteuerPtr(0)->getThemenfilter(), Steuer::KeinThemenfilter);
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        QCOMPARE(GetSteuerPtr(0)->getThemenfilter(), word);
        QCOMPARE(GetSteuerPtr(0)->getThemenfilterFlags(), flags);

        // A copy of the case keeps both words.
        QVERIFY(KopiereSteuerPtr(0, 2, true));
        QCOMPARE(GetSteuerPtr(2)->getThemenfilter(), word);
        QCOMPARE(GetSteuerPtr(2)->getThemenfilterFlags(), flags);
    }

    void caseWithoutFilterWritesNoElement()
    {
        Steuer* s = kx_neuesProjekt(0);
        s->setModi(EST);
        s->setSteuerjahr(2018);
        const QString file = m_dir.filePath(QStringLiteral("ohne.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(file, 0), DB_ERROR(0));
        const QByteArray bytes = readAll(file);
        QVERIFY(!bytes.contains("<themenfilter"));
        // The version comes from the constant, so the check holds when the minor number is raised.
        QVERIFY(bytes.contains(QByteArray("format=\"1.") + QByteArray::number(CaseFile::FormatMinor) + "\""));
    }

    // Saves a good case, changes the word 8 to -8 in the file and renews the checksum, so that the
    // word is the only thing wrong when the file is loaded.
    void unreadableWordDamagesTheFile()
    {
        Steuer* s = kx_neuesProjekt(0);
        s->setModi(EST);
        s->setSteuerjahr(2018);
        s->setThemenfilter(8);
        const QString file = m_dir.filePath(QStringLiteral("kaputt.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(file, 0), DB_ERROR(0));
        QByteArray bytes = readAll(file);
        // If the writer's form changed, the replacement below would silently do nothing; this
        // check makes that visible.
        QVERIFY(bytes.contains("w=\"8\""));
        bytes.replace("w=\"8\"", "w=\"-8\"");
        // The sum covers the bytes before its own tag. With the old sum the load could fail for
        // the checksum and prove nothing about the word.
        const int tag = bytes.lastIndexOf("<pruefsumme>");
        const QByteArray sum = QCryptographicHash::hash(bytes.left(tag), QCryptographicHash::Sha256).toHex();
        bytes = bytes.left(tag) + "<pruefsumme>" + sum + "</pruefsumme>\n</quoncase>\n";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        // 0x100 differs from the 8 in the file, so the last check can tell the open case from a
        // partly loaded one.
        kx_neuesProjekt(0)->setThemenfilter(0x100);
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(CaseFile::ErrDamaged));
        QCOMPARE(GetSteuerPtr(0)->getThemenfilter(), 0x100u); // the open case is kept
    }
};

QUON_TEST(CaseThemeFilterTest)
#include "tst_casethemefilter.moc"
