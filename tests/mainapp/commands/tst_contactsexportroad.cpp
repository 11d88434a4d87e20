// A user's road from the program's start-up: a cash-basis case whose
// invoice book holds three invoices of two customers (one written twice
// with other letter case and blanks), opened from the start center; Datei >
// "Kunden als Kontakte exportieren (vCard)" writes one card per customer,
// read back from the file the user chose. Bearbeiten > "Offene Rechnungen"
// offers the unpaid invoices and shows the one picked.
#include <platform/core/datenbase.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/eurcase.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QMenu>
#include <QMenuBar>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Writes a 2018 cash-basis case with one booking and three invoice entries. The lambda given to
// EurCase::write fills the invoice book. It sets number, customer, date and amount but no payment,
// and the test counts on all three being offered as unpaid.
bool writeCase(const QString& path)
{
    return EurCase::write(path, 2018, {{QDate(2018, 1, 15), "8400", 119000, "Rechnung 2018-001"}},
                          [](Steuer* steuer, KontoGlobal*) {
                              // The number n goes into both the key of the entry and the invoice
                              // number, so n = 2 gives the key Rebu0001_{2} and the number 2018-2.
                              // Amounts are passed in cents: 35700 appears later as 357,00 €.
                              auto rechnung = [steuer](int n, const QString& kunde, qint64 cents, const QDate& day) {
                                  DatenBase* r = steuer->GetDB(QStringLiteral("Kont_[M]\\Rebu0001_{%1}").arg(n), true);
                                  r->getVar(QStringLiteral("re_Nummer"), QString(), true)->setValue(DatenTyp(QStringLiteral("2018-%1").arg(n)));
                                  r->getVar(QStringLiteral("re_Kunde"), QString(), true)->setValue(DatenTyp(kunde));
                                  r->getVar(QStringLiteral("re_Datum"), QString(), true)->setValue(DatenTyp(day));
                                  r->getVar(QStringLiteral("re_Betrag"), QString(), true)->setValue(DatenTyp(EuroType::fromCents(cents)));
                              };
                              rechnung(1, QStringLiteral("Galerie Nord"), 59500, QDate(2018, 4, 1));
                              rechnung(2, QStringLiteral("Müller & Söhne, Bonn"), 35700, QDate(2018, 5, 2));
                              // The same customer as in the first entry, in lower case and with a
                              // blank at each end. Without this entry the test could not tell one
                              // card per customer from one card per invoice.
                              rechnung(3, QStringLiteral(" galerie nord "), 11900, QDate(2018, 6, 3));
                              return true;
                          });
}

} // namespace

class TestContactsExportRoad : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before the test function, so a skip raised here keeps the test body from
    // running at all.
    void init() { QuonTest::skipWithoutSourceTree(); }

    void customersAsContactsFromTheMenu()
    {
        // Declared first and therefore destroyed last: the case and the vCard file both lie in the
        // fixture's directory, which the run and the checks after it still need.
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("Atelier 2018.quoneur"));
        const QString vcf = fixture.dir.filePath(QStringLiteral("Kunden.vcf"));
        QVERIFY(writeCase(file));
        const QDir shots = screenshotDir(fixture.dir.path());
        Interaction::ScriptGuard script;
        // The expected questions are set up before run.run(), because the answers must be ready
        // when the program asks. The dialog for a new case is cancelled, as the test works with
        // the case written above.
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        script.expect(Kind::FileSave).title(QStringLiteral("Kunden für das Adressprogramm speichern")).answerValue(vcf);
        // Three invoices but two customers: the number in the message already shows whether the
        // two spellings were merged.
        script.expect(Kind::Message).text(QStringLiteral("2 Kunden wurden in die Datei")).answer(QStringLiteral("OK"));
        // Three unpaid invoices; the second is picked and shown.
        script.expect(Kind::Selection).title(QStringLiteral("Offene Rechnungen")).answerIndex(1);
        // Index 1 counts from zero and so means the second invoice, whose 35700 cents must appear
        // here as 357,00 €.
        script.expect(Kind::Message).title(QStringLiteral("Rechnung")).text(QStringLiteral("357,00 €")).answer(QStringLiteral("OK"));
        ProgramRun run;
        EurCase::open(run, file);
        // The steps capture the locals by reference, so file, vcf, shots and run must stay alive
        // until run.run() has returned.
        run.then([&] {
               // Datei as the user opens it, at both window sizes.
               QMenu* datei = mainWindow()->findChild<QMenu*>(QStringLiteral("menuDatei"));
               run.check(datei != nullptr, QStringLiteral("Menü Datei"));
               for (const QSize& size : {QSize(1280, 800), QSize(1024, 768)}) {
                   mainWindow()->resize(size);
                   if (datei) {
                       // The menu is not popped up here, so it is brought to its proper size
                       // before it is drawn into the picture.
                       datei->adjustSize();
                       datei->grab().save(shots.filePath(QStringLiteral("datei-kontakte-%1x%2.png").arg(size.width()).arg(size.height())));
                   }
               }
               // The action's name speaks of Outlook, but what the script expects from it is a
               // file dialog and then the message with the number of customers.
               triggerAction(run, "menu_syncReb001ContactsWithOutlook");
           })
            .then([&] {
                QMenu* bearbeiten = mainWindow()->findChild<QMenu*>(QStringLiteral("menuBearbeiten"));
                // The menu is not opened by mouse, so its signal is sent by hand. Whatever adjusts
                // the entries on aboutToShow has then run before the visibility of the action is
                // checked below.
                if (bearbeiten)
                    emit bearbeiten->aboutToShow();
                QAction* offene = mainWindow()->findChild<QAction*>(QStringLiteral("menu_showRechnungDetails"));
                run.check(offene && offene->isVisible(), QStringLiteral("Bearbeiten > Offene Rechnungen"));
                triggerAction(run, "menu_showRechnungDetails");
            })
            .then([] {});
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        const QList<Interaction::Question> asked = script.asked();
        // Guards the two accesses below: at(size - 2) and last() need at least two recorded
        // questions.
        QVERIFY(asked.size() >= 2);
        // The last two questions are the selection and the message with the picked invoice, so the
        // selection is the last but one. Its choices are recorded as buttons, one for each unpaid
        // invoice.
        const QStringList choices = asked.at(asked.size() - 2).buttons;
        QCOMPARE(choices.size(), 3);
        // Checks the format of a choice with the second invoice: QDate(2018, 5, 2) becomes
        // 02.05.2018, and the amount stands at the end with a decimal comma.
        QVERIFY2(choices.at(1).startsWith(QStringLiteral("2018-2 vom 02.05.2018, Müller")) && choices.at(1).endsWith(QStringLiteral("357,00 €")),
                 qPrintable(choices.join(QLatin1Char('|'))));
        const QString shown = asked.last().text;
        QVERIFY2(shown.contains(QStringLiteral("2018-2")) && shown.contains(QStringLiteral("Söhne")) && shown.contains(QStringLiteral("noch offen")),
                 qPrintable(shown));
        QFile in(vcf);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // Read as raw bytes and without text mode, so that the line ends stay as written. The
        // searches below include \r\n, and a file with bare \n would give a count of 0.
        const QByteArray cards = in.readAll();
        // Two customers: "Galerie Nord" twice (written differently), one card each.
        QCOMPARE(cards.count("BEGIN:VCARD\r\n"), 2);
        QCOMPARE(cards.count("END:VCARD\r\n"), 2);
        // The merged customer bears the spelling of the first invoice, not the lower-case one with
        // blanks from the third.
        QVERIFY2(cards.contains("FN:Galerie Nord\r\n"), cards.constData());
        // The 2 counts invoices 1 and 3, which shows that the merged entry was added to the
        // customer and not just dropped. The doubled backslash in the source is a single one in
        // the file, escaping the comma.
        QVERIFY2(cards.contains("NOTE:Kunde aus dem Rechnungsbuch\\, 2 Rechnung(en)\r\n"), cards.constData());
        // The comma of the name is escaped as vCard 3.0 asks.
        QVERIFY2(QString::fromUtf8(cards).contains(QStringLiteral("FN:Müller & Söhne\\, Bonn\r\n")), cards.constData());
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included below it;
// otherwise its meta-object code is missing.
QUON_TEST(TestContactsExportRoad)
#include "tst_contactsexportroad.moc"
