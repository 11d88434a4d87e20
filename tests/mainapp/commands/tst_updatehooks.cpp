// What the main window records around the update check and run: the
// information files by kind bits, the ELSTER component's age ("MUCDELTA"),
// the last check day and the offered version after an update.
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/updatehooks.h>
#include <platform/core/datehelper.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxupdate.h>
#include <platform/resources/resourcemodule.h>
#include <platform/system/log.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>

namespace {

const QString Private = QStringLiteral("Private");

// The member initialiser runs before the constructor body, so before holds the old version by the
// time the new one is set. The version is global to the process; restoring it on scope exit keeps
// one row's version out of the next.
struct VersionGuard {
    QString before = QCoreApplication::applicationVersion();
    explicit VersionGuard(const QString& v) { QCoreApplication::setApplicationVersion(v); }
    ~VersionGuard() { QCoreApplication::setApplicationVersion(before); }
};

// Gives the option as text, so a stored date is compared with the string form of a zDate and not
// with a date value.
QString option(const char* key)
{
    return kxOptionsGlobal::getOptionData(QLatin1String(key), Private).toQString();
}

} // namespace

// Most tests build a QuonFixture first and then a window that is not shown, call one update hook
// on it and read back what it left in the records, the ini or the options. Day and program version
// are pinned where a result depends on them; elsterAge needs neither fixture nor window, as it
// passes both dates in.
class TestUpdateHooks : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each data row. Two tests pin the day to 21 November 2018, and without the reset
    // that day would leak into the tests that follow.
    void cleanup() { DateHelper::resetClock(); }

    void infoFilesByKindBits_data()
    {
        QTest::addColumn<int>("kinds");
        QTest::addColumn<QStringList>("files");
        // Bit 1 asks for the program's file and bit 2 for the ELSTER file, so 3 names both. A
        // record whose bit is missing ends with an empty name.
        QTest::newRow("no kinds: nothing named") << 0 << QStringList{"", ""};
        QTest::newRow("program only") << 1 << QStringList{"update19.inf", ""};
        QTest::newRow("ELSTER only") << 2 << QStringList{"", "elster.inf"};
        QTest::newRow("both") << 3 << QStringList{"update19.inf", "elster.inf"};
    }
    void infoFilesByKindBits()
    {
        QFETCH(int, kinds);
        QFETCH(QStringList, files);
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QList<kxUpdateInfo> records{kxUpdateInfo{kxUpdateInfo::Programm}, kxUpdateInfo{kxUpdateInfo::Elster}};
        // The answer is 2 in every row, even for kinds 0 where no name is filled in: it counts the
        // records, not the names.
        QCOMPARE(window.fillUpdateInfo(records, kinds), 2);
        QCOMPARE((QStringList{records.at(0).infoFile, records.at(1).infoFile}), files);
    }

    void unsupportedKindIsAnInternalFailure()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        kxUpdateInfo other{kxUpdateInfo::Programm};
        // Kind 3 is neither of the two kinds used above. The mask 7 passed below has its three low
        // bits set, so the empty name comes from the unknown kind and not from a bit left out; the
        // record is still counted.
        other.kind = 3;
        QList<kxUpdateInfo> records{other};
        QCOMPARE(window.fillUpdateInfo(records, 7), 1);
        QVERIFY(records.first().infoFile.isEmpty());
        QCOMPARE(KltPlatformApi::LogCapture::asserts().size(), 1);
    }

    void elsterAge_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::newRow("ten days old") << "20181101" << QDate(2018, 11, 11) << 10;
        QTest::newRow("today: 0") << "20181101" << QDate(2018, 11, 1) << 0;
        // The plain difference would be -30 days; the expected 0 shows that the age does not go
        // negative.
        QTest::newRow("newer than today: 0") << "20181201" << QDate(2018, 11, 1) << 0;
        // The dashes do not match the eight-digit form of the other rows, and a text that is no
        // date counts as age 0, not as an error.
        QTest::newRow("unreadable: 0") << "2018-11-01" << QDate(2018, 11, 11) << 0;
    }
    void elsterAge()
    {
        QFETCH(QString, version);
        QFETCH(QDate, today);
        QFETCH(int, days);
        QCOMPARE(int(UpdateHooks::elsterAgeDays(version, today)), days);
    }

    // After the check: the age is written when no newer version is offered,
    // or the newer one brings a new ELSTER component.
    void afterUpdateCheckByFlags_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("newer");
        QTest::addColumn<int>("withElster");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("current program") << 1 << 1 << 0 << 0 << 1 << true;
        QTest::newRow("newer program, same ELSTER") << 1 << 1 << 1 << 0 << 1 << false;
        QTest::newRow("newer program with ELSTER") << 1 << 1 << 1 << 1 << 1 << true;
        // Newer is 0 here, which alone would allow writing; the record not having been read blocks
        // it and turns the answer to 0.
        QTest::newRow("record not read") << 1 << 0 << 0 << 0 << 0 << false;
        QTest::newRow("ELSTER record") << 2 << 1 << 0 << 0 << 0 << false;
    }
    void afterUpdateCheckByFlags()
    {
        QFETCH(int, kind);
        QFETCH(int, read);
        QFETCH(int, newer);
        QFETCH(int, withElster);
        QFETCH(int, answer);
        QFETCH(bool, written);
        QuonFixture fixture;
        DateHelper::setToday(QDate(2018, 11, 21));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        kxUpdateInfo record{kxUpdateInfo::Programm};
        record.kind = kind;
        record.gelesen = quint8(read);
        record.neuer = quint8(newer);
        record.mitElster = quint8(withElster);
        QCOMPARE(window.afterUpdateCheck(&record), answer);
        // 20 is the age in days on the pinned 21 November 2018, which puts the component's date at
        // 1 November. An empty string stands for a key that was not written.
        QCOMPARE(QuonIni().getString(QStringLiteral("MUCDELTA")), written ? QStringLiteral("20") : QString());
        QCOMPARE(window.afterUpdateCheck(nullptr), 0);
    }

    void afterUpdateStages_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("package");
        QTest::addColumn<QString>("lastCheck");   // "unchanged", "today", "empty"
        QTest::addColumn<QString>("offered");     // after
        QTest::addColumn<bool>("quietMarked");
        QTest::addColumn<bool>("mucdelta");
        // Stage 1 compares the running version with the offered 19.2.7. When they are equal both
        // options stay; when they differ the offered version is emptied, and the package file
        // decides between today's date and an empty one.
        QTest::newRow("updated to the offered version: unchanged")
            << 1 << "19.2.7" << false << "unchanged" << "19.2.7" << false << true;
        QTest::newRow("another version, no package: empty, quiet check marked")
            << 1 << "19.1.5" << false << "empty" << "" << true << true;
        QTest::newRow("another version, package there: today") << 1 << "19.1.5" << true << "today" << "" << false << true;
        QTest::newRow("stage 2 does nothing") << 2 << "19.1.5" << false << "unchanged" << "19.2.7" << false << false;
        QTest::newRow("stage 0 records nothing") << 0 << "19.1.5" << false << "unchanged" << "19.2.7" << false << false;
    }
    void afterUpdateStages()
    {
        QFETCH(int, stage);
        QFETCH(QString, running);
        QFETCH(bool, package);
        QFETCH(QString, lastCheck);
        QFETCH(QString, offered);
        QFETCH(bool, quietMarked);
        QFETCH(bool, mucdelta);
        QuonFixture fixture;
        DateHelper::setToday(QDate(2018, 11, 21));
        // Has to come before packagePath(), whose file name carries the third part of the running
        // version: 19.1.5 gives s5.cab and 19.2.7 gives s7.cab.
        VersionGuard version(running);
        kxOptionsGlobal::updateOptionData(DatenTyp(QStringLiteral("19.2.7")), QStringLiteral("UpdateServerVersionProgramm"), Private);
        // A day that is neither empty nor the pinned today, so the three outcomes of the last
        // check can be told apart.
        kxOptionsGlobal::updateOptionData(DatenTyp(zDate(1, 10, 2018)), QStringLiteral("LastupdatecheckProgram"), Private);
        const QString cab = UpdateHooks::packagePath();
        QCOMPARE(QFileInfo(cab).fileName(), QStringLiteral("s%1.cab").arg(running.section(QLatin1Char('.'), 2, 2)));
        // A file left by an earlier run would turn a row without package into one with it. An
        // empty file is enough for the package rows, since none of its content is written here.
        QFile::remove(cab);
        if (package) {
            QVERIFY(QDir().mkpath(QFileInfo(cab).path()));
            QFile f(cab);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.afterUpdate(stage);
        QFile::remove(cab);
        const QString last = option("LastupdatecheckProgram");
        if (lastCheck == QLatin1String("unchanged"))
            QCOMPARE(last, zDate(1, 10, 2018).getString());
        else if (lastCheck == QLatin1String("today"))
            QCOMPARE(last, zDate(21, 11, 2018).getString());
        else
            QVERIFY2(last.isEmpty(), qPrintable(last));
        QCOMPARE(option("UpdateServerVersionProgramm"), offered);
        // The option's UI entry may be absent; the mark of the quiet check is then not compared.
        kxOptionUI* quiet = kxOptionsGlobal::getOptionUI(QStringLiteral("InetUpdateQuietAutoCheck"));
        if (quiet)
            QCOMPARE(quiet->dontAskAgain(), quietMarked);
        QCOMPARE(!QuonIni().getString(QStringLiteral("MUCDELTA")).isEmpty(), mucdelta);
    }
};

QUON_TEST(TestUpdateHooks)
#include "tst_updatehooks.moc"
