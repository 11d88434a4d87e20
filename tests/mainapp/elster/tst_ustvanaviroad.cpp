// The VAT advance return on its own page before filing, reached as a user
// reaches it: a cash-basis case of 2018 opened from the program's start-up;
// in the navigation "Umsatzsteuer-Voranmeldungen" clicked, a return added on
// its page ("Voranmeldung hinzufügen"), the second quarter and the tax
// number typed; the return's own node clicked, its values taken from the
// quarter's bookings with the page's button and looked at, then filed with
// the page's button "per ELSTER übermitteln". What the local tax office
// recorded of the transmission is read back against the figures worked by
// hand.
#include <mainapp/filing/ustvaabgabe.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/elster/dokumentvorschau.h>
#include <platform/elster/elsterspool.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/gui/kxformview.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/eurcase.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/taxofficerun.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Second quarter 2018 on SKR03, by hand:
//   8400 +2.975,00 at 19 %            -> Kz 81 base 2.500,00, tax 475,00
//   8300   +535,00 at  7 %            -> Kz 86 base   500,00, tax  35,00
//   8125   +800,00 EU delivery        -> Kz 41          800,00
//   4930   -357,00 own key VSt 19 %   -> input tax       57,00
//   4930   -107,00 key VSt 7 % (book) -> input tax        7,00   -> Kz 66 64,00
//   8400 +1.190,00 in March           -> another quarter, not counted
// Kz 83 = 475,00 + 35,00 - 64,00 = 446,00.
bool writeCase(const QString& path)
{
    // Each row holds date, account, gross amount in cents and text, so 297500 is 2.975,00 € and an
    // expense is negative. The March row lies outside the quarter the tests file: counted by
    // mistake, its 1.000,00 base would raise Kz 81 from 2.500,00 to 3.500,00.
    return EurCase::write(path, 2018,
                          {{QDate(2018, 3, 20), "8400", 119000, "Rechnung 2018-010"},
                           {QDate(2018, 4, 12), "8400", 297500, "Rechnung 2018-021"},
                           {QDate(2018, 5, 3), "8300", 53500, "Rechnung 2018-022"},
                           {QDate(2018, 5, 17), "8125", 80000, "Lieferung Lyon"},
                           {QDate(2018, 5, 20), "4930", -35700, "Druckerpatronen"}},
                          [](Steuer*, KontoGlobal* book) {
                              // This booking sets its VAT key itself, for which the rows above
                              // have no column. Its input tax is 107,00 × 7 / 107 = 7,00; with
                              // 357,00 × 19 / 119 = 57,00 from the row of 20 May that gives the
                              // 64,00 of Kz 66.
                              KontoBuchung b;
                              b.datum = QDate(2018, 6, 14);
                              b.konto = QStringLiteral("4930");
                              b.gegenkonto = QStringLiteral("1200");
                              b.betrag = EuroType::fromCents(-10700);
                              b.steuerschluessel = 4;
                              b.text = QStringLiteral("Fachbuch");
                              // Only a positive booking number counts as success, as a refused
                              // booking returns -1.
                              return book->addBuchung(b) > 0;
                          });
}

// Null while there is no main window, and also when its navigation view is of another class, since
// qobject_cast then gives null. Callers test the result before using it.
kxNaviView* navigation()
{
    return qobject_cast<kxNaviView*>(mainWindow() ? mainWindow()->mainNaviView() : nullptr);
}

// The navigation's entry of that text, clicked as a user clicks it (or
// opened through the view as its click does); false when the navigation
// does not show it.
bool clickNaviEntry(const QString& text, bool byClick = true)
{
    // The entry is found by its whole text, made visible, and opened only once a hit test proves
    // that a click at its centre would land on it. The steps of the first test report a false
    // result through run.check.
    kxNaviView* navi = navigation();
    QTreeWidget* tree = navi ? navi->treeWidget() : nullptr;
    if (!tree)
        return false;
    // The match covers the full title on every level of the tree. With equal titles the first one
    // found is taken.
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return false;
    QTreeWidgetItem* item = found.first();
    // An item below a collapsed branch has no rectangle on screen, so every ancestor is opened
    // first.
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    // Opened branches and wrapped names are laid out before the click finds its place.
    tree->doItemsLayout();
    // Scrolling has to come before the rectangle is read, because visualItemRect gives the item's
    // place at the current scroll position.
    tree->scrollToItem(item);
    const QRect where = tree->visualItemRect(item);
    // An entry that is hidden, or covered at that point by another item, is treated as not shown,
    // so that no other node is opened in its place.
    if (!where.isValid() || tree->itemAt(where.center()) != item)
        return false;
    if (byClick) {
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the tree widget itself.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, where.center());
        return true;
    }
    // The item carries its node's id under Qt::UserRole; the view opens the node by that id
    // without a mouse event. The checks above still apply, so this way too needs an entry that is
    // really on screen.
    return navi->activateNode(item->data(0, Qt::UserRole).toInt());
}

// The page the main window shows: the one of the path opened last.
kxDlgPathDialog* shownPage()
{
    // Null until a main window and the factory exist, and while the page opened last is not
    // visible. Waiting steps poll this function, so null simply means "not yet" there.
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    if (!factory || !mainWindow())
        return nullptr;
    // The main window can hold several pages at once, so one has to match the last opened path and
    // be visible as well.
    for (kxDlgPathDialog* page : mainWindow()->findChildren<kxDlgPathDialog*>())
        if (page->dlgPath() == factory->lastDlgPath() && page->isVisible())
            return page;
    return nullptr;
}


// Gives the row of a field by its exact name, or -1 when the field is missing. A null view skips
// the loop and gives -1 too, so callers need only one test.
int rowOf(kxFormView* view, const char* field)
{
    for (int row = 0; view && row < view->rowCount(); ++row)
        if (view->fieldAt(row) == QLatin1String(field))
            return row;
    return -1;
}

// The period and the tax number typed into the return the page shows.
void typeSecondQuarter(ProgramRun& run)
{
    // Works on whatever page is shown, so the step before must have opened the page with the
    // return. Without a page the view is null, both rows are -1, and the two checks record a
    // problem instead of touching a null view.
    kxDlgPathDialog* page = shownPage();
    kxFormView* view = page ? page->formView() : nullptr;
    const int zeitraum = rowOf(view, "va10_Zeitraum");
    run.check(zeitraum >= 0 && view->setFieldText(zeitraum, QStringLiteral("2. Quartal")), QStringLiteral("Zeitraum"));
    const int nummer = rowOf(view, "va10_Steuernummer");
    run.check(nummer >= 0 && view->setFieldText(nummer, QStringLiteral("42/815/08150")), QStringLiteral("Steuernummer"));
}

} // namespace

// Both tests write the same case with writeCase and expect the same 446,00 € payment, but reach
// the filing differently: one through the navigation with a certificate already set up, the other
// through the wizard. Every test builds its own fixture and script, queues its steps on a
// ProgramRun and compares the collected values only after the run.
class TestUStVANaviRoad : public QObject
{
    Q_OBJECT
private slots:
    // The steps only gather texts and paths or note problems through run.check. A QVERIFY inside a
    // lambda would leave just the lambda, so the real comparisons stand after run.run().
    void returnOnItsPageBeforeFiling()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        // The office works below the fixture's directory. It is declared after the fixture and
        // therefore destroyed before it, while that directory still exists.
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare() && office.start());
        const QString file = fixture.dir.filePath(QStringLiteral("Laden 2018.quoneur"));
        QVERIFY(writeCase(file));
        const QString shots = screenshotDir(fixture.dir.path()).path();

        // Six questions are expected, and the number still pending serves the steps below as a
        // measure of progress. An added or removed expectation therefore also changes the limit in
        // the thenWhen that waits for the values.
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        // The four values are Kz 81, 86, 41 and 66; the two bookings on 4930 end up together in Kz
        // 66.
        script.expect(Kind::Message).title(QStringLiteral("Umsatzsteuer-Voranmeldung"))
            .text(QStringLiteral("Es wurden 4 Werte aus den Buchungen für 2. Quartal 2018 übernommen."))
            .answer(QStringLiteral("OK"));
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
        // The date is the last day of the second quarter. The answer is "Nein", so a further
        // message with the same title follows and needs its own expectation.
        script.expect(Kind::Message).title(QStringLiteral("Festschreiben der Buchungen erforderlich"))
            .text(QStringLiteral("bis einschließlich 30.06.2018 festgeschrieben werden?")).answer(QStringLiteral("Nein"));
        script.expect(Kind::Message).title(QStringLiteral("Festschreiben der Buchungen erforderlich")).answer(QStringLiteral("OK"));

        ProgramRun run;
        // Filled by reference from inside the steps and read after the run, so these have to live
        // in the test's own scope. The path seen last and the navigation's titles serve only the
        // failure message.
        QString listPath, returnPath, kz83, seenPath;
        QStringList rows, naviEntries;
        EurCase::open(run, file);
        run.then([&] { office.useInProgram(true); })
            .then([&] {
                kxNaviView* navi = navigation();
                run.check(navi != nullptr, QStringLiteral("Navigation"));
                if (!navi)
                    return;
                // The titles are collected from a freshly built navigation; on a failure they show
                // which entries there were to click.
                navi->rebuild();
                for (int id : navi->shownNodeIds())
                    if (const kxNaviNode* node = navi->nodeById(id))
                        naviEntries << node->title;
                run.check(clickNaviEntry(QStringLiteral("Umsatzsteuer-Voranmeldungen")),
                          QStringLiteral("Navigation > Umsatzsteuer-Voranmeldungen"));
            })
            .thenWhen([] { return shownPage() && shownPage()->dlgPath() == QLatin1String(UStVAAbgabe::NodePath); },
                      QStringLiteral("Seite der Voranmeldungen"), [&] {
                          // The waiting condition has just found this page under the path of the
                          // returns, so it is used without a null test.
                          kxDlgPathDialog* page = shownPage();
                          listPath = page->dlgPath();
                          auto* add = page->findChild<QPushButton*>(QStringLiteral("formAdd"));
                          run.check(add && add->isVisible(), QStringLiteral("Knopf hinzufügen"));
                          if (add)
                              add->click();
                      })
            .then([&] { typeSecondQuarter(run); })
            .then([&] {
                // The entry's title contains the period just typed, so the navigation is rebuilt
                // before the text is searched.
                if (kxNaviView* navi = navigation())
                    navi->rebuild();
                // This entry is opened through the view instead of by mouse, as the second
                // argument says.
                run.check(clickNaviEntry(QStringLiteral("Voranmeldung 1: 2. Quartal"), false),
                          QStringLiteral("Navigation > Voranmeldung 1: 2. Quartal"));
            })
            .thenWhen([&] {
                          // Noted on every poll, so that a wait that never ends still tells which
                          // path was opened last.
                          if (kxMainWidgetFactory* f = kxMainWidgetFactory::getMainWidgetFactory())
                              seenPath = f->lastDlgPath();
                          // The suffix {1} marks the first return in the list. The button belongs
                          // to the condition because the action below uses it without a null test.
                          return shownPage() && shownPage()->dlgPath().endsWith(QLatin1String("{1}"))
                                 && shownPage()->findChild<QPushButton*>(QStringLiteral("action_UStVA_Uebernahme"));
                      },
                      QStringLiteral("Seite der Voranmeldung"), [&] {
                          kxDlgPathDialog* page = shownPage();
                          returnPath = page->dlgPath();
                          page->findChild<QPushButton*>(QStringLiteral("action_UStVA_Uebernahme"))->click();
                      })
            .thenWhen([&] { return script.pending() <= 4; }, QStringLiteral("Werte übernommen"), [&] {
                kxDlgPathDialog* page = shownPage();
                run.check(page != nullptr, QStringLiteral("Seite nach der Übernahme"));
                if (!page)
                    return;
                // Rows and payment label are read before the send button is clicked, so they prove
                // what the page showed ahead of the filing.
                rows = page->formView()->rowTexts();
                if (auto* label = page->findChild<QLabel*>(QStringLiteral("ustvaKz83")))
                    kz83 = label->text();
                page->window()->resize(1000, 700);
                page->window()->grab().save(QDir(shots).filePath(QStringLiteral("ustva-navigation-seite.png")));
                auto* send = page->findChild<QPushButton*>(QStringLiteral("action_UStVA_Senden"));
                run.check(send && send->isVisible(), QStringLiteral("Knopf per ELSTER übermitteln"));
                if (send)
                    send->click();
            })
            .thenWhen([] { return !kxDokumentVorschau::openPreviews().isEmpty(); }, QStringLiteral("Sendebericht"), [&] {
                if (kxDokumentVorschau* preview = kxDokumentVorschau::openPreviews().value(0))
                    preview->close();
            })
            .thenWhen([&] { return script.pending() == 0; }, QStringLiteral("Festschreiben beantwortet"), [] {});
        // The queued steps are played here; the collected values mean nothing before this call.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n') + QStringLiteral("\nzuletzt: ") + seenPath
                                                     + QStringLiteral("\nNavigation: ") + naviEntries.join(" | ")));
        QVERIFY(script.verify());

        // Reached through the navigation: the list's node, then the return's own.
        QCOMPARE(listPath, QString::fromLatin1(UStVAAbgabe::NodePath));
        // The return's path is that of the list with its instance number appended.
        QCOMPARE(returnPath, QString::fromLatin1(UStVAAbgabe::NodePath) + QStringLiteral("{1}"));
        // The page showed the lines before filing.
        const QString shown = rows.join('\n');
        for (const char* line : {"va10_Kz81 = 2500,00", "va10_Kz86 = 500,00", "va10_Kz41 = 800,00", "va10_Kz66 = 64,00"})
            QVERIFY2(shown.contains(QLatin1String(line)), qPrintable(shown));
        // 475,00 + 35,00 - 64,00 = 446,00, the tax of both rates less the input tax.
        QCOMPARE(kz83, QStringLiteral("Verbleibende Umsatzsteuer-Vorauszahlung (Kz. 83): 446,00 €"));
        // What the office recorded of the transmission.
        QFile proto(office.data(QStringLiteral("protokoll.jsonl")));
        QVERIFY(proto.open(QIODevice::ReadOnly));
        const QJsonObject seen = QJsonDocument::fromJson(proto.readLine()).object();
        QCOMPARE(seen.value("datenart").toInt(), 2);
        // The second quarter is recorded as 42; the tests of the other roads show 41 for the first
        // quarter and 3 for March.
        QCOMPARE(seen.value("zeitraum").toInt(), 42);
        QCOMPARE(seen.value("steuernummer").toString(), QStringLiteral("42/815/08150"));
        const QJsonObject k = seen.value("kennzahlen").toObject();
        // The office records amounts in cents, so 2.500,00 € reads 250000.
        QCOMPARE(k.value("81").toDouble(), 250000.0);
        QCOMPARE(k.value("86").toDouble(), 50000.0);
        QCOMPARE(k.value("41").toDouble(), 80000.0);
        QCOMPARE(k.value("66").toDouble(), 6400.0);
        QCOMPARE(k.value("83").toDouble(), 44600.0);
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
    }

    // The page's own "per ELSTER übermitteln" while no certificate is chosen
    // offers what the filing wizard offers: the check of the values, then
    // the certificate step with the file and the test certificate of the
    // tax office on this computer; never a bare file chooser. The user asks
    // for a test certificate there and sends; the office started by the
    // program takes the return.
    void pageFilingWithoutCertificateOffersTheFilingWizard()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        // No office is started here, unlike in the test above; the one the program starts is
        // located later through the spool directory.
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("Laden 2018.quoneur"));
        QVERIFY(writeCase(file));
        // One PIN serves both logins: it is set when the test certificate is made and given again
        // when the return is signed.
        const QString pin = QStringLiteral("482916");
        QString wizardTitle, checkText, chosen;
        bool testButtonShown = false, fileButtonShown = false;

        // Any file chooser asked is a fault the guard reports.
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        script.expect(Kind::Message).title(QStringLiteral("Umsatzsteuer-Voranmeldung"))
            .text(QStringLiteral("Es wurden 4 Werte aus den Buchungen für 2. Quartal 2018 übernommen."))
            .answer(QStringLiteral("OK"));
        // The handler plays the user inside the wizard, and its return value is the dialog's
        // result. Its clicks raise further questions, which the expectations after this one answer
        // in turn. Any unexpected state ends it with Rejected, so the return is not taken as sent.
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::ElsterabgabeWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            wizardTitle = frame->windowTitle();
            // Qt calls a child widget visible only while its window is shown, so without this the
            // two isVisible queries below would give false.
            frame->show();
            if (auto* check = frame->findChild<KLT::ElsterPruefSchritt*>())
                checkText = check->text()->toPlainText();
            // The check text has to be read before this click, which leads on to the certificate
            // step.
            wizard->forwardButton()->click();
            if (wizard->currentStepId() != KLT::ElsterabgabeWizard::StepZertifikat)
                return int(QDialog::Rejected);
            KLT::ElsterZertifikatSchritt* step = wizard->zertifikatSchritt();
            testButtonShown = step->testzertifikatButton()->isVisible();
            fileButtonShown = step->waehlenButton()->isVisible();
            // The space key presses the button as a keyboard user would. The name and the PIN are
            // asked for during this call, and the path field is read right after it.
            QTest::keyClick(step->testzertifikatButton(), Qt::Key_Space);
            chosen = step->pfad()->text();
            wizard->finishButton()->click();
            // A wizard still running after the click has not finished, which counts as a
            // rejection.
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        script.expect(Kind::Input).title(QStringLiteral("Testzertifikat anfordern")).answerValue(QStringLiteral("Erika Beispiel"));
        script.expect(Kind::Login).title(QStringLiteral("PIN für das Testzertifikat")).answerLogin(QString(), pin);
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QString(), pin);
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
        script.expect(Kind::Message).title(QStringLiteral("Festschreiben der Buchungen erforderlich"))
            .text(QStringLiteral("bis einschließlich 30.06.2018 festgeschrieben werden?")).answer(QStringLiteral("Nein"));
        script.expect(Kind::Message).title(QStringLiteral("Festschreiben der Buchungen erforderlich")).answer(QStringLiteral("OK"));

        ProgramRun run;
        QString office;
        EurCase::open(run, file);
        run.then([&] {
               kxDlgPathDialog* page = kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(
                   QString::fromLatin1(UStVAAbgabe::NodePath));
               auto* add = page ? page->findChild<QPushButton*>(QStringLiteral("formAdd")) : nullptr;
               run.check(add != nullptr, QStringLiteral("Knopf hinzufügen"));
               if (add)
                   add->click();
           })
            .then([&] { typeSecondQuarter(run); })
            .then([&] {
                kxDlgPathDialog* page = kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(
                    QString::fromLatin1(UStVAAbgabe::NodePath) + QStringLiteral("{1}"));
                auto* take = page ? page->findChild<QPushButton*>(QStringLiteral("action_UStVA_Uebernahme")) : nullptr;
                run.check(take != nullptr, QStringLiteral("Knopf Übernahme"));
                if (take)
                    take->click();
            })
            .thenWhen([&] { return script.pending() <= 7; }, QStringLiteral("Werte übernommen"), [&] {
                kxDlgPathDialog* page = mainWindow()->findChild<kxDlgPathDialog*>();
                auto* send = page ? page->findChild<QPushButton*>(QStringLiteral("action_UStVA_Senden")) : nullptr;
                run.check(send != nullptr, QStringLiteral("Knopf per ELSTER übermitteln"));
                // The spool's place is asked for while the program runs and kept for reading the
                // log after the run.
                office = ElsterSpool::current().root() + QStringLiteral("/finanzamt");
                if (send)
                    send->click();
            })
            .thenWhen([&] { return script.pending() == 0; }, QStringLiteral("Festschreiben beantwortet"), [] {});
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n') + QStringLiteral("\noffen: ") + QString::number(script.pending())));
        QVERIFY(script.verify());

        QVERIFY2(wizardTitle.contains(QStringLiteral("per ELSTER übermitteln")), qPrintable(wizardTitle));
        QVERIFY2(!checkText.isEmpty(), "Prüfschritt leer");
        QVERIFY(testButtonShown);
        QVERIFY(fileButtonShown);
        // The file name is formed from the name typed into the request, with its space turned into
        // an underscore.
        QVERIFY2(chosen.endsWith(QStringLiteral("Testzertifikat-Erika_Beispiel.pfx")), qPrintable(chosen));
        // The office took the return of the second quarter: its last
        // transmission (the office of the program keeps those of the roads
        // run before in this process).
        QFile proto(office + QStringLiteral("/protokoll.jsonl"));
        QVERIFY2(proto.open(QIODevice::ReadOnly), qPrintable(proto.fileName()));
        // Without trimmed() the line break at the end would leave an empty last element, and
        // last() would not be the newest transmission.
        const QList<QByteArray> lines = proto.readAll().trimmed().split('\n');
        const QJsonObject seen = QJsonDocument::fromJson(lines.last()).object();
        QCOMPARE(seen.value("datenart").toInt(), 2);
        QCOMPARE(seen.value("zeitraum").toInt(), 42);
        QCOMPARE(seen.value("kennzahlen").toObject().value("83").toDouble(), 44600.0);
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here, after the class.
QUON_TEST(TestUStVANaviRoad)
#include "tst_ustvanaviroad.moc"
