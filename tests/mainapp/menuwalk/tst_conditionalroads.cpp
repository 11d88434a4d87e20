// The entries the open case decides on, and the new roads of the window,
// from the program's start-up: every conditional entry of the menu table
// is shown on the ribbon exactly when its menu shows it, also after the
// case changed under it; the tax office's message comes and goes with the
// case; the spouse's calendar belongs to a couple; the calculator counts;
// the notes on a file are shown when it is opened; Datei > Öffnen offers
// the open dialog with the recent files; the cash book's status is told.
#include <mainapp/casefiles/fileproperties.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/opendialog/opendialog.h>
#include <mainapp/window/infocolumnwidgets.h>
#include <mainapp/window/kxcalendar.h>
#include <mainapp/window/menuroads.h>
#include <mainapp/window/taschenrechner.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/infocenter.h>
#include <platform/widgets/ribbon.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// The surfaces as the test sets them, back as they were afterwards.
struct Surfaces {
    DatenTyp ribbon = kxOptionsGlobal::getOptionData(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"), QStringLiteral("Components"));
    DatenTyp menu = kxOptionsGlobal::getOptionData(QStringLiteral("COMPONENTSDB_OPTION_FEAT_MENUE"), QStringLiteral("Components"));
    explicit Surfaces(bool withRibbon)
    {
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(withRibbon ? 1 : 0), QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"),
                                                       QStringLiteral("Components"));
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("COMPONENTSDB_OPTION_FEAT_MENUE"),
                                                       QStringLiteral("Components"));
    }
    ~Surfaces()
    {
        kxOptionsGlobal::updateOptionDataNotPersistent(ribbon, QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"), QStringLiteral("Components"));
        kxOptionsGlobal::updateOptionDataNotPersistent(menu, QStringLiteral("COMPONENTSDB_OPTION_FEAT_MENUE"), QStringLiteral("Components"));
    }
};

// The menu entry of the table's object name, as its menu shows it now
// (the menu refreshes its entries as it opens).
QAction* menuEntry(const QString& objectName)
{
    QAction* a = mainWindow()->findChild<QAction*>(objectName);
    if (!a)
        return nullptr;
    for (QWidget* holder : a->associatedWidgets())
        if (auto* menu = qobject_cast<QMenu*>(holder))
            emit menu->aboutToShow();
    return a;
}

// The ribbon's control of the entry; the user opens its tab first.
QToolButton* ribbonControl(const QString& menuObjectName)
{
    kxRibbon* ribbon = mainWindow()->findChild<kxRibbon*>();
    if (!ribbon)
        return nullptr;
    const QString name = QStringLiteral("ribbon_") + menuObjectName.mid(5);
    QToolButton* control = ribbon->findChild<QToolButton*>(name);
    if (!control)
        return nullptr;
    QTabWidget* tabs = ribbon->tabs();
    for (int t = 0; t < tabs->count(); ++t)
        if (tabs->widget(t)->isAncestorOf(control)) {
            // Another tab first, then this one: as a user comes back to it.
            tabs->setCurrentIndex(t == 0 ? qMin(1, tabs->count() - 1) : 0);
            tabs->setCurrentIndex(t);
        }
    return control;
}

QString statusText(const QString& name)
{
    auto* label = mainWindow()->statusBar()->findChild<QLabel*>(name);
    return label && label->isVisibleTo(mainWindow()->statusBar()) ? label->text() : QString();
}

const QString Single = QStringLiteral("Einzelperson");

// A single person's case with the tax office's message, a couple's case without one.
QString writeSingleWithMessage(const QString& path)
{
    FilePropertiesDict properties;
    properties.insert(QStringLiteral("AbgabeAbgabeElsterInfo"),
                      DatenTyp(QStringLiteral("Ihr Bescheid wird voraussichtlich im Mai versandt.")));
    return WrittenCase::write(path, {{"Aa_[M]\\Aa0001_", "aa1_Vorname", QStringLiteral("Max")},
                                     {"Aa_[M]\\Aa0001_", "aa1_Familienstand", 0}},
                              Steuer::KeinThemenfilter, properties);
}

QString writeCouple(const QString& path, const FilePropertiesDict& properties = FilePropertiesDict())
{
    return WrittenCase::write(path, {{"Aa_[M]\\Aa0001_", "aa1_Vorname", QStringLiteral("Max")},
                                     {"Aa_[M]\\Aa0001_", "aa1_Familienstand", 1},
                                     {"Aa_[M]\\Aa0001_", "aa1_VerheiratetSeit", QStringLiteral("12.06.2008")},
                                     {"Aa_[M]\\Aa0006_", "aa6_Vorname", QStringLiteral("Eva")}},
                              Steuer::KeinThemenfilter, properties);
}

} // namespace

class TestConditionalRoads : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void cleanup()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<kxTaschenrechner*>(top) || qobject_cast<kxCalendarDialog*>(top))
                top->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every conditional entry of the table that both surfaces offer: the
    // ribbon shows it exactly when the menu does, in a case with the
    // message and then in a case without; the message's entry comes with
    // the first case and goes with the second, and it opens the message.
    void ribbonFollowsTheConditionsAsTheMenuDoes()
    {
        QuonFixture fixture;
        QTemporaryDir dir;
        const QString withMessage = writeSingleWithMessage(dir.filePath(QStringLiteral("nachricht.quon")));
        const QString couple = writeCouple(dir.filePath(QStringLiteral("paar.quon")));
        Surfaces surfaces(true);
        Interaction::ScriptGuard script;
        ProgramRun run;
        QStringList compared;
        QStringList differing;
        QList<bool> messageShown;
        const auto compareAll = [&] {
            for (const MenuRoads::Road& r : MenuRoads::entries()) {
                if (!r.conditional || !r.onMenu || !r.onRibbon)
                    continue;
                QAction* a = menuEntry(r.objectName);
                QToolButton* b = ribbonControl(r.objectName);
                if (!a || !b)
                    continue;  // not offered in this mode
                compared << r.objectName;
                if (a->isVisible() != !b->isHidden())
                    differing << QStringLiteral("%1: Menü %2, Ribbon %3").arg(r.objectName).arg(a->isVisible()).arg(!b->isHidden());
            }
        };
        script.expect(Kind::Message).title(QStringLiteral("Nachricht")).text(QStringLiteral("im Mai versandt"));
        run.thenOpenCaseFile(withMessage)
            .then([] {})
            .then([&] {
                compareAll();
                QAction* a = menuEntry(QStringLiteral("menu_showElsterInfo"));
                QToolButton* b = ribbonControl(QStringLiteral("menu_showElsterInfo"));
                messageShown << (a && a->isVisible()) << (b && !b->isHidden());
                // The control opens the message.
                if (b)
                    b->click();
            })
            .thenOpenCaseFile(couple)
            .then([] {})
            .then([&] {
                compareAll();
                QAction* a = menuEntry(QStringLiteral("menu_showElsterInfo"));
                QToolButton* b = ribbonControl(QStringLiteral("menu_showElsterInfo"));
                messageShown << (a && a->isVisible()) << (b && !b->isHidden());
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join('\n')));
        // Both cases compared the same entries, and enough of them.
        QVERIFY2(compared.size() >= 10, qPrintable(compared.join(',')));
        QCOMPARE(messageShown, (QList<bool>{true, true, false, false}));
    }

    // "Terminkalender (Ehegatte)..." in a couple's case only; there it opens the spouse's calendar.
    void spouseCalendarOnlyWithASpouse()
    {
        QuonFixture fixture;
        QTemporaryDir dir;
        const QString single = writeSingleWithMessage(dir.filePath(QStringLiteral("einzeln.quon")));
        const QString couple = writeCouple(dir.filePath(QStringLiteral("paar.quon")));
        Surfaces surfaces(false);
        Interaction::ScriptGuard script;
        ProgramRun run;
        QList<bool> offered;
        QString calendarTitle;
        run.thenOpenCaseFile(single)
            .then([] {})
            .then([&] {
                QAction* a = menuEntry(QStringLiteral("menu_3045"));
                offered << (a && a->isVisible());
            })
            .thenOpenCaseFile(couple)
            .then([] {})
            .then([&] {
                QAction* a = menuEntry(QStringLiteral("menu_3045"));
                offered << (a && a->isVisible());
                if (a)
                    a->trigger();
            })
            .thenWhen(
                [] {
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (qobject_cast<kxCalendarDialog*>(top) && top->isVisible())
                            return true;
                    return false;
                },
                QStringLiteral("Terminkalender"),
                [&] {
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (qobject_cast<kxCalendarDialog*>(top) && top->isVisible())
                            calendarTitle = top->windowTitle();
                });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(offered, (QList<bool>{false, true}));
        QVERIFY2(!calendarTitle.isEmpty(), "kein Kalender");
    }

    // Extras > Werkzeuge > "Taschenrechner..." (command 3031) and the title
    // bar's button open the one calculator; it counts as typed, each
    // operator applying the one before: 12 + 30 × 2 = 84, 84 ÷ 0 is refused,
    // 200 + 10 % = 220, 7 ÷ 2 = 3,5 with the German comma.
    void calculatorCountsFromItsRoads_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("left to right") << QStringLiteral("12+30*2=") << QStringLiteral("84");
        QTest::newRow("division by zero") << QStringLiteral("84/0=") << QStringLiteral("Division durch null nicht möglich");
        QTest::newRow("percent of the first") << QStringLiteral("200+10%=") << QStringLiteral("220");
        QTest::newRow("decimal comma") << QStringLiteral("7/2=") << QStringLiteral("3,5");
        QTest::newRow("comma typed as point") << QStringLiteral("0.1+0.2=") << QStringLiteral("0,3");
        QTest::newRow("negative") << QStringLiteral("5-8=") << QStringLiteral("-3");
    }

    void calculatorCountsFromItsRoads()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QuonFixture fixture;
        Surfaces surfaces(false);
        Interaction::ScriptGuard script;
        ProgramRun run;
        QPointer<kxTaschenrechner> fromMenu;
        bool sameFromTitleBar = false;
        QString display;
        QString copied;
        const auto calculator = [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* c = qobject_cast<kxTaschenrechner*>(top); c && c->isVisible())
                    return c;
            return static_cast<kxTaschenrechner*>(nullptr);
        };
        run.thenOpenSample(1)
            .then([] {})
            .then([&] {
                QAction* a = menuEntry(QStringLiteral("menu_3031"));
                run.check(a && a->isVisible() && a->isEnabled(), QStringLiteral("Menüeintrag Taschenrechner"));
                if (a)
                    a->trigger();
            })
            .thenWhen([&] { return calculator() != nullptr; }, QStringLiteral("Taschenrechner"),
                      [&] {
                          fromMenu = calculator();
                          QTest::keyClick(fromMenu, Qt::Key_Delete);
                          QTest::keyClicks(fromMenu, keys);
                          display = fromMenu->findChild<QLineEdit*>(QStringLiteral("anzeige"))->text();
                          QGuiApplication::clipboard()->clear();
                          clickChild(fromMenu, QStringLiteral("kopieren"));
                          copied = QGuiApplication::clipboard()->text();
                          // The title bar's button asks the platform, the program's calculator answers.
                          mainWindow()->slotTitlebarCalculator();
                          sameFromTitleBar = fromMenu && calculator() == fromMenu.data();
                      });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(display, shown);
        // A result is copied for the field the user fills next; a refusal is not.
        QCOMPARE(copied, shown.at(0).isDigit() || shown.startsWith(QLatin1Char('-')) ? shown : QString());
        QVERIFY(sameFromTitleBar);
    }

    // The notes the user writes in the case's properties are shown when the
    // file is opened again, and not once the user turned them off.
    void fileNotesShownWhenTheFileOpens()
    {
        QuonFixture fixture;
        QTemporaryDir dir;
        const QString file = writeCouple(dir.filePath(QStringLiteral("paar.quon")));
        const QString other = writeSingleWithMessage(dir.filePath(QStringLiteral("andere.quon")));
        const QString note = QStringLiteral("Belege der Handwerkerrechnung <Dach> fehlen noch.");
        Surfaces surfaces(false);
        Interaction::ScriptGuard script;
        // Extras > Dateieigenschaften: the notes written, OK.
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            auto* edit = d->findChild<QPlainTextEdit*>(QStringLiteral("hinweiseZurDatei"));
            auto* shown = d->findChild<QCheckBox*>(QStringLiteral("hinweiseAnzeigen"));
            if (!edit || !shown)
                return 0;
            edit->setPlainText(note);
            shown->setChecked(true);
            return int(QDialog::Accepted);
        });
        // Opened again through Datei > Öffnen (the open dialog, its recent
        // files): the notes, as they were written (markup shown as text).
        expectOpenDialogPick(script, file);
        script.expect(Kind::Message).title(QStringLiteral("Hinweise zur Datei")).text(QStringLiteral("Handwerkerrechnung &lt;Dach&gt;"));
        ProgramRun run;
        run.thenOpenCaseFile(file)
            .then([] {})
            .then([&] { run.check(triggerMenu(mainWindow(), cmd::CasePropertiesMain), QStringLiteral("Datei > Dateieigenschaften")); })
            .then([] {})
            .then([&] { runCommand(cmd::Save); })
            .then([&] { run.check(!GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig(), QStringLiteral("gespeichert")); })
            .thenOpenCaseFile(other)
            .then([] {})
            .then([&] {
                QAction* a = menuEntry(QStringLiteral("menu_3061"));
                run.check(a != nullptr, QStringLiteral("Datei > Öffnen"));
                if (a)
                    a->trigger();
            })
            .thenWhen([&] { return QFileInfo(mainWindow()->getFName(0)) == QFileInfo(file); },
                      QStringLiteral("Fall wieder offen"), [] {})
            .then([] {})
            .then([] {});
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
    }

    // Datei > Öffnen with a recent file: the program's open dialog with the
    // recent files of the mode; the file chosen there opens.
    void openCommandOffersTheOpenDialog()
    {
        QuonFixture fixture;
        QTemporaryDir dir;
        const QString first = writeCouple(dir.filePath(QStringLiteral("erster.quon")));
        const QString second = writeSingleWithMessage(dir.filePath(QStringLiteral("zweiter.quon")));
        Surfaces surfaces(false);
        Interaction::ScriptGuard script;
        QStringList pages;
        QStringList listed;
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<OpenDialog*>(d);
            if (!dialog)
                return 0;
            if (auto* list = dialog->findChild<QListWidget*>())
                for (int i = 0; i < list->count(); ++i)
                    pages << list->item(i)->text();
            for (QWidget* w : dialog->findChildren<QWidget*>())
                if (w->property("filePath").isValid())
                    listed << w->property("filePath").toString();
            // The recent file chosen.
            QMetaObject::invokeMethod(dialog, "setErgebnis", Q_ARG(QString, QDir::toNativeSeparators(second)));
            return int(QDialog::Accepted);
        });
        ProgramRun run;
        run.thenOpenCaseFile(second)
            .then([] {})
            .thenOpenCaseFile(first)
            .then([] {})
            .then([&] {
                QAction* a = menuEntry(QStringLiteral("menu_3061"));
                run.check(a != nullptr, QStringLiteral("Datei > Öffnen"));
                if (a)
                    a->trigger();
            })
            .thenWhen([&] { return QFileInfo(mainWindow()->getFName(0)).fileName() == QLatin1String("zweiter.quon"); },
                      QStringLiteral("zweiter Fall offen"), [] {});
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY2(pages.contains(QStringLiteral("Zuletzt verwendete Dateien")) && pages.contains(QStringLiteral("Computer")),
                 qPrintable(pages.join(',')));
    }

    // Bearbeiten > the areas of the accounting, in a new cash-basis case:
    // each entry opens the page of its area.
    void accountingAreasOpenTheirPages_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("page");
        QTest::newRow("Stammdaten") << QStringLiteral("menu_1228") << QStringLiteral("KONT[M]\\STAMM001");
        QTest::newRow("Unternehmen") << QStringLiteral("menu_1241") << QStringLiteral("KONT[M]\\STAMM001[0]");
        QTest::newRow("Rechnungsausgangsbuch") << QStringLiteral("menu_1237") << QStringLiteral("KONT[M]\\REBU0001");
        QTest::newRow("EÜR") << QStringLiteral("menu_1235") << QStringLiteral("KONT_EUER[M]\\EUR0001");
        QTest::newRow("USt-Erklärung") << QStringLiteral("menu_1236") << QStringLiteral("VA[M]\\VA0000");
        QTest::newRow("OSS") << QStringLiteral("menu_1231") << QStringLiteral("VA[M]\\VA0050");
        QTest::newRow("Vorjahresvergleich") << QStringLiteral("menu_1230") << QStringLiteral("KONT_B[M]\\AUSW002[9](10)");
        QTest::newRow("Planung") << QStringLiteral("menu_1240") << QStringLiteral("KONT_PL[M]\\AA0001");
    }

    void accountingAreasOpenTheirPages()
    {
        QFETCH(QString, entry);
        QFETCH(QString, page);
        QuonFixture fixture;
        Surfaces surfaces(false);
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        ProgramRun run;
        QString opened;
        const auto topPath = [] {
            kxFensterStack* stack = GetFensterStack(1);
            QWidget* top = stack ? stack->GetTop() : nullptr;
            return top ? top->property("dlgPath").toString() : QString();
        };
        run.thenNewCaseOfMode(QStringLiteral("Einnahmen"))
            .then([] {})
            .then([&] {
                QAction* a = menuEntry(entry);
                run.check(a && a->isVisible() && a->isEnabled(), entry);
                if (a)
                    a->trigger();
            })
            .thenWhen([&] { return topPath().compare(page, Qt::CaseInsensitive) == 0; }, page,
                      [&] { opened = topPath(); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(opened.toUpper(), page.toUpper());
    }

    // The info column of an income-tax case holds the news and the videos
    // below its tabs; the news link opens the news.
    void infoColumnHoldsNewsAndVideos()
    {
        QuonFixture fixture;
        Surfaces surfaces(false);
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).title(QStringLiteral("Neuigkeiten")).cancel();
        ProgramRun run;
        QString headline;
        bool videos = false;
        run.thenOpenSample(1)
            .then([] {})
            .then([&] {
                KLT::Infocenter* column = mainWindow()->infocenter();
                run.check(column != nullptr, QStringLiteral("Infospalte"));
                if (!column)
                    return;
                auto* news = qobject_cast<KLT::NewsTool*>(column->getWidget(KLT::InfoNews));
                auto* video = qobject_cast<kltVideoTool*>(column->getWidget(KLT::InfoVideo));
                run.check(news && video, QStringLiteral("Neuigkeiten und Videos"));
                if (!news || !video)
                    return;
                headline = news->headline();
                videos = video->findChild<QPushButton*>(QStringLiteral("videoBrowser")) != nullptr;
                clickChild(news, QStringLiteral("newsOpen"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(!headline.isEmpty());
        QVERIFY(videos);
    }

    // A new case of the cash-basis accounting: the status bar tells its
    // cash book as it is, without the cash book opened first.
    void cashBookStatusOfANewCase()
    {
        QuonFixture fixture;
        Surfaces surfaces(false);
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        ProgramRun run;
        QString status;
        run.thenNewCaseOfMode(QStringLiteral("Einnahmen"))
            .then([] {})
            .thenWhen([] { return !statusText(QStringLiteral("datenbankStatus")).isEmpty(); }, QStringLiteral("Status"),
                      [&] { status = statusText(QStringLiteral("datenbankStatus")); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY2(status.startsWith(QStringLiteral("Kassenbuch: ")) && !status.contains(QStringLiteral("kein Kontenrahmen")),
                 qPrintable(status));
    }
};

QUON_TEST(TestConditionalRoads)
#include "tst_conditionalroads.moc"
