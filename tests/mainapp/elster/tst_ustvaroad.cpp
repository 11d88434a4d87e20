// A VAT advance return filed from the program's own start-up: a cash-basis
// case of 2018 with bookings in the first and second quarter opened; on the
// page of the advance returns a return added for the first quarter with the
// tax number, its values taken from the quarter's bookings, sent signed to
// the local tax office; the receipt shown, the quarter's bookings locked (a
// new booking in it refused, a change reversed), the case saved and read
// back with the return's ticket, the filing record and the lock date.
#include <mainapp/filing/ustvaabgabe.h>
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/documentcontainer.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/dokumentvorschau.h>
#include <platform/gui/kxformview.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/eurcase.h>
#include <tests/mainapp/filingsteps.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/taxofficerun.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// 2018 on SKR03: in the first quarter revenue of 1.190 € at 19 % and 214 €
// at 7 % (bases 1.000 € and 200 €), office supplies of 238 € paid with the
// input tax of 19 % (238 × 19 / 119 = 38 €, by the account's VAT key); in the
// second quarter revenue of 2.380 €.
bool writeCase(const QString& path)
{
    // Amounts are gross cents with expenses negative: 21400 is 214,00 €. The April row belongs to
    // the second quarter and must not show in the return; its base of 2.000,00 would raise Kz 81
    // to 3.000,00.
    return EurCase::write(path, 2018,
                          {{QDate(2018, 1, 15), "8400", 119000, "Rechnung 2018-001"},
                           {QDate(2018, 2, 10), "8300", 21400, "Rechnung 2018-002"},
                           {QDate(2018, 3, 5), "4930", -23800, "Büromaterial"},
                           {QDate(2018, 4, 15), "8400", 238000, "Rechnung 2018-003"}});
}

// Looks a form row up by the exact field name and gives -1 when there is none, also for a null
// view. Callers test for -1 before they set a text.
int rowOf(kxFormView* view, const char* field)
{
    for (int row = 0; view && row < view->rowCount(); ++row)
        if (view->fieldAt(row) == QLatin1String(field))
            return row;
    return -1;
}

} // namespace

// Three roads to a filed advance return: values taken from a cash book, amounts typed in the mode
// without one, and the filing from the menu. All three let the program send to an office started
// for the test and then read its log. Only the first also saves the case and loads it again.
class TestUStVARoad : public QObject
{
    Q_OBJECT
private slots:
    // The steps run from adding the return to saving the case, each relying on the page or state
    // the one before left behind. The comparisons after the run first check what was seen on
    // screen and recorded by the office, then what the saved file gives back.
    void quarterFiledReceiptedAndLocked()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        // The office keeps its files below the fixture's directory, so it is declared after the
        // fixture and destroyed before it.
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare() && office.start());
        const QString file = fixture.dir.filePath(QStringLiteral("Atelier 2018.quoneur"));
        QVERIFY(writeCase(file));
        const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
        // Each picture goes into the fixture's directory, and additionally into the directory
        // named by QUON_SCREENSHOT_DIR when that is set.
        auto shoot = [&](QWidget* w, const char* name) {
            w->grab().save(fixture.dir.filePath(QLatin1String(name)));
            if (!keep.isEmpty())
                w->grab().save(QDir(keep).filePath(QLatin1String(name)));
        };

        Interaction::ScriptGuard script;
        // "Neu" in the cash-basis mode opens the start assistant; the road closes it.
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        // The three values are Kz 81, 86 and 66: one for each tax rate and one for the input tax.
        script.expect(Kind::Message).title(QStringLiteral("Umsatzsteuer-Voranmeldung"))
            .text(QStringLiteral("Es wurden 3 Werte aus den Buchungen für 1. Quartal 2018 übernommen."))
            .answer(QStringLiteral("OK"));
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
        // "Ja" locks the bookings up to the end of the quarter. The refused booking and the lock
        // date checked further down depend on this answer, and the message confirming the lock is
        // expected next.
        script.expect(Kind::Message).title(QStringLiteral("Festschreiben der Buchungen erforderlich"))
            .text(QStringLiteral("bis einschließlich 31.03.2018 festgeschrieben werden?")).answer(QStringLiteral("Ja"));
        script.expect(Kind::Message).title(QStringLiteral("Festschreiben der Buchungen erforderlich"))
            .text(QStringLiteral("Daher sind jetzt alle Buchungen bis einschließlich 31.03.2018 festgeschrieben."))
            .answer(QStringLiteral("OK"));

        // The variables below are filled by the steps through references and compared after the
        // run, so they must outlive run.run().
        ProgramRun run;
        QStringList formRows, receiptTexts;
        QString receiptTitle, refused, naviTitle;
        int lockedAdd = 0, changed = 0, lockedId = 0;
        zDate lock;
        EurCase::open(run, file);
        run.then([&] {
               office.useInProgram(true);
           })
            .then([&] {
                // The page of the advance returns: one added, its period and
                // tax number entered.
                kxDlgPathDialog* page = kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(
                    QString::fromLatin1(UStVAAbgabe::NodePath));
                run.check(page != nullptr, QStringLiteral("Seite der Voranmeldungen"));
                kxFormView* view = page ? page->formView() : nullptr;
                if (!view)
                    return;
                // The return is added through the form view itself, without the page's button. The
                // fields are looked up only afterwards, among the rows of the new return.
                view->addInstance(0);
                const int zeitraum = rowOf(view, "va10_Zeitraum");
                run.check(zeitraum >= 0 && view->setFieldText(zeitraum, QStringLiteral("1. Quartal")), QStringLiteral("Zeitraum"));
                const int nummer = rowOf(view, "va10_Steuernummer");
                run.check(nummer >= 0 && view->setFieldText(nummer, QStringLiteral("21/815/08150")), QStringLiteral("Steuernummer"));
            })
            .then([&] {
                // The instance's page, as the navigation opens it.
                kxDlgPathDialog* page = kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(
                    QString::fromLatin1(UStVAAbgabe::NodePath) + QStringLiteral("{1}"));
                auto* button = page ? page->findChild<QPushButton*>(QStringLiteral("action_UStVA_Uebernahme")) : nullptr;
                run.check(button != nullptr, QStringLiteral("Knopf Übernahme"));
                if (button)
                    button->click();
            })
            .then([&] {
                kxDlgPathDialog* page = mainWindow()->findChild<kxDlgPathDialog*>();
                run.check(page != nullptr, QStringLiteral("Seite der Voranmeldung"));
                if (!page)
                    return;
                // Read before sending, so the rows show the values taken from the bookings and not
                // a state after the filing.
                formRows = page->formView()->rowTexts();
                // The navigation names the return by its period.
                if (auto* navi = qobject_cast<kxNaviView*>(mainWindow()->mainNaviView())) {
                    // The title contains the period, so the navigation is rebuilt before the node
                    // is looked up. A node that is missing leaves an empty title, which the
                    // comparison after the run reports.
                    navi->rebuild();
                    const kxNaviNode* node = navi->tree()->findByPath(QString::fromLatin1(UStVAAbgabe::NodePath) + QStringLiteral("{1}"));
                    naviTitle = node ? node->title : QString();
                }
                page->window()->resize(1000, 640);
                shoot(page->window(), "ustva-formular.png");
                auto* button = page->findChild<QPushButton*>(QStringLiteral("action_UStVA_Senden"));
                run.check(button != nullptr, QStringLiteral("Knopf Übermitteln"));
                if (button)
                    button->click();
            })
            .thenWhen([] { return !kxDokumentVorschau::openPreviews().isEmpty(); }, QStringLiteral("Sendebericht"),
                      [&] {
                          // With no preview left, value(0) gives null; the receipt's texts then
                          // stay empty and the comparisons below fail.
                          kxDokumentVorschau* preview = kxDokumentVorschau::openPreviews().value(0);
                          if (!preview)
                              return;
                          // Title and page texts are taken before the preview is closed at the end
                          // of this step.
                          receiptTitle = preview->windowTitle();
                          receiptTexts = preview->pageTexts();
                          preview->resize(1300, 800);
                          shoot(preview, "ustva-sendebericht.png");
                          preview->close();
                      })
            .then([&] {
                // The quarter is locked: a new booking in it is refused, a
                // change of a booking of it stored as reversal and new booking.
                KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
                run.check(book != nullptr, QStringLiteral("Kassenbuch"));
                if (!book)
                    return;
                // Read before the two attempts below, so the date is the one the filing itself has
                // set.
                lock = book->getFestgeschriebenBis();
                // A booking dated 10 March, inside the quarter just locked. All its fields are
                // otherwise ordinary, so the date alone is the reason for the refusal that is
                // expected.
                KontoBuchung b;
                b.datum = QDate(2018, 3, 10);
                b.konto = QStringLiteral("4930");
                b.gegenkonto = QStringLiteral("1200");
                b.betrag = EuroType::fromCents(-1000);
                b.text = QStringLiteral("Nachgereicht");
                lockedAdd = book->addBuchung(b);
                // The error text is fetched at once, before changeBuchung can replace it.
                refused = book->lastError();
                // This is a copy, so raising the amount from 1.190,00 to 1.200,00 € changes
                // nothing in the book until changeBuchung is called. The original's id is kept to
                // show that the change is stored under another one.
                KontoBuchung first = book->buchungen().value(0);
                lockedId = first.id;
                first.betrag = EuroType::fromCents(120000);
                changed = book->changeBuchung(first.id, first);
                // Saved last, so that the file contains the ticket, the lock and the reversal
                // which are read back after the run.
                run.check(mainWindow()->saveProjectByPath(file), QStringLiteral("gespeichert"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // The 1 is the number of the return, the rest the period typed into it.
        QCOMPARE(naviTitle, QStringLiteral("Voranmeldung 1: 1. Quartal"));
        // The form showed the quarter's lines from the bookings.
        const QString rows = formRows.join(QLatin1Char('\n'));
        QVERIFY2(rows.contains(QStringLiteral("va10_Kz81 = 1000,00")), qPrintable(rows));
        QVERIFY2(rows.contains(QStringLiteral("va10_Kz86 = 200,00")), qPrintable(rows));
        QVERIFY2(rows.contains(QStringLiteral("va10_Kz66 = 38,00")), qPrintable(rows));
        // What the tax office checked and kept: the quarter, the tax number
        // and the payment (190 € + 14 € - 38 €), signed by the certificate's holder.
        QFile proto(office.data(QStringLiteral("protokoll.jsonl")));
        // The log has one JSON object per line, and this test sends once, so the first line is
        // read.
        QVERIFY(proto.open(QIODevice::ReadOnly));
        const QJsonObject seen = QJsonDocument::fromJson(proto.readLine()).object();
        QCOMPARE(seen.value("datenart").toInt(), 2);
        // The first quarter is recorded as 41. The tests for a month show the plain number
        // instead, 3 for March.
        QCOMPARE(seen.value("zeitraum").toInt(), 41);
        QCOMPARE(seen.value("steuernummer").toString(), QStringLiteral("21/815/08150"));
        // Amounts are logged in cents: 166,00 € reads 16600.
        QCOMPARE(seen.value("kennzahlen").toObject().value("83").toDouble(), 16600.0);
        QCOMPARE(seen.value("unterzeichner").toString(), QStringLiteral("Erika Musterfrau"));
        // The ticket given by the office is the common thread of the checks that follow: it must
        // appear in the receipt, in the saved return and in the filing record.
        const QString ticket = seen.value("ticket").toString();
        // The receipt shown: the transmission report with ticket and payment.
        QCOMPARE(receiptTitle, QStringLiteral("ELSTER Sendebericht"));
        // simplified() turns line breaks and repeated blanks into single ones, so the layout of
        // the report's pages cannot split a searched text.
        const QString receipt = receiptTexts.join(QLatin1Char('\n')).simplified();
        QVERIFY2(receipt.contains(ticket) && receipt.contains(QStringLiteral("166,00")), qPrintable(receipt));
        // The quarter locked.
        QCOMPARE(lock.toQDate(), QDate(2018, 3, 31));
        // A refused booking gives -1 and no number, and the reason is then found in lastError().
        QCOMPARE(lockedAdd, -1);
        QVERIFY2(refused.contains(QStringLiteral("Der 10.03.2018 liegt im festgeschriebenen Zeitraum")), qPrintable(refused));
        // The change returns a valid number that differs from the original's, so the locked
        // booking was not overwritten.
        QVERIFY(changed > 0 && changed != lockedId);

        // Read back: the return with its ticket, the filing record with the
        // receipt, the lock date and the reversal in the cash book.
        CaseFile::LoadResult saved = CaseFile::readCase(file);
        QCOMPARE(int(saved.error), 0);
        // The filing records are kept in the file's properties, which are read from its header,
        // apart from the case data loaded above.
        const FilePropertiesDict properties = CaseFile::readHeader(file).fileProperties;
        // Hands the loaded case over to index 0; saved.steuer is moved from and must not be used
        // after this. The lookups below go through that index, so they see the data of the file
        // and not those the run worked with.
        kx_setSteuerPtr(ProjektIndex(0), std::move(saved.steuer));
        // The path names the first return; the doubled backslash is a single one in the string
        // itself.
        const DatenBase* va = GetSteuerPtr(ProjektIndex(0))->findDB(QStringLiteral("Va_[M]\\Va0010_{1}"));
        // QVERIFY leaves the test when the return or its ticket is missing, so the next line may
        // dereference both.
        QVERIFY(va && va->getVar(QStringLiteral("va10_Ticket")));
        QCOMPARE(va->getVar(QStringLiteral("va10_Ticket"))->toQString(), ticket);
        const kltAbgabeDaten record = AbgabeContainer(properties).getLastAbgabe(QList<int>{1, 8}, BESITZER_STPFL);
        QCOMPARE(record.getTicket(), ticket);
        QCOMPARE(record.getDatenart(), 2);
        // The record holds only the id of the report; the document itself has to be found in the
        // case's container under that id.
        QVERIFY(!DocumentContainer(ProjektIndex(0)).get(record.getDocumentContainerUUID(kltAbgabeDaten::DokElsterSendebericht)).isEmpty());
        KontoGlobal* book = GetKontoGlobal(ProjektIndex(0));
        QVERIFY(book);
        QCOMPARE(book->getFestgeschriebenBis().toQDate(), QDate(2018, 3, 31));
        // The four bookings written at the start plus two from the change, the reversal and the
        // new booking. The refused one is not among them.
        QCOMPARE(book->buchungen().size(), 6);
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
    }

    // In the mode of the advance returns (no cash book): a new case, the
    // amounts entered in the return's form, filed; the notice asks to lock
    // the bookings in the income-surplus accounting. Then the wage-tax
    // registration of the same month.
    void monthEnteredInTheVatMode()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare() && office.start());
        // Five questions in the order of the two filings: login, success and lock notice for the
        // advance return, then login and success for the wage-tax registration. Each filing asks
        // for the certificate anew, so the login is expected twice.
        Interaction::ScriptGuard script;
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
        // Without a cash book there is nothing to lock in this case, so a single notice comes here
        // in place of the question answered with "Ja" in the test above.
        script.expect(Kind::Message).title(QStringLiteral("Festschreiben der Buchungen erforderlich"))
            .text(QStringLiteral("Bitte schreiben Sie deshalb alle Buchungen im Programm-Modul"))
            .answer(QStringLiteral("OK"));
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("Lohnsteuer-Anmeldung für März 2019 ist eingegangen")).answer(QStringLiteral("OK"));
        ProgramRun run;
        bool vatMode = false;
        // The run starts with a new case instead of a file, so the start dialog for a cash-basis
        // case is not expected in the script.
        run.thenNewCaseOfMode(QStringLiteral("Umsatzsteuer-Voranmeldung"))
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr; }, QStringLiteral("neuer Fall"), [&] {
                // The mode is noted while the new case is open and checked after the run.
                vatMode = KLT::Project::isModiActive(0x20000) && !KLT::Project::isModiActive(0x200);
                office.useInProgram(true);
                kxDlgPathDialog* page = kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(
                    QString::fromLatin1(UStVAAbgabe::NodePath));
                kxFormView* view = page ? page->formView() : nullptr;
                run.check(view != nullptr, QStringLiteral("Seite der Voranmeldungen"));
                if (!view)
                    return;
                view->addInstance(0);
                // Texts are written as a user types them, with a decimal comma. They are UTF-8
                // literals because of the "ä" in "März" and are therefore converted with fromUtf8.
                const QList<QPair<const char*, const char*>> entries = {
                    {"va10_Zeitraum", "März"}, {"va10_Steuernummer", "21/815/08150"}, {"va10_Kz81", "5000"}, {"va10_Kz66", "120,50"}};
                for (const auto& e : entries) {
                    const int row = rowOf(view, e.first);
                    // A missing field or a refused text is noted under the field's name, so the
                    // failure message tells which entry did not take.
                    run.check(row >= 0 && view->setFieldText(row, QString::fromUtf8(e.second)), QLatin1String(e.first));
                }
                // The button is taken from the page the return was added on; the page of the
                // single return is not opened here.
                auto* button = page->findChild<QPushButton*>(QStringLiteral("action_UStVA_Senden"));
                run.check(button != nullptr, QStringLiteral("Knopf Übermitteln"));
                if (button)
                    button->click();
            })
            .thenWhen([] { return !kxDokumentVorschau::openPreviews().isEmpty(); }, QStringLiteral("Sendebericht"), [&] {
                // The first receipt has to be closed before the second filing. The next thenWhen
                // waits for any open preview and would otherwise be met at once by this old one.
                for (kxDokumentVorschau* p : kxDokumentVorschau::openPreviews())
                    p->close();
                // The employer's wage-tax registration of March, from its page.
                kxDlgPathDialog* page = kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(
                    QString::fromLatin1(UStVAAbgabe::LStANodePath));
                kxFormView* view = page ? page->formView() : nullptr;
                run.check(view != nullptr, QStringLiteral("Seite der Lohnsteuer-Anmeldungen"));
                if (!view)
                    return;
                // The registration is added and filled the same way as the advance return, but on
                // its own page and with its own send button.
                view->addInstance(0);
                const QList<QPair<const char*, const char*>> entries = {
                    {"lsta_Zeitraum", "März"}, {"lsta_Steuernummer", "21/815/08150"}, {"lsta_Kz86", "2"},
                    {"lsta_Kz42", "1234,56"},  {"lsta_Kz49", "67,90"},                {"lsta_Kz47", "98,76"}};
                for (const auto& e : entries) {
                    const int row = rowOf(view, e.first);
                    run.check(row >= 0 && view->setFieldText(row, QString::fromUtf8(e.second)), QLatin1String(e.first));
                }
                auto* button = page->findChild<QPushButton*>(QStringLiteral("action_LStA_Senden"));
                run.check(button != nullptr, QStringLiteral("Knopf Lohnsteuer-Anmeldung übermitteln"));
                if (button)
                    button->click();
            })
            .thenWhen([] { return !kxDokumentVorschau::openPreviews().isEmpty(); }, QStringLiteral("Sendebericht der Anmeldung"), [] {
                for (kxDokumentVorschau* p : kxDokumentVorschau::openPreviews())
                    p->close();
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(vatMode);
        // 19 % of 5.000 € less 120,50 € input tax.
        QFile proto(office.data(QStringLiteral("protokoll.jsonl")));
        QVERIFY(proto.open(QIODevice::ReadOnly));
        // Lines follow the order of sending: this one is the advance return, and the next
        // readLine() gives the wage-tax registration.
        const QJsonObject seen = QJsonDocument::fromJson(proto.readLine()).object();
        QCOMPARE(seen.value("zeitraum").toInt(), 3);
        // 950,00 - 120,50 = 829,50 €, logged in cents as 82950.
        QCOMPARE(seen.value("kennzahlen").toObject().value("83").toDouble(), 82950.0);
        // 1.234,56 € + 67,90 € + 98,76 €.
        const QJsonObject lsta = QJsonDocument::fromJson(proto.readLine()).object();
        QCOMPARE(lsta.value("datenart").toInt(), 7);
        // The sum is 1.401,22 €, logged as 140122. The 2 typed into lsta_Kz86 is not part of it.
        QCOMPARE(lsta.value("kennzahlen").toObject().value("83").toDouble(), 140122.0);
    }

    // Datei > "Elektronisch übermitteln" in the mode of the advance returns
    // sends the advance return of the page, not an income-tax return: the
    // check asks for no personal data, shows every line and the payment,
    // and the office keeps a VAT return with every line. Worked by hand:
    // 19 % of 4.710 € = 894,90 €, 7 % of 250 € = 17,50 €, 36: 50,00 €, 47:
    // 38,00 €, 69: 10,00 € (1.010,40 €); less 66: 692,40 €, 67: 38,00 €,
    // 64: -5,00 €, 39: 20,00 € (745,40 €): 265,00 €.
    void menuFilesTheAdvanceReturn()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare() && office.start());
        // Pictures of the wizard are kept only when this variable names a directory.
        const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
        QString checkText, wizardTitle;
        // The script has five questions, and the last step counts the ones already asked against
        // that number. The two have to be changed together.
        Interaction::ScriptGuard script;
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(&FilingSteps::elsterForTheTaxpayer);
        // The handler acts for the user: it reads the check, goes on to the certificate step,
        // enters the file and sends. It returns Rejected when the wizard is missing, does not
        // reach the certificate step or is still running at the end.
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::ElsterabgabeWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            frame->show();
            wizardTitle = frame->windowTitle();
            // The text is read while the check is still the current step, before the forward
            // button is clicked.
            if (auto* text = frame->findChild<QTextBrowser*>())
                checkText = text->toPlainText();
            frame->resize(900, 640);
            if (!keep.isEmpty())
                frame->grab().save(QDir(keep).filePath(QStringLiteral("ustva-menue-pruefung.png")));
            wizard->forwardButton()->click();
            if (wizard->currentStepId() != KLT::ElsterabgabeWizard::StepZertifikat)
                return int(QDialog::Rejected);
            // The certificate's path is put straight into the field, from the key directory of the
            // office started above, so no file chooser is opened.
            wizard->zertifikatSchritt()->pfad()->setText(QDir(office.pki()).filePath(QStringLiteral("user.pfx")));
            wizard->finishButton()->click();
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
        script.expect(Kind::Message).title(QStringLiteral("Festschreiben der Buchungen erforderlich")).answer(QStringLiteral("OK"));
        ProgramRun run;
        QString kz83, keptTicket;
        run.thenNewCaseOfMode(QStringLiteral("Umsatzsteuer-Voranmeldung"))
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr; }, QStringLiteral("neuer Fall"), [&] {
                office.useInProgram(true);
                kxDlgPathDialog* page = kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(
                    QString::fromLatin1(UStVAAbgabe::NodePath));
                kxFormView* view = page ? page->formView() : nullptr;
                run.check(view != nullptr, QStringLiteral("Seite der Voranmeldungen"));
                if (!view)
                    return;
                view->addInstance(0);
                // Kz 35 and 46 are typed along with their tax in Kz 36 and 47. They are sent to
                // the office like the other lines, but only 36 and 47 enter the payment. The -5 in
                // Kz 64 is subtracted with its sign and so raises the payment by 5,00.
                const QList<QPair<const char*, const char*>> entries = {
                    {"va10_Zeitraum", "1. Quartal"}, {"va10_Steuernummer", "21/815/08150"},
                    {"va10_Kz81", "4710"}, {"va10_Kz86", "250"}, {"va10_Kz35", "1000"}, {"va10_Kz36", "50"},
                    {"va10_Kz46", "200"}, {"va10_Kz47", "38"}, {"va10_Kz69", "10"}, {"va10_Kz66", "692,40"},
                    {"va10_Kz67", "38"}, {"va10_Kz64", "-5"}, {"va10_Kz39", "20"}};
                for (const auto& e : entries) {
                    const int row = rowOf(view, e.first);
                    run.check(row >= 0 && view->setFieldText(row, QString::fromUtf8(e.second)), QLatin1String(e.first));
                }
            })
            .then([&] {
                // The instance's page shows the payment its lines give.
                kxDlgPathDialog* page = kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(
                    QString::fromLatin1(UStVAAbgabe::NodePath) + QStringLiteral("{1}"));
                // The label is looked up on the page of the single return, opened here by its
                // path. Without page or label the text stays empty and the comparison after the
                // run fails.
                auto* label = page ? page->findChild<QLabel*>(QStringLiteral("ustvaKz83")) : nullptr;
                kz83 = label ? label->text() : QString();
                auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_3066"));
                // QAction::trigger() does nothing on a disabled action, so its state is checked
                // first; otherwise the run would only wait without telling why.
                run.check(action && action->isEnabled(), QStringLiteral("Datei > Elektronisch übermitteln"));
                if (action)
                    action->trigger();
            })
            .then([&] {
                if (script.asked().size() < 5) { // the receipt not shown yet
                    // Takes the step counter back by one, so that this same step is played again.
                    // It repeats until all five questions have been asked, and only then is the
                    // ticket read.
                    --run.played;
                    return;
                }
                // The return keeps its ticket.
                const DatenBase* va = GetSteuerPtr(ProjektIndex::activeIndex())->findDB(QStringLiteral("Va_[M]\\Va0010_{1}"));
                const Variable* t = va ? va->getVar(QStringLiteral("va10_Ticket")) : nullptr;
                // A return without a ticket leaves the text empty, and the comparison with the
                // office's ticket at the end then fails.
                keptTicket = t ? t->toQString() : QString();
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(kz83, QStringLiteral("Verbleibende Umsatzsteuer-Vorauszahlung (Kz. 83): 265,00 €"));
        // Period and year in the title show that the wizard was opened for this return; the year
        // is that of the new case.
        QCOMPARE(wizardTitle, QStringLiteral("Umsatzsteuer-Voranmeldung 1. Quartal 2019 per ELSTER übermitteln"));
        // Shown before sending: the lines and the payment, no personal data asked.
        QVERIFY2(checkText.contains(QStringLiteral("keine Fehler")) && checkText.contains(QStringLiteral("4.710,00"))
                     && checkText.contains(QStringLiteral("265,00")) && !checkText.contains(QStringLiteral("Identifikationsnummer")),
                 qPrintable(checkText));
        QFile proto(office.data(QStringLiteral("protokoll.jsonl")));
        QVERIFY(proto.open(QIODevice::ReadOnly));
        const QJsonObject seen = QJsonDocument::fromJson(proto.readLine()).object();
        // After one line the log must be at its end, so the menu sent exactly one transmission.
        QVERIFY(proto.atEnd());
        QCOMPARE(seen.value("datenart").toInt(), 2);
        QCOMPARE(seen.value("zeitraum").toInt(), 41);
        QCOMPARE(seen.value("steuernummer").toString(), QStringLiteral("21/815/08150"));
        const QJsonObject k = seen.value("kennzahlen").toObject();
        // Every line typed into the form and the payment, in cents: 692,40 € is 69240, and the
        // negative line keeps its sign as -500.
        const QList<QPair<const char*, double>> expected = {
            {"81", 471000}, {"86", 25000}, {"35", 100000}, {"36", 5000}, {"46", 20000}, {"47", 3800}, {"69", 1000},
            {"66", 69240},  {"67", 3800},  {"64", -500},   {"39", 2000}, {"83", 26500}};
        // A line missing from the log would read as 0, which is expected for none of them, so it
        // fails here as well.
        for (const auto& e : expected)
            QCOMPARE(k.value(QLatin1String(e.first)).toDouble(), e.second);
        // No income-tax assessment was made for it.
        QVERIFY(QDir(office.spool() + QStringLiteral("/bescheide")).entryList(QDir::Files).isEmpty());
        // The return in the case carries the same ticket the office gave out for this
        // transmission.
        QCOMPARE(keptTicket, seen.value("ticket").toString());
    }
};

// The moc output is included below because the class with Q_OBJECT stands in this source file and
// not in a header.
QUON_TEST(TestUStVARoad)
#include "tst_ustvaroad.moc"
