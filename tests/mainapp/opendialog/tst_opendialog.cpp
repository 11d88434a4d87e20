/*
 * Checks the open dialog from the outside and, for some cases, its pages on their own. One
 * table-driven test builds the dialog for each type and compares title, page order, help text and
 * stored geometry; the others click a page's buttons, script the file choice or construct a page
 * directly. A result comes back in two ways: the dialog's own result with the path in ergebnis(),
 * or values left on the main window and in the settings. The test functions begin with a
 * QuonFixture, and the recent lists, main window and open case are reached through program-wide
 * state, so that state must be set up before the dialog or page is built.
 */
#include <mainapp/opendialog/opendialog.h>
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/fallinfo.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/quonini.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>

namespace Interaction = KltServices::Interaction;

namespace {
// Returns the texts in row order, so comparing the list checks the order of the pages as well as
// their presence.
QStringList items(OpenDialog& dialog)
{
    QStringList texts;
    for (int i = 0; i < dialog.pageList()->count(); ++i)
        texts << dialog.pageList()->item(i)->text();
    return texts;
}
} // namespace

class TestOpenDialog : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the dialog's type as a plain number, which types() casts to OpenDialog::Type,
    // and the mode as a bit for PROGRAM_MODE. The values must have exactly the column's type,
    // hence 1u and not 1 for the quint32 column.
    void types_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("geometryKey");
        QTest::newRow("open") << 0 << 1u << "Einkommensteuererklärung öffnen"
                              << QStringList{"Zuletzt verwendete Dateien", "Computer", "Musterfälle"}
                              << "opendialog_position";
        QTest::newRow("open for a caller") << 1 << 1u << "Einkommensteuererklärung öffnen"
                                           << QStringList{"Zuletzt verwendete Dateien", "Computer"}
                                           << "opendialog_position";
        QTest::newRow("takeover") << 2 << 1u << "Einkommensteuererklärung - Datenübernahme"
                                  << QStringList{"Zuletzt verwendet", "Computer", "Lirabo", "Stapeldatenübernahme"}
                                  << "opendialog_position";
        // Same type as the row before, but another mode: the recent files and the Lirabo page drop
        // out although types() fills both recent lists for this row too.
        QTest::newRow("takeover of vat") << 2 << 0x80u << "Umsatzsteuererklärung - Datenübernahme"
                                         << QStringList{"Computer", "Stapeldatenübernahme"} << "opendialog_position";
        QTest::newRow("takeover for a caller") << 3 << 1u << "Einkommensteuererklärung - Datenübernahme"
                                               << QStringList{"Zuletzt verwendet", "Computer"} << "opendialog_position";
        QTest::newRow("sample case") << 4 << 1u << "Musterfall öffnen" << QStringList{"Musterfälle"}
                                     << "opendialog_muster_position";
    }
    // Runs once per row of types_data(). Both recent lists, this year's and last year's, get an
    // entry first, so a missing recent page comes from the type or mode and not from an empty
    // list.
    void types()
    {
        QFETCH(int, type);
        QFETCH(quint32, mode);
        QFETCH(QString, title);
        QFETCH(QStringList, pages);
        QFETCH(QString, geometryKey);
        QuonFixture fixture;
        kltDateiXml::instance()->touchFile(QStringLiteral("/f/a.quon"), 1);
        kltDateiXml::instanceLastYear()->touchFile(QStringLiteral("/v/a.quon"), 1);
        {
            // The inner block destroys the dialog before the settings are read below, so its
            // geometry has to be stored under the row's key by then at the latest.
            OpenDialog dialog(PROGRAM_MODE(mode), OpenDialog::Type(type), nullptr);
            QCOMPARE(dialog.windowTitle(), title);
            QCOMPARE(items(dialog), pages);
            QCOMPARE(dialog.geometryKey(), geometryKey);
            // The dialog is never shown, so isVisible() would be false in every row; isHidden()
            // tells whether the list was hidden explicitly, as expected for type 4 with its single
            // page.
            QCOMPARE(dialog.pageList()->isHidden(), type == 4);
            QVERIFY(dialog.pageList()->width() >= 220);
            // The help text follows the first page. The "open" row also lists "Musterfälle", but
            // in third place, so it still expects the longer text.
            QCOMPARE(dialog.helpButton()->text(), type == 4 || pages.first() == QLatin1String("Musterfälle")
                                                      ? QStringLiteral("Hilfe")
                                                      : QStringLiteral("Wie finde ich meine Dateien wieder?"));
        }
        QVERIFY(!QuonIni().getString(geometryKey).isEmpty());
    }

    // No file is touched here, so there is no recent page and the folder page moves up to row 0;
    // in the "open" row of types() "Computer" comes second.
    void emptyRecentListStartsOnTheFolderPage()
    {
        QuonFixture fixture;
        OpenDialog dialog(PROGRAM_MODE(1), OpenDialog::Open, nullptr);
        QCOMPARE(dialog.folderRow(), 0);
        dialog.selectStartPage();
        QCOMPARE(dialog.pageList()->currentRow(), 0);
        QVERIFY(dialog.pageStack()->currentWidget()->inherits("OrdnerPage"));
    }

    // The path is only entered in the recent list and never created on disk. For a caller the
    // dialog still accepts and hands the path over in ergebnis().
    void callerGetsThePathEvenOfAMissingFile()
    {
        QuonFixture fixture;
        kltDateiXml::instance()->touchFile(QStringLiteral("/weg/nicht-da.quon"), 1);
        OpenDialog dialog(PROGRAM_MODE(1), OpenDialog::OpenForCaller, nullptr);
        // With one entry in the list the recent page comes first in the stack. The cast gives null
        // for a page of another class, and the check after it stops the test before the click.
        auto* page = qobject_cast<LastFilePage*>(dialog.pageStack()->widget(0));
        QVERIFY(page);
        page->grid()->buttons().first()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.ergebnis(), QStringLiteral("/weg/nicht-da.quon"));
    }

    // Runs the file choice twice on one dialog: a missing file brings the error message and leaves
    // the dialog without a result, an existing one is accepted.
    void fileChoiceRefusesMissingFiles()
    {
        QuonFixture fixture;
        OpenDialog dialog(PROGRAM_MODE(1), OpenDialog::OpenForCaller, nullptr);
        Interaction::ScriptGuard script;
        script.expect(Interaction::Kind::FileOpen).title(QStringLiteral("Datei öffnen"))
            .answerValue(fixture.dir.filePath(QStringLiteral("fehlt.quon")));
        script.expect(Interaction::Kind::Message).title(QStringLiteral("Fehler"))
            .text(QStringLiteral("Die angegebene Datei existiert nicht oder der Dateiname enthält ungültige Zeichen."))
            .answer(QStringLiteral("OK"));
        dialog.openFileDialog(fixture.dir.path());
        QVERIFY(script.verify());
        QVERIFY(dialog.ergebnis().isEmpty());
        // Rejected is also the value a QDialog has from the start, so this shows that the refusal
        // did not accept the dialog, not that it closed it.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        const QString file = fixture.dir.filePath(QStringLiteral("da.quon"));
        // Opening for writing creates the file with zero bytes. That is enough here, as the choice
        // is accepted without any content.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        script.expect(Interaction::Kind::FileOpen).answerValue(file);
        dialog.openFileDialog(fixture.dir.path());
        QCOMPARE(dialog.ergebnis(), file);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Eight folders compete for six places: five remembered ones, "a" and "b" from the recent
    // files, and the documents folder. The remembered ones keep their order in places 0 to 4 and
    // the documents folder takes the last, so "a" and "b" drop out.
    void foldersKeepSixWithTheDocumentsFolderLast()
    {
        QuonFixture fixture;
        QList<QDir> remembered;
        for (int i = 0; i < 5; ++i) {
            QVERIFY(QDir(fixture.dir.path()).mkpath(QStringLiteral("due%1").arg(i)));
            remembered << QDir(fixture.dir.filePath(QStringLiteral("due%1").arg(i)));
        }
        QList<kltDateiXmlEntry> entries;
        for (const char* name : {"a", "b"}) {
            const QString folder = fixture.dir.filePath(QString::fromLatin1(name));
            QVERIFY(QDir().mkpath(folder));
            QFile f(folder + QStringLiteral("/fall.quon"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            entries << kltDateiXmlEntry(f.fileName(), 1);
        }
        OrdnerPage page(entries, remembered, true, true, nullptr);
        const QList<QDir> folders = page.folders();
        QCOMPARE(folders.size(), 6);
        QCOMPARE(folders.mid(0, 5), remembered);
        QCOMPARE(folders.last(), QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    }

    // The open case's file is also the only recent entry. Its folder must appear as the current
    // one and not a second time among folders().
    void openCaseFolderIsCurrentNotRecent()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        const QString folder = fixture.dir.filePath(QStringLiteral("akt"));
        QVERIFY(QDir().mkpath(folder));
        QFile f(folder + QStringLiteral("/fall.quon"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The page is not handed the window, so the open file's name has to be set here before the
        // page is built.
        window.setFName(f.fileName());
        OrdnerPage page({kltDateiXmlEntry(f.fileName(), 1)}, {}, true, false, nullptr);
        QCOMPARE(page.currentFolder(), QDir(folder).absolutePath());
        QVERIFY(!page.folders().contains(QDir(folder)));
    }

    // Clicks the second sample case and follows it through: the page asks to close, the window and
    // settings hold the choice, and the generated case is open.
    void sampleCaseStartsTheModeSwitch()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QCOMPARE(MusterFallPage::configFileName(2), QStringLiteral("konfigurator_verheiratet.conf2018"));
        MusterFallPage page(PROGRAM_MODE(1), nullptr);
        QSignalSpy closes(&page, &MusterFallPage::canClose);
        const QList<kxFileButton*> buttons = page.grid()->buttons();
        QCOMPARE(buttons.size(), 5);
        // The configurations ship beside the executable: the case opens without a question.
        Interaction::ScriptGuard script;
        // Buttons count from 0 and sample types from 1: at(1) is type 2, the number given to
        // configFileName() above and expected in the window's property.
        buttons.at(1)->click();
        QVERIFY(script.verify());
        QCOMPARE(closes.count(), 1);
        QCOMPARE(window.property("MusterfallType").toInt(), 2);
        QVERIFY(QuonIni().getString(QStringLiteral("LastProject")).endsWith(QStringLiteral("/konfigurator_verheiratet.conf2018")));
        // Only for this run.
        QVERIFY(kxOptionsGlobal::getOption(QStringLiteral("MusterfallGeneratorAktiv"), QStringLiteral("Private"))
                    ->hasRunOnlyValue());

        // The generated married couple is the open case, a sample without a file.
        const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        QVERIFY(steuer);
        // Both the data block and its variable may be null, so they are checked before the value
        // is read.
        const DatenBase* spouse = steuer->findDB(QStringLiteral("Aa_[M]\\Aa0006_"));
        QVERIFY(spouse && spouse->getVar(QStringLiteral("aa6_Vorname")));
        QCOMPARE(spouse->getVar(QStringLiteral("aa6_Vorname"))->value().toQString(), QStringLiteral("Sandra"));
        QVERIFY(FallInfo::isMusterfall());
        QCOMPARE(window.getFName(), QString());
        // The request is used up.
        QVERIFY(!kxOptionsGlobal::getBoolOption(QStringLiteral("MusterfallGeneratorAktiv"), QStringLiteral("Private")));
        // The case and the file properties are held program-wide and not by the window or the
        // page, so the test clears them itself for those that run after it.
        kx_deleteAllSteuerPtr();
        kxOptionsGlobal::clearFileProperties();
    }

    // Emits the page's signal directly, without a transfer. The dialog must accept, yet leave
    // neither of the two start properties on the main window.
    void stapelPageClosesWithoutProperties()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        OpenDialog dialog(PROGRAM_MODE(1), OpenDialog::Takeover, nullptr);
        // The dialog lives on the stack. With this attribute set, closing it would make Qt delete
        // an object that was never allocated with new.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        StapelPage* page = dialog.pageStack()->findChild<StapelPage*>();
        QVERIFY(page);
        emit page->canClose();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!window.property("VelmoStart").isValid());
        QVERIFY(!window.property("LiraboStart").isValid());
    }
};

QUON_TEST(TestOpenDialog)
#include "tst_opendialog.moc"
