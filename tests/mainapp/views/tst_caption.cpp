/*
 * Drives the main window through file names, editions, modes and flags and compares the caption it
 * builds. The window takes its file, flags and what-if mode through its own calls, but edition,
 * program kind, tax year and cloud name come from global state, so a test sets those before it
 * constructs a window. setMainCaption() then runs last, and the title and title-bar texts are read
 * back. The remaining tests tie the year in the caption to the mode set up, and the bundled sample
 * case to the income-tax mode.
 */
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/modetable.h>
#include <platform/casefile/casefile.h>
#include <platform/core/programinfo.h>
#include <platform/core/translation.h>
#include <platform/expressions/parserreplace.h>
#include <platform/system/testflags.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
QString cloudName(const QString& file)
{
    return file.endsWith(QLatin1String("cloudcache.quon")) ? QStringLiteral("Steuer Familie.2019.quon") : QString();
}
} // namespace

class TestCaption : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with situations() by the _data suffix. Values are streamed in column
    // order and must have the column's exact type, hence 0u for the quint32 columns.
    void situations_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("sample");
        QTest::addColumn<bool>("planspiel");
        QTest::addColumn<bool>("startCenter");
        QTest::addColumn<int>("programKind");
        QTest::addColumn<quint32>("statusFlags");
        QTest::addColumn<quint32>("testFlags");
        QTest::addColumn<QString>("expected");  // "P" stands for the program name

        QTest::newRow("sample case without file") << "VK_STD" << "" << true << false << false << 2 << 0u << 0u
                                                  << "Musterfall - P";
        // The sample flag still stores "Musterfall" in the file properties here, but a file name
        // takes precedence over it.
        QTest::newRow("sample case with a file is a case file")
            << "VK_STD" << "/tmp/a/Muster.quon" << true << false << false << 2 << 0u << 0u << "Muster - P";
        // Only the last extension is dropped: "Meier.2019.quon" becomes "Meier.2019", so a dot
        // inside the name survives.
        QTest::newRow("local case, VK edition") << "VK_STD" << "/tmp/a/Meier.2019.quon" << false << false << false
                                                << 2 << 0u << 0u << "Meier.2019 - P";
        // Status 3 is the bits 1 and 2 together. The developer row passes 2 alone and expects only
        // "(Schreibgeschützt)", so bit 1 gives "(Wiederhergestellt)", and the restored mark comes
        // first.
        QTest::newRow("restored and read-only")
            << "VK_STD" << "/tmp/a/Meier.quon" << false << false << false << 2 << 3u << 0u
            << "Meier (Wiederhergestellt) (Schreibgeschützt) - P";
        // With no file the name part is empty, so the caption begins with the blank before the
        // mark. The what-if mark also takes the place of the " - " separator. Its wording depends
        // on the edition: "Änderungsmodus" here, "Planspiel-Modus" in the VK rows below.
        QTest::newRow("FK edition, no file, what-if mode")
            << "FK_STD" << "" << false << true << false << 2 << 0u << 0u << " (Änderungsmodus) P";
        QTest::newRow("VK edition, what-if mode of a case without file is marked")
            << "VK_STD" << "" << false << true << false << 2 << 0u << 0u << " (Planspiel-Modus) P";
        QTest::newRow("VK edition, what-if mode keeps the case's name")
            << "VK_STD" << "/tmp/a/Meier.quon" << false << true << false << 2 << 0u << 0u << "Meier (Planspiel-Modus) P";
        // With the start center visible the caption does not name a case. No file is open here, so
        // the dash is missing too; the next row has a file open and expects the dash, but still
        // not "Meier".
        QTest::newRow("start center, kind 17, no tax mode")
            << "VK_STD" << "" << false << false << true << 17 << 0u << 0u << "Morvalin P";
        QTest::newRow("start center, FK edition, file open, kind 17")
            << "FK_STD" << "/tmp/a/Meier.quon" << false << false << true << 17 << 0u << 0u << "Morvalin - P";
        // Kind 2 instead of 17 leaves the product part empty, while the separator stays.
        QTest::newRow("start center, FK edition, file open, other kind")
            << "FK_STD" << "/tmp/a/Meier.quon" << false << false << true << 2 << 0u << 0u << " - P";
        QTest::newRow("developer flag: absolute path with extension, suffixes kept")
            << "VK_STD" << "/tmp/a/Meier.2019.quon" << false << false << false << 2 << 2u << TESTFLAG_DEVELOPER
            << "(TF4) /tmp/a/Meier.2019.quon (Schreibgeschützt) - P";
        // The file's name is shown as it stands, markup and macros included.
        QTest::newRow("a name with markup and a macro")
            << "VK_STD" << "/tmp/a/k$TR(speichern)k<b>x.quon" << false << false << false << 2 << 0u << 0u
            << "k$TR(speichern)k<b>x - P";
        // The cloud name replaces the cache file's name and then loses its extension like a local
        // one: "Steuer Familie.2019.quon" gives "Steuer Familie.2019".
        QTest::newRow("cloud case shows its cloud name")
            << "VK_STD" << "/tmp/cache/cloudcache.quon" << false << false << false << 2 << 0u << 0u
            << "Steuer Familie.2019 - P";
    }

    void situations()
    {
        QFETCH(QString, edition);
        QFETCH(QString, file);
        QFETCH(bool, sample);
        QFETCH(bool, planspiel);
        QFETCH(bool, startCenter);
        QFETCH(int, programKind);
        QFETCH(quint32, statusFlags);
        QFETCH(quint32, testFlags);
        QFETCH(QString, expected);

        QuonFixture fixture;
        // Edition, program kind and mode are global, so they are set before the windows below are
        // built and apply to both of them.
        kxOptionsGlobal::setEdition(edition);
        ProgramInfo::setProgramIs(programKind);
        ProgramInfo::setProgramModeFromTaxMode(0x80000000u);
        KltPlatformApi::TestFlagsGuard flags(testFlags);
        kxQvkMainWindow::setCloudNameHook(&cloudName);
        if (sample)
            kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("Musterfall"),
                                              QStringLiteral("FileProperties"));
        // No call hands this widget to the main window. It has no parent and can be recognised
        // only by its object name and by being visible.
        QWidget startCenterWindow;
        startCenterWindow.setObjectName(QStringLiteral("KLT_StartCenter"));
        if (startCenter)
            startCenterWindow.show();

        // The year is read from the program instead of written into the rows, so the expected
        // texts do not depend on which year is set up.
        const QString program = QStringLiteral("quon %1").arg(GlobalInst::instance().getSteuerjahr_4(0));
        // Both window kinds must give the same windowTitle(); they differ only in how the title
        // bar's text is split.
        for (bool frameless : {false, true}) {
            kxQvkMainWindow window(nullptr, frameless ? Qt::FramelessWindowHint : Qt::WindowFlags());
            QCOMPARE(window.isFramelessWindow(), frameless);
            window.setFName(file);
            window.setFlag(statusFlags, 0);
            if (planspiel) {
                // The what-if mode copies the open case.
                kx_neuesProjekt(ProjektIndex::activeIndex());
                // The command event is built by hand and passed straight to the handler, so no
                // menu entry is needed to enter the mode.
                kxCommandEvt on(&window, 3020);
                window.switchPlanspielModus(&on, 0);
            }
            // Called after file, flags and mode are set, because the caption is composed from all
            // of them.
            window.setMainCaption();
            // The trailing "P" stands for the program name.
            const QString title = expected.left(expected.size() - 1) + program;
            QCOMPARE(window.windowTitle(), title);
            if (frameless) {
                // A frameless window draws its bar in two parts. For "Meier - P" the text part is
                // "Meier - ", and the program name sits in a separate, styled part.
                QCOMPARE(window.titlebarText(), expected.left(expected.size() - 1));
                QVERIFY(window.titlebarProgramname().startsWith(QLatin1String("<strong style=\"")));
                QVERIFY(window.titlebarProgramname().contains(program));
                // The placeholder must have been replaced by a real style by the time the text is
                // handed out.
                QVERIFY(!window.titlebarProgramname().contains(QLatin1String("$SEMIBOLD")));
            } else {
                QCOMPARE(window.titlebarText(), title);
            }
        }
        // The hook is static and would otherwise stay set for later windows; the sample name in
        // the file properties is cleared for the same reason.
        kxQvkMainWindow::setCloudNameHook(nullptr);
        kxOptionsGlobal::clearFileProperties();
    }

    // The caption names the tax year the mode is set up for, as does the mode's own name.
    void captionYearIsTheModesTaxYear_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<int>("year");
        QTest::newRow("income tax") << 0x1u << 2018;
        QTest::newRow("wage-tax reduction") << 0x2u << 2019;
        QTest::newRow("mode 4 keeps 2018 though its name says 2019") << 0x4u << 2018;
        QTest::newRow("assessment declaration") << 0x8u << 2018;
        QTest::newRow("VAT return") << 0x80u << 2018;
        QTest::newRow("cash-basis accounting") << 0x200u << 2018;
        QTest::newRow("income-tax forecast") << 0x10000u << 2019;
        QTest::newRow("logbook") << 0x4000000u << 2019;
    }
    void captionYearIsTheModesTaxYear()
    {
        QFETCH(quint32, mode);
        QFETCH(int, year);
        QuonFixture fixture;
        kxOptionsGlobal::setEdition(QStringLiteral("VK_STD"));
        // Setting up the mode is what determines the tax year, so it has to come before the year
        // is read and before the windows compose their captions.
        QVERIFY(QuonModes::setupMode(mode));
        QCOMPARE(GlobalInst::instance().getSteuerjahr_4(0), year);
        const QString name = QStringLiteral("quon %1").arg(year);
        for (bool frameless : {false, true}) {
            kxQvkMainWindow window(nullptr, frameless ? Qt::FramelessWindowHint : Qt::WindowFlags());
            window.setFName(QStringLiteral("/tmp/a/Meier.quon"));
            window.setMainCaption();
            QCOMPARE(window.windowTitle(), QStringLiteral("Meier - ") + name);
        }
        // Texts that name the program with its year say the same.
        QCOMPARE(kx_replaceMacroText(QStringLiteral("$TR(Der_PROGNAMEJAHR)"), nullptr, nullptr),
                 QStringLiteral("Das Programm ") + name);
        // Mode names without a four-digit number have no year to compare. Mode 4 is left out
        // because its name says 2019 while its year is 2018.
        const QString modeName = GlobalInst::instance().getProgModeName();
        if (modeName.contains(QRegularExpression(QStringLiteral("\\d{4}"))) && mode != 0x4u)
            QVERIFY2(modeName.endsWith(QString::number(year)), qPrintable(modeName));
    }

    // The sample case is a case of the income-tax mode's year.
    void sampleCaseMatchesTheIncomeTaxMode()
    {
        QuonFixture fixture;
        QVERIFY(QuonModes::setupMode(0x1));
        // Reading the header is enough here: it carries both the tax year and the mode bits
        // compared below.
        const CaseFile::HeaderResult head =
            CaseFile::readHeader(QuonTest::sourceDir() + QStringLiteral("/resources/samples/musterfall.quon"));
        QCOMPARE(int(head.error), int(CaseFile::Ok));
        QCOMPARE(head.header.steuerjahr, GlobalInst::instance().getSteuerjahr_4(0));
        QCOMPARE(head.header.modi, quint32(KLT::Project::getCurrentModi()));
    }
};

QUON_TEST(TestCaption)
#include "tst_caption.moc"
