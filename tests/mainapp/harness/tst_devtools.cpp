// The colour scheme switch, the resource check and the dialog openers of the
// developer tools, on a main window with the program's start-up
// registrations of these tools.
#include <mainapp/developer/devtools.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxdialogidtable.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/zwindialog.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/desktop.h>
#include <platform/services/interaction.h>
#include <platform/widgets/kltflyout.h>
#include <platform/widgets/kltstyle.h>
#include <tests/mainapp/harness/palettechanges.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBrowser>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;
namespace Interaction = KltServices::Interaction;
using Interaction::Kind::Message;
using Interaction::Kind::Window;

namespace {

QColor windowColour()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Window);
}

QList<QWidget*> topLevels(const QString& name)
{
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            found << w;
    return found;
}

void closeAll(const QString& name)
{
    for (QWidget* w : topLevels(name))
        delete w;
}

} // namespace

class TestDevTools : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuonFixture> fixture;
    QList<KLT::global::DlgIdEntry> programTable;

private slots:
    void init()
    {
        fixture = std::make_unique<QuonFixture>();
        QuonDevTools::registerAtStartup();
        if (programTable.isEmpty())
            programTable = KLT::global::dlgIdTab();
    }
    void cleanup()
    {
        kx_setStyle(0);
        KLT::global::setDlgIdTab(programTable);
        kxResourceDll::clearOverrides();
        closeAll(QStringLiteral("CheckSpelling"));
        fixture.reset();
    }

    void schemesHaveTheirOwnLook()
    {
        // Every scheme but the standard one brings its palette and sheet.
        QSet<QRgb> windows;
        for (const KLT::StyleScheme& s : KLT::styleSchemes()) {
            QVERIFY(!s.name.isEmpty());
            windows.insert(KLT::stylePalette(s.number).color(QPalette::Window).rgb());
            QCOMPARE(KLT::styleSheet(s.number).isEmpty(), s.number == 0);
        }
        QCOMPARE(windows.size(), KLT::styleSchemes().size());
        QCOMPARE(KLT::stylePalette(99).color(QPalette::Window), KLT::stylePalette(0).color(QPalette::Window));
    }

    void switchStoresAndApplies_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<bool>("redrawn");
        QTest::addColumn<int>("look");  // the scheme whose palette is in force afterwards
        QTest::newRow("standard to dark") << 0 << 2 << true << 2;
        QTest::newRow("dark to high contrast") << 2 << 3 << true << 3;
        QTest::newRow("dark to standard") << 2 << 0 << true << 0;
        QTest::newRow("same scheme again") << 2 << 2 << false << 2;
        QTest::newRow("standard again") << 0 << 0 << false << 0;
        QTest::newRow("unknown number: standard look") << 1 << 17 << true << 0;
    }
    void switchStoresAndApplies()
    {
        QFETCH(int, before);
        QFETCH(int, wanted);
        QFETCH(bool, redrawn);
        QFETCH(int, look);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QVERIFY(QMetaObject::invokeMethod(&window, "setFarbschema", Q_ARG(int, before)));
        kx_setStyle(before);
        PaletteChanges changes;
        QVERIFY(QMetaObject::invokeMethod(&window, "setFarbschema", Q_ARG(int, wanted)));
        QCoreApplication::processEvents();
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("DialogsSkin")).toInt(), wanted);
        QCOMPARE(changes.count > 0, redrawn);
        QCOMPARE(windowColour(), KLT::stylePalette(look).color(QPalette::Window));
        QCOMPARE(qApp->styleSheet(), KLT::styleSheet(look));
        // The choice is kept for the next start.
        kxOptionsGlobal::reload();
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("DialogsSkin")).toInt(), wanted);
    }

    void startUpAppliesTheStoredScheme()
    {
        kxOptionsGlobal::updateOptionData(DatenTyp(2), QStringLiteral("DialogsSkin"));
        QuonDevTools::registerAtStartup();
        QCOMPARE(KLT::currentStyle(), 2);
        QCOMPARE(windowColour(), KLT::stylePalette(2).color(QPalette::Window));
    }

    void menuOffersTheSchemes()
    {
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.buildMenu();
        QMenu* menu = window.findChild<QMenu*>(QStringLiteral("menuFarbschema"));
        QVERIFY(menu);
        QAction* dark = menu->findChild<QAction*>(QStringLiteral("farbschema_2"));
        QVERIFY(dark);
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("farbschema_0"))->isChecked());
        dark->trigger();
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("DialogsSkin")).toInt(), 2);
        QCOMPARE(KLT::currentStyle(), 2);
        QVERIFY(dark->isChecked());
    }

    void dialogTableReadsItsLines_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("problems");
        QTest::newRow("two entries, comment") << QByteArray("# x\n42\tIDD_X\n\n123456\tIDD_BIG\tother\n")
                                              << QStringList{"IDD_X", "IDD_BIG"} << 0;
        QTest::newRow("malformed lines") << QByteArray("abc\tIDD_A\n0\tIDD_NULL\n17\n18\tIDD_OK\n")
                                         << QStringList{"IDD_OK"} << 3;
    }
    void dialogTableReadsItsLines()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, names);
        QFETCH(int, problems);
        QStringList notes;
        QStringList read;
        for (const auto& e : QuonDevTools::readDialogTable(data, &notes))
            read << e.name;
        QCOMPARE(read, names);
        QCOMPARE(notes.size(), problems);
    }

    void everyDialogOfTheProgramHasItsResource()
    {
        // The table lists the pages of the libraries; each is there.
        QVERIFY(programTable.size() >= 20);
        KLT::testrun::set(true);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        LogCapture::clear();
        window.checkResourcen();
        QCOMPARE(LogCapture::texts(LogLevel::Error), QStringList());
        QVERIFY(LogCapture::texts().contains(QStringLiteral("CheckResourcen")));
    }

    void resourceCheckNamesMissingDialogs_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("empty table") << QList<int>{} << QStringList{} << QStringList{};
        QTest::newRow("id 42 missing") << QList<int>{42} << QStringList{"IDD_X"}
                                       << QStringList{"Resource nicht gefunden: 00042 IDD_X"};
        QTest::newRow("six digits, present one between")
            << QList<int>{123456, 31212, 7} << QStringList{"IDD_BIG", "GDPDUWizzardPage01", "IDD_SIEBEN"}
            << QStringList{"Resource nicht gefunden: 123456 IDD_BIG", "Resource nicht gefunden: 00007 IDD_SIEBEN"};
        QTest::newRow("id 0 with a name is looked up")
            << QList<int>{0, 31213} << QStringList{"IDD_NULL", "GDPDUWizzardPage02"}
            << QStringList{"Resource nicht gefunden: 00000 IDD_NULL"};
    }
    void resourceCheckNamesMissingDialogs()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, names);
        QFETCH(QStringList, errors);
        QList<KLT::global::DlgIdEntry> table;
        for (int i = 0; i < ids.size(); ++i)
            table.append({ids.at(i), names.at(i), QString()});
        KLT::global::setDlgIdTab(table);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        const QString logPath = KLT_ApplicationDirectories::getFilenameInWriteableHomeDir("checkResourcen.txt");
        QFile::remove(logPath);
        // In a test run: the lines go to the run's log, no file, no window.
        KLT::testrun::set(true);
        LogCapture::clear();
        window.checkResourcen();
        QCOMPARE(LogCapture::texts(LogLevel::Error), errors);
        QVERIFY(!QFile::exists(logPath));
        QVERIFY(topLevels("CheckSpelling").isEmpty());
        // Outside: the report file, shown in its window.
        KLT::testrun::set(false);
        window.checkResourcen();
        QFile report(logPath);
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(report.readAll());
        QVERIFY(text.contains("CheckResourcen"));
        for (const QString& e : errors)
            QVERIFY2(text.contains(e), qPrintable(e));
        const QList<QWidget*> shown = topLevels("CheckSpelling");
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->windowTitle(), "CheckSpelling: " + logPath);
        QVERIFY(qobject_cast<QTextBrowser*>(shown.first())->toPlainText().contains("CheckResourcen"));
        QCOMPARE(shown.first()->geometry().size(), QSize(1024, 600));
    }

    void resourceCheckGivesTheFormerLogFileBack()
    {
        KLT::global::setDlgIdTab({{42, "IDD_X", QString()}});
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        const QString former = fixture->dir.filePath("entwickler.log");
        QVERIFY(kx_openLogFile(former, true));
        window.checkResourcen();
        kx_logInfo("nach der Prüfung");
        QVERIFY(kx_getLogFile());
        QCOMPARE(kx_getLogFile()->path(), former);
        kx_deleteLogFile();
        QFile log(former);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains("nach der Prüfung"));
        QVERIFY(!text.contains("IDD_X"));
    }

    void resourceIdOpener_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("answer");     // "" no question expected
        QTest::addColumn<QString>("assertText"); // the assertion line, "" none
        QTest::addColumn<QString>("error");      // fragment of an error box, "" none
        QTest::addColumn<bool>("opened");
        QTest::newRow("x12") << "x12" << "" << "x12(0) ist keine gültige Resource-Id." << "" << false;
        QTest::newRow("0") << "0" << "" << "0(0) ist keine gültige Resource-Id." << "" << false;
        QTest::newRow("negative") << "-5" << "" << "-5(0) ist keine gültige Resource-Id." << "" << false;
        QTest::newRow("page of the table") << "31212" << "Ja" << "" << "" << true;
        QTest::newRow("No") << "31212" << "Nein" << "" << "" << false;
        QTest::newRow("not of the table") << "424242" << "Ja" << "" << "gehört zu keinem Dialog" << false;
    }
    void resourceIdOpener()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, answer);
        QFETCH(QString, assertText);
        QFETCH(QString, error);
        QFETCH(bool, opened);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QGuiApplication::clipboard()->setText(clipboard);
        LogCapture::clear();
        QString pageName;
        {
            Interaction::ScriptGuard script;
            if (!answer.isEmpty())
                script.expect(Message).title("Frage").text("Soll der Dialog \"" + clipboard + "\" geöffnet werden?").answer(answer);
            if (!error.isEmpty())
                script.expect(Message).title("Fehler").text(error).answer("OK");
            if (opened)
                script.expect(Window).onDialog([&](QDialog* d) {
                    pageName = d->objectName();
                    return 1;
                });
            window.openDialogFromClipboardByResourceId();
        }
        QStringList asserts;
        for (const auto& a : LogCapture::asserts())
            asserts << a.text;
        QCOMPARE(asserts, assertText.isEmpty() ? QStringList() : QStringList{assertText});
        QCOMPARE(pageName, opened ? "zWinDialog" + clipboard : QString());
    }

    void nameOpenerTakesOnlyOurDialogs_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("refused");  // fragment of the error box, "" none
        QTest::newRow("one page") << "GDPDUWizzardPage01" << QStringList{"zWinDialog31212"} << "";
        QTest::newRow("two pages, lines and blanks") << " GDPDUWizzardPage01\nKontoName01 "
                                                     << QStringList{"zWinDialog31212", "zWinDialog21576"} << "";
        QTest::newRow("a file path") << "/etc/passwd" << QStringList{} << "/etc/passwd";
        QTest::newRow("known and unknown") << "GDPDUWizzardPage02;../x.xml" << QStringList{"zWinDialog31213"}
                                           << "../x.xml";
    }
    void nameOpenerTakesOnlyOurDialogs()
    {
        QFETCH(QString, clipboard);
        QFETCH(QStringList, pages);
        QFETCH(QString, refused);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QGuiApplication::clipboard()->setText(clipboard);
        QStringList opened;
        Interaction::ScriptGuard script;
        // The question shows the clipboard text itself.
        script.expect(Message).title("Frage").text("\"" + clipboard + "\"").answer("Ja");
        for (int i = 0; i < pages.size(); ++i)
            script.expect(Window).onDialog([&](QDialog* d) {
                opened << d->objectName();
                return 1;
            });
        if (!refused.isEmpty())
            script.expect(Message).title("Fehler").text(refused).answer("OK");
        window.openDialogFromClipboardByPath();
        QVERIFY(script.verify());
        QCOMPARE(opened, pages);
    }

    // The editor windows the dumps open, by their text.
    static QStringList editorTexts(kxQvkMainWindow& window, const char* slot, int expected)
    {
        QStringList texts;
        Interaction::ScriptGuard script;
        for (int i = 0; i < expected; ++i)
            script.expect(Window).title("Editor").onDialog([&](QDialog* d) {
                if (auto* edit = d->findChild<QPlainTextEdit*>("kxTextEditorText"))
                    texts << edit->toPlainText();
                return 1;
            });
        QMetaObject::invokeMethod(&window, slot);
        script.verify();
        return texts;
    }

    void naviDumps()
    {
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        kxNaviTree_* former = kxNaviTree_::getTree();
        kxNaviTree_::setTree(nullptr);
        // Without a tree: no window.
        QCOMPARE(editorTexts(window, "printBaseNaviTree", 0), QStringList());
        kxNaviTree_ tree;
        kxNaviNode top;
        top.id = 10;
        top.title = "Allgemeines";
        top.path = "AA[M]";
        const int topIndex = tree.addNode(top);
        kxNaviNode child;
        child.id = 11;
        child.title = "Person";
        child.path = "AA[M]\\AA0001";
        child.parent = topIndex;
        tree.addNode(child);
        kxNaviNode hidden;
        hidden.id = 12;
        hidden.title = "Verborgen";
        hidden.visible = false;
        tree.addNode(hidden);
        kxNaviTree_::setTree(&tree);
        const QStringList plain = editorTexts(window, "printBaseNaviTree", 1);
        const QStringList full = editorTexts(window, "printBaseModusNaviTree", 1);
        kxNaviTree_::setTree(former);
        QCOMPARE(plain, QStringList{"10 Allgemeines\n  11 Person\n"});
        QCOMPARE(full.size(), 1);
        QVERIFY(full.first().contains("  11 Person [AA[M]\\AA0001]"));
        QVERIFY(full.first().contains("12 Verborgen"));
        QVERIFY(full.first().contains("sichtbar=0"));
        // The tools beside the navigation: the tools list the program holds,
        // every entry with what it runs, as defined and as offered now.
        if (kltCommandLinkFlyout::definitions(QStringLiteral("WERKZEUGE")).isEmpty()) {
            Q_INIT_RESOURCE(flyouts);
            QFile definitions(QStringLiteral(":/quonflyouts/flyouts.json"));
            QVERIFY(definitions.open(QIODevice::ReadOnly));
            QVERIFY(kltCommandLinkFlyout::setDefinitions(definitions.readAll()));
        }
        const QList<kltFlyoutEntry> tools = kltCommandLinkFlyout::definitions(QStringLiteral("WERKZEUGE"));
        QVERIFY(!tools.isEmpty());
        const QStringList base = editorTexts(window, "printToolsBaseNaviTree", 1);
        const QStringList offered = editorTexts(window, "printToolsTree", 1);
        QCOMPARE(base.size(), 1);
        QCOMPARE(offered.size(), 1);
        QVERIFY(base.first().startsWith(QStringLiteral("WERKZEUGE\n")));
        for (const kltFlyoutEntry& e : tools) {
            const QString what = e.kind == kltFlyoutEntry::Slot ? QStringLiteral("[Slot ") + e.target + QLatin1Char(']')
                                 : e.kind == kltFlyoutEntry::Link ? QStringLiteral("[Verweis ") + e.target + QLatin1Char(']')
                                                                  : QStringLiteral(" %1]").arg(e.commandId);
            QVERIFY2(base.first().contains(QStringLiteral("  ") + e.text + QLatin1Char(' ')) && base.first().contains(what),
                     qPrintable(base.first()));
        }
        QVERIFY(offered.first().startsWith(QStringLiteral("WERKZEUGE\n")));
    }

    void ribbonKeysOnlyWithTheRibbon_data()
    {
        QTest::addColumn<bool>("ribbon");
        QTest::newRow("classic menus") << false;
        QTest::newRow("ribbon") << true;
    }
    void ribbonKeysOnlyWithTheRibbon()
    {
        QFETCH(bool, ribbon);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(ribbon ? 1 : 0), "COMPONENTSDB_OPTION_FEAT_RIBBON",
                                                       "Components");
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.buildMenu();
        const QStringList texts = editorTexts(window, "printRibbonIndexkeys", ribbon ? 1 : 0);
        QCOMPARE(texts.size(), ribbon ? 1 : 0);
        if (ribbon) {
            QVERIFY2(texts.first().contains("Start/Datei/ribbon_3061 = Öffnen\n"), qPrintable(texts.first()));
            QVERIFY(texts.first().contains("Ansicht/Farbschema/showFarbschemaMenu = Farbschema\n"));
        }
    }

    void variableListOverwritesItsFile()
    {
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        const QString path = KLT_ApplicationDirectories::getFilenameInWriteableHomeDir("steuerptr_list.txt");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(20000, 'x'));
        old.close();
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        steuer->getVar("aa1_Vorname", "Aa_[M]\\Aa0001_", true)->setValue(DatenTyp(QStringLiteral("Max")));
        QStringList expected;
        steuer->dump(&expected, 1, 0);
        KltServices::Desktop::Recorder desktop;
        window.printSteuerPtrListe();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), expected.join('\n') + '\n');
        QVERIFY(expected.join('\n').contains("Max"));
        QCOMPARE(desktop.openedUrls(), QList<QUrl>{QUrl::fromLocalFile(path)});
        DeleteSteuerPtr(true, ProjektIndex::activeIndex());
    }

    void emptyClipboardAsksNothing()
    {
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QGuiApplication::clipboard()->setText(QString());
        Interaction::ScriptGuard script;
        window.openDialogFromClipboardByPath();
        window.testSomething();
        QVERIFY(script.verify());
        QVERIFY(script.asked().isEmpty());
    }
};

QUON_TEST(TestDevTools)
#include "tst_devtools.moc"
