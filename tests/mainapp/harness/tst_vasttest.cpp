// The pre-filled certificate data references: the case data listed by
// origin, the file names of the reference lists, the export's messages,
// the variable-list dump and the deletion reference test.
#include "vastfixture.h"

#include <mainapp/harness/prefilltest.h>
#include <platform/casefile/casefile.h>
#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>
#include <platform/elster/belegabruf.h>
#include <platform/elster/vastlisting.h>
#include <platform/gui/kxtestrun.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {

// A new active case with the user's first name, and with a wage-tax
// certificate taken over when withBeleg.
Steuer* newCase(bool withBeleg)
{
    // The slot is filled and made active before anything else, because the take-over through
    // Prt_() below is given no case as an argument.
    kx_setSteuerPtr(ProjektIndex(0), std::make_unique<Steuer>());
    ProjektIndex::setActiveIndex(ProjektIndex(0));
    Steuer* steuer = GetSteuerPtr(ProjektIndex(0));
    steuer->getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_"), true)
        ->setValue(DatenTyp(QStringLiteral("Jürgen")));
    if (withBeleg) {
        kltVaStDaten d = vaStLohnsteuerBeleg();
        Prt_().uebernehmen(d);
    }
    // The pointer is borrowed: the unique_ptr went to slot 0, and cleanup() empties the slots.
    // After a further newCase() use only the pointer that call returned.
    return steuer;
}

// A file that cannot be opened yields the single line "<fehlt>", so it differs from an empty file,
// which yields an empty list, and shows up in a failed comparison. Skipping empty parts drops the
// piece after the last line break.
QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<fehlt>")};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Warnings are left out on purpose of the check: a run that only warns still counts as one without
// problems.
QStringList problems()
{
    QStringList out = LogCapture::texts(LogLevel::Error);
    out << LogCapture::texts(LogLevel::Fatal);
    return out;
}

} // namespace

// These tests call the QuonVaStTest functions directly instead of going through the program's
// start-up. Where a case is needed it sits in slot 0, and files go to a temporary folder of the
// test's own, so the rows do not depend on each other or on their order.
class TestVaStTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test calls init() before each data row, so log texts of an earlier row cannot satisfy
        // or spoil the checks of the next one.
        LogCapture::clear();
        KLT::testrun::set(true, QStringLiteral("IO"));
        KLT::testrun::beginRun();
    }
    void cleanup()
    {
        // Qt Test also runs cleanup() after a failed check, which leaves a test function early;
        // the case and the test mode therefore do not leak into the next row.
        kx_deleteAllSteuerPtr();
        KLT::testrun::set(false);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("casePath");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Muster.ext") << "/D/Muster.ext"
                                    << QStringList{"/D/Referenz/Muster_daten_beleg.txt", "/D/Referenz/Muster_daten_benutzer.txt",
                                                   "/D/Referenz/Muster_daten_intern.txt", "/D/Referenz/Muster_daten_loeschen.txt"};
        // The complete base name: only the last suffix goes.
        QTest::newRow("two dots") << "/D/x/Muster.v2.quon"
                                  << QStringList{"/D/x/Referenz/Muster.v2_daten_beleg.txt", "/D/x/Referenz/Muster.v2_daten_benutzer.txt",
                                                 "/D/x/Referenz/Muster.v2_daten_intern.txt",
                                                 "/D/x/Referenz/Muster.v2_daten_loeschen.txt"};
    }
    void fileNames()
    {
        QFETCH(QString, casePath);
        QFETCH(QStringList, names);
        const QString ref = QuonVaStTest::referenceFolder(casePath);
        QStringList got;
        // The names are collected in the order of kinds(), so the expected lists fix that order
        // too: beleg, benutzer, intern. For "/D/Muster.ext" the first is the folder "/D/Referenz",
        // the base name "Muster", the suffix "_daten_beleg" and ".txt".
        for (const auto& k : QuonVaStTest::kinds())
            got << QDir::fromNativeSeparators(QuonVaStTest::listFile(ref, casePath, k.suffix));
        // The deletion list is not one of kinds(), so its suffix is added by hand as the fourth
        // name.
        got << QDir::fromNativeSeparators(QuonVaStTest::listFile(ref, casePath, "_daten_loeschen"));
        QCOMPARE(got, names);
    }

    void emptyProjectFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/T/Zert" << "/T/Zert/Zert.quon";
        // The folder's own name becomes the file's base name. With a trailing separator the part
        // after the last "/" is empty, so simply cutting there would give "/T/Zert/.quon" instead
        // of "/T/Zert/Zert.quon".
        QTest::newRow("trailing separator") << "/T/Zert/" << "/T/Zert/Zert.quon";
    }
    void emptyProjectFile()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        const QString project = QuonVaStTest::emptyProjectPath(folder, ".quon");
        QCOMPARE(QDir::fromNativeSeparators(project), path);
        // The references of that project lie below the certificates folder, named after it.
        QCOMPARE(QDir::fromNativeSeparators(QuonVaStTest::listFile(QuonVaStTest::referenceFolder(project), project, "_daten_beleg")),
                 QStringLiteral("/T/Zert/Referenz/Zert_daten_beleg.txt"));
    }

    // Each kind lists only its records; the case file keeps what tells
    // certificate data from the user's.
    void listingByOrigin_data()
    {
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("open case") << false;
        QTest::newRow("saved and loaded again") << true;
    }
    void listingByOrigin()
    {
        QFETCH(bool, reloaded);
        const Steuer* steuer = newCase(true);
        // Declared outside the if block because it owns the reloaded case: steuer points into it
        // for the rest of the test, while the original stays in slot 0.
        std::unique_ptr<Steuer> loaded;
        QTemporaryDir dir;
        if (reloaded) {
            QCOMPARE(CaseFile::writeCase(dir.filePath("f.quon"), *steuer, {}), 0);
            CaseFile::LoadResult r = CaseFile::readCase(dir.filePath("f.quon"));
            QVERIFY(r.steuer);
            loaded = std::move(r.steuer);
            steuer = loaded.get();
        }
        const QStringList beleg = kx_listCaseData(steuer, kltVaStStatus::Beleg);
        const QStringList benutzer = kx_listCaseData(steuer, kltVaStStatus::Benutzer);
        const QStringList intern = kx_listCaseData(steuer, kltVaStStatus::Intern);
        // Comparing with a one-element list also checks that the value is listed just once, and
        // under the certificate's own record rather than under "Prt_[M]".
        QCOMPARE(beleg.filter("Bruttoarbeitslohn = "), QStringList{"Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn = E:4235000"});
        QVERIFY(beleg.filter("Prt_[M]").isEmpty() && beleg.filter("aa1_Vorname").isEmpty());
        QCOMPARE(benutzer, QStringList{"Aa_[M]\\Aa0001_\\aa1_Vorname = U:Jürgen"});
        // After C++ and regex escaping, "\\\\" stands for one backslash, and the brackets and
        // braces are literal. The pattern is anchored at both ends, so it needs the whole line
        // "Prt_[M]\VaStBeleg{1}\Belegart = U:Lohnsteuerbescheinigung", without any root name in
        // front.
        QVERIFY2(!intern.filter(QRegularExpression("^Prt_\\[M\\]\\\\VaStBeleg\\{1\\}\\\\Belegart = U:Lohnsteuerbescheinigung$")).isEmpty(),
                 qPrintable(intern.join('\n')));
        QVERIFY(intern.filter("Sts0003_").isEmpty());
        // The three kinds together are what the case file holds.
        QStringList all = beleg + benutzer + intern;
        // Joining three lists does not give one sorted list, so they are sorted again before the
        // comparison. No duplicates are removed: an entry listed under two kinds would appear
        // twice here and make the test fail.
        std::sort(all.begin(), all.end());
        QCOMPARE(kx_listCaseData(steuer, kltVaStStatus::Gesichert), all);
        // The third argument is put in front of each path as the root name. value(0) gives an
        // empty string for an empty list, so the check then fails instead of reading past the end.
        QCOMPARE(kx_listCaseData(steuer, kltVaStStatus::Gesichert, "Root").value(0).left(5), QStringLiteral("Root\\"));
    }

    // Sorted plainly: an upper-case entry before the lower-case one.
    void listingSortsCaseSensitively()
    {
        Steuer* steuer = newCase(false);
        // "b" is created before "B", so a listing in order of creation would fail. By character
        // code "B" (0x42) comes before "b" (0x62).
        steuer->getVar("b", "Zz_[M]", true)->setValue(DatenTyp(QStringLiteral("1")));
        steuer->getVar("B", "Zz_[M]", true)->setValue(DatenTyp(QStringLiteral("1")));
        const QStringList lines = kx_listCaseData(steuer, kltVaStStatus::Benutzer).filter("Zz_");
        QCOMPARE(lines, (QStringList{"Zz_[M]\\B = U:1", "Zz_[M]\\b = U:1"}));
    }

    // The export's closing message by what was written, and what it leaves
    // of the folder's other files.
    void exportMessages_data()
    {
        QTest::addColumn<bool>("withBeleg");
        QTest::addColumn<bool>("emptyProject");
        // The levels checked in this class are 0 for lists written, 1 for a case without VaSt data
        // and, in the deletion export, 2 for a file that could not be opened.
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        QTest::newRow("no VaSt data") << false << false << 1 << "Referenz-Dateien nicht erzeugt, da keine VaSt-Daten gefunden wurden.\n\n%1";
        QTest::newRow("three files") << true << false << 0 << "Referenz-Dateien erzeugt:\n\n%1\nMuster_daten_beleg.txt\nMuster_daten_benutzer.txt\nMuster_daten_intern.txt";
        // With a project path the wording differs in more than the added last part: a backslash
        // follows the folder and commas separate the file names. %1 stands for the reference
        // folder, %2 for the project file.
        QTest::newRow("empty project") << true << true << 0 << "Referenz-Dateien erzeugt:\n\n%1\\\nMuster_daten_beleg.txt,\nMuster_daten_benutzer.txt,\nMuster_daten_intern.txt\n\n\nLeere Projektdatei erstellt:\n\n%2";
    }
    void exportMessages()
    {
        QFETCH(bool, withBeleg);
        QFETCH(bool, emptyProject);
        QFETCH(int, level);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString casePath = dir.filePath("Muster.ext");
        const QString ref = QuonVaStTest::referenceFolder(casePath);
        // Only the rows with a certificate start with a reference folder. In the other row the
        // export has to create it, since the lists are expected to exist in every row.
        if (withBeleg) {
            // An older list of this case is replaced, the other test's file stays.
            QDir(dir.path()).mkdir("Referenz");
            QFile old(ref + "/Muster_daten_beleg.txt");
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("alt\n");
            old.close();
            QFile other(ref + "/Muster.ext.proto");
            QVERIFY(other.open(QIODevice::WriteOnly));
        }
        const Steuer* steuer = withBeleg ? newCase(true) : newCase(false);
        if (!withBeleg)
            kx_neuesProjekt(ProjektIndex(0));
        const QString project = emptyProject ? casePath : QString();
        // The case is fetched from the slot again because kx_neuesProjekt() worked on that slot
        // after newCase() had returned its pointer. A null project path selects the message
        // without the part on the empty project file.
        const auto messages = QuonVaStTest::writeReferenzData(GetSteuerPtr(ProjektIndex(0)), casePath, project);
        Q_UNUSED(steuer);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().level, level);
        // replace() is used on a copy instead of arg(), which would warn in the rows that have no
        // %2. Only the start is compared, so the message may go on after the expected text.
        QVERIFY2(messages.first().text.startsWith(QString(text).replace("%1", ref).replace("%2", project)), qPrintable(messages.first().text));
        for (const auto& k : QuonVaStTest::kinds())
            QVERIFY(QFile::exists(QuonVaStTest::listFile(ref, casePath, k.suffix)));
        if (withBeleg) {
            QVERIFY(QFile::exists(ref + "/Muster.ext.proto"));
            QVERIFY(!readLines(ref + "/Muster_daten_beleg.txt").contains("alt"));
            QVERIFY(!readLines(ref + "/Muster_daten_beleg.txt").filter("Bruttoarbeitslohn").isEmpty());
        } else {
            QCOMPARE(QFileInfo(QuonVaStTest::listFile(ref, casePath, "_daten_intern")).size(), 0);
        }
    }

    // Unlike writeReferenzData(), the deletion export does not create the folder. The first call
    // must fail and leave no folder behind; the same call succeeds once the folder exists.
    void exportDeleteNeedsTheReferenceFolder()
    {
        QTemporaryDir dir;
        const QString casePath = dir.filePath("Muster.quon");
        const Steuer* steuer = newCase(true);
        QuonVaStTest::Message m = QuonVaStTest::writeReferenzDataDelete(steuer, casePath);
        QCOMPARE(m.level, 2);
        QVERIFY(m.text.startsWith("Referenz-Datei konnte nicht geöffnet werden ("));
        QVERIFY(!QDir(dir.filePath("Referenz")).exists());
        QDir(dir.path()).mkdir("Referenz");
        m = QuonVaStTest::writeReferenzDataDelete(steuer, casePath);
        QCOMPARE(m.level, 0);
        const QStringList lines = readLines(dir.filePath("Referenz/Muster_daten_loeschen.txt"));
        QVERIFY(lines.contains("Root\\Aa_[M]\\Aa0001_\\aa1_Vorname = U:Jürgen"));
        // The listing is made anew after the export, so this also checks that writing the file
        // leaves the case's listing as it was, line order included.
        QCOMPARE(lines, QuonVaStTest::deletionListing(steuer));
    }

    // "tavirel": the dump keeps the first dot of a two-dot name.
    void dumpVarlist_data()
    {
        QTest::addColumn<QString>("caseName");
        QTest::addColumn<QString>("dumpName");
        QTest::newRow("one dot") << "fall.quon" << "fall.txt";
        QTest::newRow("two dots") << "fall.v2.quon" << "fall.v2.txt";
    }
    void dumpVarlist()
    {
        QFETCH(QString, caseName);
        QFETCH(QString, dumpName);
        QTemporaryDir dir;
        newCase(false);
        // No case file: nothing is written.
        QuonVaStTest::dumpVarlist(dir.filePath(caseName));
        QVERIFY(!QFile::exists(dir.filePath(dumpName)));
        // The temporary QFile creates an empty file and closes it at the end of the statement. The
        // dump's line must therefore come from the active case: the file only has to exist.
        QFile(dir.filePath(caseName)).open(QIODevice::WriteOnly);
        QuonVaStTest::dumpVarlist(dir.filePath(caseName));
        QCOMPARE(readLines(dir.filePath(dumpName)), QStringList{"Steuer\\Aa_[M]\\Aa0001_\\aa1_Vorname = U:Jürgen"});
    }

    // The certificates of the case folder go into the case; without any,
    // a warning says there are none.
    void certificatesOfTheCaseFolder()
    {
        QTemporaryDir dir;
        newCase(false);
        QCOMPARE(kltBelegabrufAssistent_::testCalcVaSt(dir.path()), 0);
        QVERIFY(!LogCapture::texts(LogLevel::Warning).filter("Keine VaSt-Belege vorhanden").isEmpty());
        QVERIFY(writeVaStBelegFile(dir.path(), vaStLohnsteuerBeleg()));
        // QFile creates no folders, so this has to come after writeVaStBelegFile(), which leaves
        // the "VaSt" folder behind. The lone "{" is unfinished JSON and cannot be parsed.
        QFile broken(dir.filePath("VaSt/kaputt.json"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{");
        broken.close();
        LogCapture::clear();
        // One readable and one broken file give 1: the broken one is reported as a warning and
        // does not keep the other from being taken over.
        QCOMPARE(kltBelegabrufAssistent_::testCalcVaSt(dir.path()), 1);
        QVERIFY(!LogCapture::texts(LogLevel::Warning).filter("VaSt-Beleg nicht lesbar").filter("kaputt.json").isEmpty());
        QVERIFY(!kx_listCaseData(GetSteuerPtr(ProjektIndex(0)), kltVaStStatus::Beleg).filter("Lohnsteuer = ").isEmpty());
    }

    // "vaStDelete": written on the first run, equal on the second; a
    // different reference is an error with the generated list and the differences.
    void deletionReference()
    {
        QTemporaryDir dir;
        const QString casePath = dir.filePath("fall.quon");
        QFile(casePath).open(QIODevice::WriteOnly);
        QVERIFY(writeVaStBelegFile(dir.path(), vaStLohnsteuerBeleg()));
        // The new case has no certificate of its own, so the Bruttoarbeitslohn line in the
        // reference can only come from the file in the case folder. Each of the three passes
        // starts with such a fresh case, so that the passes differ only in the reference.
        newCase(false);
        QuonVaStTest::compareWithTestReference(casePath, true);
        const QString ref = dir.filePath("Referenz/fall_daten_loeschen.txt");
        QVERIFY(!readLines(ref).filter("Bruttoarbeitslohn").isEmpty());
        QVERIFY(problems().isEmpty());

        LogCapture::clear();
        newCase(false);
        QuonVaStTest::compareWithTestReference(casePath, true);
        QVERIFY2(problems().isEmpty(), qPrintable(problems().join('\n')));
        QVERIFY(!QFile::exists(dir.filePath("Generiert/fall_daten_loeschen_diff.txt")));

        QFile f(ref);
        QVERIFY(f.open(QIODevice::Append));
        // The added line exists only in the reference, so the difference file must hold just that
        // line, marked with "- ".
        f.write("Root\\Zz_[M]\\weg = 1\n");
        f.close();
        newCase(false);
        QuonVaStTest::compareWithTestReference(casePath, true);
        // The log is not cleared before this third pass; the second one was checked to have no
        // errors, so the single match belongs to the changed reference.
        QCOMPARE(LogCapture::texts(LogLevel::Error).filter("Generierte und referenzierte Daten sind unterschiedlich.").size(), 1);
        QCOMPARE(readLines(dir.filePath("Generiert/fall_daten_loeschen_diff.txt")), QStringList{"- Root\\Zz_[M]\\weg = 1"});
        QVERIFY(!readLines(dir.filePath("Generiert/fall_daten_loeschen.txt")).filter("Bruttoarbeitslohn").isEmpty());
    }
};

QUON_TEST(TestVaStTest)
#include "tst_vasttest.moc"
