// New, save, restart and open for every mode the start center offers, from
// the program's start-up, and the file opened again from each road the user
// has: in the start center the mode and "Neu"; a figure of the mode entered
// (the cash-basis books of 2018 with a sale of 1.190,00 € typed into the
// cash book on 5 March: revenue 1.190,00 €, the first quarter's Kz. 81
// 1.000 €; a VAT return of March 2019 with Kz. 81 5.000 € and Kz. 66
// 120,50 €: Kz. 83 829,50 € = 950,00 - 120,50; the taxpayer's name in the
// other modes); Datei > "Speichern unter". The program is started again in
// another mode (the income-tax mode; for an income-tax file the VAT mode)
// and the file is opened from the start center's recent-file tile, from the
// open dialog's recent files (the file's mode picked) and its "Computer
// durchsuchen", from Datei > Zuletzt geöffnete Fälle and from the command
// line: it opens in its own mode, of its own year, with the same figures.
#include <mainapp/cashbook/cashbookview.h>
#include <mainapp/filing/ustvaabgabe.h>
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/kontverify.h>
#include <platform/core/datenbase.h>
#include <platform/core/modeyears.h>
#include <platform/core/optionsglobal.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/eurroad.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

constexpr quint32 IncomeTax = 0x1;
constexpr quint32 CashBasis = 0x200;
constexpr quint32 VatReturns = 0x20000;
constexpr quint32 Assessment = 0x8;

// The modes of the start center, each with the file its case is saved to
// and the year it holds.
struct Mode {
    quint32 flag;
    const char* file;
    int year;
};
const Mode Modes[] = {
    {IncomeTax, "Erika Beispiel 2018.quon", 2018},
    {CashBasis, "Radladen 2018.quoneur", 2018},
    {0x2, "LSt-Ermäßigung 2019.quon", 2019},
    {0x10000, "Prognose 2019.quon", 2019},
    {VatReturns, "UStVA 2019.quonuva", 2019},
    {Assessment, "Feststellung 2018.quongef", 2018},
    {0x80, "USt 2018.quonust", 2018},
    {0x100, "GewSt 2018.quongew", 2018},
    {0x4000, "Gehalt 2018.quongeh", 2018},
    {0x4000000, "Fahrtenbuch 2019.quonfab", 2019},
    {0x100000, "Minijob 2019.quonmini", 2019},
    {0x80000, "Zuzahlung 2019.quonzuz", 2019},
};

enum Road { Tile, DialogRecent, DialogBrowse, RecentMenu, CommandLine };
const QList<QPair<Road, const char*>> Roads = {
    {Tile, "Kachel im Startcenter"},
    {DialogRecent, "Öffnen-Dialog, zuletzt verwendet"},
    {DialogBrowse, "Öffnen-Dialog, Computer durchsuchen"},
    {RecentMenu, "Datei > Zuletzt geöffnete Fälle"},
    {CommandLine, "Befehlszeile"},
};

const QString Person = QStringLiteral("Aa_[M]\\Aa0001_");

// What the case holds that the test compares across the restart.
QString figures(quint32 flag)
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return QStringLiteral("kein Fall");
    const QString head = QStringLiteral("Jahr %1; ").arg(steuer->getSteuerjahr());
    if (flag == CashBasis) {
        KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
        if (!book)
            return QStringLiteral("kein Kassenbuch");
        const EurGewinn::Summen s = EurGewinn::summenOf(book);
        QStringList days;
        for (const KontoBuchung& b : book->buchungen())
            days << b.datum.toString(Qt::ISODate) + QLatin1Char(' ') + b.konto + QLatin1Char(' ')
                        + QString::number(b.betrag.cents());
        return head + QStringLiteral("Bücher %1; Einnahmen %2; Gewinn %3; Q1 Kz81 %4; %5")
                          .arg(book->getSteuerjahr())
                          .arg(s.einnahmen())
                          .arg(s.gewinn())
                          .arg(UStVAAbgabe::ausBuchungen(book, 41).value(QStringLiteral("81")))
                          .arg(days.join(QLatin1Char(',')));
    }
    if (flag == VatReturns) {
        const DatenBase* va = steuer->findDB(QStringLiteral("Va_[M]\\Va0010_{1}"));
        if (!va)
            return QStringLiteral("keine Voranmeldung");
        const UStVAAbgabe::Werte w = UStVAAbgabe::lesen(va);
        return head + QStringLiteral("Zeitraum %1; Kz81 %2; Kz66 %3; Kz83 %4")
                          .arg(w.zeitraum)
                          .arg(w.kennzahlen.value(QStringLiteral("81")))
                          .arg(w.kennzahlen.value(QStringLiteral("66")))
                          .arg(UStVAAbgabe::vorauszahlung(va));
    }
    return head + WrittenCase::valueOf(steuer, Person, QStringLiteral("aa1_Vorname")) + QLatin1Char(' ')
           + WrittenCase::valueOf(steuer, Person, QStringLiteral("aa1_Name"));
}

QString expectedFigures(const Mode& m)
{
    const QString head = QStringLiteral("Jahr %1; ").arg(m.year);
    if (m.flag == CashBasis)
        return head + QStringLiteral("Bücher 2018; Einnahmen 119000; Gewinn 119000; Q1 Kz81 100000; 2018-03-05 8400 119000");
    if (m.flag == VatReturns)
        return head + QStringLiteral("Zeitraum 3; Kz81 500000; Kz66 12050; Kz83 82950");
    return head + QStringLiteral("Erika Beispiel");
}

// The figure of the mode entered as the user enters it, once its new case stands.
void enterFigure(ProgramRun& run, quint32 flag)
{
    if (flag == CashBasis) {
        run.check(EurRoad::triggerFlyoutEntry("showBuchungshilfenDialog", QStringLiteral("Kassenbuch öffnen")),
                  QStringLiteral("Buchungshilfen > Kassenbuch öffnen"));
        return;
    }
    if (flag == VatReturns) {
        kxDlgPathDialog* page = EurRoad::ustvaPage();
        kxFormView* view = page ? page->formView() : nullptr;
        run.check(view != nullptr, QStringLiteral("Seite der Voranmeldungen"));
        if (!view)
            return;
        view->addInstance(0);
        const QList<QPair<const char*, const char*>> entries = {
            {"va10_Zeitraum", "März"}, {"va10_Steuernummer", "21/815/08150"}, {"va10_Kz81", "5000"}, {"va10_Kz66", "120,50"}};
        for (const auto& e : entries) {
            const int row = EurRoad::rowOf(view, e.first);
            run.check(row >= 0 && view->setFieldText(row, QString::fromUtf8(e.second)), QLatin1String(e.first));
        }
        return;
    }
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    WrittenCase::setValue(steuer, Person, QStringLiteral("aa1_Vorname"), DatenTyp(QStringLiteral("Erika")));
    WrittenCase::setValue(steuer, Person, QStringLiteral("aa1_Name"), DatenTyp(QStringLiteral("Beispiel")));
    steuer->SetSichernNoetig();
}

// The cash-basis start assistant and the cash book, answered as the user does.
void expectCashBasisStart(Interaction::ScriptGuard& script)
{
    script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).onDialog(
        [](QDialog* d) { return EurRoad::fillWizard(d, false); });
    script.expect(Kind::Selection).title(QStringLiteral("Jetzt speichern?")).answer(QStringLiteral("Weiter (später speichern)"));
    script.expect(Kind::Dialog).title(QStringLiteral("Kassenbuch")).onDialog([](QDialog* d) {
        auto* view = qobject_cast<CashBookView*>(d);
        if (!view)
            return int(QDialog::Rejected);
        view->datumEdit()->setText(QStringLiteral("5.3."));
        view->artBox()->setCurrentIndex(1);
        view->betragEdit()->setText(QStringLiteral("1.190,00"));
        view->kontoBox()->setCurrentIndex(view->kontoBox()->findData(QStringLiteral("8400")));
        view->gegenkontoBox()->setCurrentIndex(view->gegenkontoBox()->findData(QStringLiteral("1000")));
        view->textEdit()->setText(QStringLiteral("Verkauf Trekkingrad"));
        return view->buchen() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
}

// The start center's tile of the file clicked; false when it shows none.
bool clickTileOf(const QList<kxFileButton*>& tiles, const QString& file)
{
    for (kxFileButton* b : tiles)
        if (QFileInfo(QDir::fromNativeSeparators(b->getXmlEntry().getFilePath())) == QFileInfo(file)) {
            b->click();
            return true;
        }
    return false;
}

// The entry of Datei > Zuletzt geöffnete Fälle for the file, triggered; false when it is missing.
bool chooseRecentEntry(const QString& file)
{
    QMenuBar* bar = mainWindow() ? mainWindow()->mainMenuBar() : nullptr;
    for (QAction* top : bar ? bar->actions() : QList<QAction*>())
        if (top->menu() && top->menu()->objectName() == QLatin1String("menuDatei"))
            for (QAction* a : top->menu()->actions())
                if (a->menu() && a->menu()->objectName() == QLatin1String("menuLastProject"))
                    for (QAction* entry : a->menu()->actions())
                        if (QFileInfo(QDir::fromNativeSeparators(entry->toolTip())) == QFileInfo(file)
                            || QFileInfo(QDir::fromNativeSeparators(entry->data().toString())) == QFileInfo(file)) {
                            entry->trigger();
                            return true;
                        }
    return false;
}

} // namespace

class TestModeSaveRestartRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    // The table holds every mode the start center offers.
    void everyOfferedModeHasItsRow()
    {
        QuonFixture fixture;
        QList<quint32> offered;
        ProgramRun run;
        run.then([&] {
            KLT_StartCenterWidget* center = startCenter() ? startCenter()->startCenterWidget() : nullptr;
            run.check(center != nullptr, QStringLiteral("Startcenter"));
            for (KLT_ModiButton* b : center ? center->modeButtons() : QList<KLT_ModiButton*>()) {
                quint32 flag = 0;
                for (const Mode& m : Modes)
                    if (b->text() == StartCenterRules::modeTitle(m.flag))
                        flag = m.flag;
                run.check(flag != 0, QStringLiteral("keine Zeile für ") + b->text());
                offered << flag;
            }
            // Each mode holds its own year, which its button shows.
            for (const Mode& m : Modes)
                run.check(ModeYears::of(m.flag) == m.year, QStringLiteral("Jahr von ") + StartCenterRules::modeTitle(m.flag));
            const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
            if (!keep.isEmpty() && startCenter())
                startCenter()->grab().save(QDir(keep).filePath(QStringLiteral("startcenter-modi.png")));
        });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(offered.size(), int(std::size(Modes)));
    }

    // The cash-book edition names its buttons "Kasse" with the year its books
    // are kept in, the cash-basis mode's (2018), not a year of its own.
    void cashBookEditionShowsTheYearOfItsBooks()
    {
        QuonFixture fixture;
        ProgramRun run;
        run.then([&] {
            const QString edition = kxOptionsGlobal::edition();
            kxOptionsGlobal::setEdition(QStringLiteral("VK_KASSE"));
            KLT_ModiButton button(PROGRAM_MODE::EUE, nullptr);
            kxOptionsGlobal::setEdition(edition);
            run.check(button.text() == QStringLiteral("Kasse"), QStringLiteral("Text ") + button.text());
            run.check(button.yearText() == QStringLiteral("2018"), QStringLiteral("Jahr ") + button.yearText());
        });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
    }

    void newSaveRestartOpen_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("road");
        for (int i = 0; i < int(std::size(Modes)); ++i)
            for (const auto& road : Roads)
                QTest::newRow(qPrintable(StartCenterRules::modeTitle(Modes[i].flag) + QStringLiteral(", ")
                                         + QString::fromUtf8(road.second)))
                    << i << int(road.first);
    }
    void newSaveRestartOpen()
    {
        QFETCH(int, mode);
        QFETCH(int, road);
        const Mode& m = Modes[mode];
        const QString title = StartCenterRules::modeTitle(m.flag);
        QuonFixture fixture;
        const QString target = fixture.dir.filePath(QString::fromUtf8(m.file));

        Interaction::ScriptGuard script;
        if (m.flag == CashBasis)
            expectCashBasisStart(script);
        if (m.flag == Assessment)
            script.expect(Kind::Selection).title(QStringLiteral("Feststellungserklärung auswählen")).answerIndex(0);
        expectSaveAs(script, target);
        ProgramRun first;
        QString before;
        first.thenNewCaseOfMode(title)
            .thenWhen([&] { return GetSteuerPtr(ProjektIndex::activeIndex()) && KLT::Project::isModiActive(m.flag)
                                   && !startCenterShown() && (m.flag != CashBasis || script.asked().size() >= 2); },
                      QStringLiteral("neuer Fall"), [&] { enterFigure(first, m.flag); })
            .then([&] {
                before = figures(m.flag);
                runCommand(3064); // Datei > Speichern unter
            })
            .thenWhen([&] { return QFileInfo::exists(target); }, QStringLiteral("gespeichert"), [] {});
        QCOMPARE(first.run(), StillRunning);
        QVERIFY2(first.problems.isEmpty(), qPrintable(first.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(before, expectedFigures(m));

        // Started again in another mode; the file is opened from the road.
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
        const quint32 startMode = m.flag == IncomeTax ? VatReturns : IncomeTax;
        Interaction::ScriptGuard again;
        ProgramRun second;
        QStringList arguments{QStringLiteral("quon")};
        second.then([&] {
            if (!KLT::Project::isModiActive(startMode))
                second.check(mainWindow()->switchModeTo(PROGRAM_MODE(startMode), 0), QStringLiteral("anderer Modus"));
        });
        switch (Road(road)) {
        case Tile:
            second.then([&] {
                second.check(startCenter() && clickTileOf(startCenter()->startCenterWidget()->recentButtons(), target),
                             QStringLiteral("Kachel der Datei"));
            });
            break;
        case DialogRecent:
            second.thenPickMode(title).thenPressCenterButton(QStringLiteral("Öffnen")).then([&] {
                auto* page = openDialog() ? openDialog()->findChild<LastFilePage*>() : nullptr;
                second.check(page && clickTileOf(page->grid()->buttons(), target),
                             QStringLiteral("Datei unter Zuletzt verwendete Dateien"));
            });
            break;
        case DialogBrowse:
            again.expect(Kind::FileOpen).answerValue(target);
            second.thenPressCenterButton(QStringLiteral("Öffnen")).then([&] {
                second.check(clickChild(openDialog(), QStringLiteral("Computer durchsuchen")),
                             QStringLiteral("Computer durchsuchen"));
            });
            break;
        case RecentMenu:
            // A new case of the mode the program started in, then the menu.
            second.thenPressCenterButton(QStringLiteral("Neu"))
                .thenWhen([&] { return GetSteuerPtr(ProjektIndex::activeIndex()) && !startCenterShown(); },
                          QStringLiteral("neuer Fall im anderen Modus"), [] {})
                .then([&] { second.check(chooseRecentEntry(target), QStringLiteral("Eintrag unter Zuletzt geöffnete Fälle")); });
            break;
        case CommandLine:
            arguments << target;
            second.opensCaseAtStart = true;
            second.steps.clear();
            break;
        }
        QString after;
        second.thenWhen(
            [&] {
                Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
                return s && KLT::Project::isModiActive(m.flag) && !startCenterShown()
                       && QFileInfo(QDir::fromNativeSeparators(mainWindow()->getFName(0))) == QFileInfo(target)
                       && (m.flag != CashBasis || s->findDB(QStringLiteral("KONT[M]\\STAMM001")))
                       && (m.flag != VatReturns || s->findDB(QStringLiteral("Va_[M]\\Va0010_{1}")));
            },
            QStringLiteral("Datei in ihrem Modus geöffnet"), [&] {
                after = figures(m.flag);
                const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
                if (!keep.isEmpty())
                    mainWindow()->window()->grab().save(
                        QDir(keep).filePath(QStringLiteral("modus-%1-weg-%2.png").arg(m.flag, 0, 16).arg(road)));
            });
        QCOMPARE(second.run(arguments), StillRunning);
        QVERIFY2(second.problems.isEmpty(), qPrintable(second.problems.join('\n')));
        QVERIFY(again.verify());
        QVERIFY2(KLT::Project::isModiActive(m.flag), qPrintable(QString::number(KLT::Project::getCurrentModi(), 16)));
        QCOMPARE(after, before);
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
    }
};

QUON_TEST(TestModeSaveRestartRoad)
#include "tst_modesaverestartroad.moc"
