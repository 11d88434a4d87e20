// Every file the sample letters write (the letter as PDF, as a Word
// document, the letter database, the user's letterhead) replaces an older
// one only whole: failed just before its rename, the writer leaves the old
// file as it was and nothing beside it; then it leaves the new one whole.
#include "letterfixture.h"

#include <platform/system/safefile.h>
#include <services/musterbriefe/briefbogen.h>
#include <services/musterbriefe/briefpdf.h>
#include <services/musterbriefe/musterbriefdoc.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// Runs the writer named over target; false with the reason in error.
bool runWriter(const QString& writer, QString* target, QString* error)
{
    if (writer == QLatin1String("pdf"))
        return Musterbriefe::writeLetterPdf(QStringLiteral("<p>Sehr geehrte Damen und Herren,</p>"), *target,
                                            QStringLiteral("Einspruch"), error);
    if (writer == QLatin1String("docx")) {
        Musterbriefe::Run run;
        run.text = QStringLiteral("Sehr geehrte Damen und Herren,");
        return Musterbriefe::writeDocx(Musterbriefe::templateResource(), *target, {Musterbriefe::Paragraph{run}}, error);
    }
    if (writer == QLatin1String("database"))
        return Musterbriefe::buildDatabase(*target, QStringLiteral("CREATE TABLE MBArt (ID INTEGER, Art TEXT);"), error);
    // The letterhead lies where the program keeps it.
    *target = Musterbriefe::briefbogenPath();
    return Musterbriefe::writeBriefbogen(true, error);
}

} // namespace

class TestLetterFiles : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { KltSafeFile::setFailBeforeRename(0); }

    void oldOrNewWhole_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("Brief als PDF") << "pdf" << QByteArray("%PDF");
        QTest::newRow("Brief als Word-Dokument") << "docx" << QByteArray("PK");
        QTest::newRow("Datenbank der Musterbriefe") << "database" << QByteArray("SQLite format 3");
        QTest::newRow("Briefbogen") << "letterhead" << QByteArray("PK");
    }
    void oldOrNewWhole()
    {
        QFETCH(QString, writer);
        QFETCH(QByteArray, magic);
        QTemporaryDir dir;
        QString target = dir.filePath(QStringLiteral("brief.datei"));
        if (writer == QLatin1String("letterhead")) {
            QString ignored;
            runWriter(writer, &target, &ignored);
        }
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("die alte Datei");
        }
        const QStringList before = QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden);

        KltSafeFile::setFailBeforeRename(1, EIO);
        QString error;
        QVERIFY(!runWriter(writer, &target, &error));
        QCOMPARE(contents(target), QByteArray("die alte Datei"));
        QVERIFY2(!error.isEmpty(), "the failure is told");
        QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden), before);

        KltSafeFile::setFailBeforeRename(0);
        QVERIFY2(runWriter(writer, &target, &error), qPrintable(error));
        QVERIFY2(contents(target).startsWith(magic), contents(target).left(16).constData());
        QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden), before);
    }
};

QUON_TEST(TestLetterFiles)
#include "tst_letterfiles.moc"
