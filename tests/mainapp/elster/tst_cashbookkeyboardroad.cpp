// A trader types bookings into the cash book by keyboard, from the
// program's own start-up: in the start center "Einnahmen-Überschuss-Rechnung"
// and "Neu", the books of 2018 set up (quarterly returns); Buchungshilfen >
// "Kassenbuch öffnen"; in the entry the date typed as a German user types
// it ("5.3.", "14.02.18", "2.4.2018"), Tab to the kind, amount, account
// and text, Enter books. A day that does not exist ("31.02.2018") and a day
// of another year ("05.03.2017") are refused with a message, and nothing is
// booked. The stored bookings carry the typed days, and the advance return
// of the first quarter takes from them (worked by hand in docs/taxcalc.md):
// Kz. 81 100 € (119,00 € received on 5 March), Kz. 66 3,50 € (53,50 € for
// goods at 7 % on 14 February), the April sale of 238,00 € outside the
// quarter, Kz. 83 15,50 €.
#include <mainapp/cashbook/cashbookdate.h>
#include <mainapp/cashbook/cashbookview.h>
#include <mainapp/filing/ustvaabgabe.h>
#include <mainapp/modes/eurstartassi.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/core/datenbase.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/kltflyout.h>
#include <platform/widgets/kltpopupflyout.h>
#include <tests/mainapp/eurroad.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// One booking as the user types it: the date field clicked, its text
// replaced, then Tab from field to field.
struct Typed {
    const char* datum;
    bool einnahme;       // the kind: End for "Einnahme", Home for "Ausgabe"
    const char* betrag;
    const char* konto;   // the account's number, typed into its list
    const char* text;
};

// Keys to the widget that has the dialog's focus.
void keys(QWidget* dialog, const QString& text)
{
    QTest::keyClicks(dialog->focusWidget(), text);
}
void key(QWidget* dialog, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(dialog->focusWidget(), k, m);
}

void typeBooking(CashBookView* view, const Typed& t)
{
    CashBookDateEdit* datum = view->datumEdit();
    QTest::mouseClick(datum, Qt::LeftButton, Qt::NoModifier, QPoint(8, datum->height() / 2));
    datum->setFocus(Qt::MouseFocusReason);
    key(view, Qt::Key_A, Qt::ControlModifier);
    keys(view, QString::fromUtf8(t.datum));
    key(view, Qt::Key_Tab);                     // the kind
    key(view, t.einnahme ? Qt::Key_End : Qt::Key_Home);
    key(view, Qt::Key_Tab);                     // the amount
    keys(view, QString::fromUtf8(t.betrag));
    key(view, Qt::Key_Tab);                     // the receipt
    key(view, Qt::Key_Tab);                     // the account, its number typed over the one shown
    key(view, Qt::Key_A, Qt::ControlModifier);
    keys(view, QString::fromUtf8(t.konto));
    key(view, Qt::Key_Tab);                     // the money account stays the bank
    key(view, Qt::Key_Tab);                     // VAT as the account
    key(view, Qt::Key_Tab);                     // the text
    keys(view, QString::fromUtf8(t.text));
    key(view, Qt::Key_Return);                  // "Buchen"
}

} // namespace

class TestCashBookKeyboardRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    // The forms a German user types, read for books of 2018.
    void typedForms_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("day");
        QTest::newRow("TT.MM.JJJJ") << "05.03.2018" << QDate(2018, 3, 5);
        QTest::newRow("T.M.JJJJ") << "5.3.2018" << QDate(2018, 3, 5);
        QTest::newRow("TT.MM.JJ") << "05.03.18" << QDate(2018, 3, 5);
        QTest::newRow("T.M. ohne Jahr") << "5.3." << QDate(2018, 3, 5);
        QTest::newRow("T.M ohne Punkt") << "5.3" << QDate(2018, 3, 5);
        QTest::newRow("TTMM") << "0503" << QDate(2018, 3, 5);
        QTest::newRow("TTMMJJ") << "050318" << QDate(2018, 3, 5);
        QTest::newRow("TTMMJJJJ") << "05032018" << QDate(2018, 3, 5);
        QTest::newRow("Leerzeichen") << " 31.12.2018 " << QDate(2018, 12, 31);
        QTest::newRow("29.02. im Gemeinjahr") << "29.02.2018" << QDate();
        QTest::newRow("Monat 13") << "01.13.2018" << QDate();
        QTest::newRow("Tag 0") << "0.3.2018" << QDate();
        QTest::newRow("Text") << "morgen" << QDate();
        QTest::newRow("dreistelliges Jahr") << "5.3.201" << QDate();
        QTest::newRow("leer") << "" << QDate();
    }
    void typedForms()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, day);
        QCOMPARE(CashBookDateEdit::parse(typed, 2018), day);
        CashBookDateEdit field(2018);
        field.setText(typed);
        QCOMPARE(field.date(), day);
        // Only a day of the books' year is taken; the others are told.
        QCOMPARE(field.problem().isEmpty(), day.isValid());
    }

    void typedDatesReachTheBookingsAndTheReturn()
    {
        QuonFixture fixture;
        const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
        QStringList unexpected;
        Interaction::ScriptGuard script([&unexpected](const QString& m) { unexpected << m; });
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).onDialog(
            [](QDialog* d) { return EurRoad::fillWizard(d, true); });
        script.expect(Kind::Selection).title(QStringLiteral("Jetzt speichern?")).answer(QStringLiteral("Weiter (später speichern)"));
        QStringList focusPath, fieldTexts;
        int rowsAfterRefusals = -1;
        script.expect(Kind::Dialog).title(QStringLiteral("Kassenbuch")).onDialog([&](QDialog* d) {
            auto* view = qobject_cast<CashBookView*>(d);
            if (!view)
                return int(QDialog::Rejected);
            view->show();
            QApplication::setActiveWindow(view);
            if (!QTest::qWaitForWindowActive(view))
                return int(QDialog::Rejected);
            typeBooking(view, {"5.3.", true, "119,00", "8400", "Verkauf Stadtrad"});
            focusPath << view->focusWidget()->objectName();
            typeBooking(view, {"14.02.18", false, "53,50", "3300", "Wareneinkauf Radkarten"});
            typeBooking(view, {"2.4.2018", true, "238,00", "8400", "Verkauf Kinderrad"});
            // Refused: a day that does not exist and one of another year.
            typeBooking(view, {"31.02.2018", true, "50,00", "8400", "Verkauf Klingel"});
            fieldTexts << view->datumEdit()->text() << view->betragEdit()->text();
            typeBooking(view, {"05.03.2017", true, "60,00", "8400", "Verkauf Pumpe"});
            rowsAfterRefusals = view->table()->rowCount();
            if (!keep.isEmpty())
                view->grab().save(QDir(keep).filePath(QStringLiteral("kassenbuch-tastatur.png")));
            // The calendar beside the field: a day chosen with the keys and Enter.
            view->datumEdit()->showCalendar();
            QCalendarWidget* calendar = view->datumEdit()->calendar();
            if (!calendar || !calendar->isVisible())
                return int(QDialog::Rejected);
            calendar->setSelectedDate(QDate(2018, 3, 27));
            auto* days = calendar->findChild<QTableView*>();
            if (!keep.isEmpty())
                calendar->grab().save(QDir(keep).filePath(QStringLiteral("kassenbuch-kalender.png")));
            QTest::keyClick(days, Qt::Key_Right);
            QTest::keyClick(days, Qt::Key_Return);
            fieldTexts << view->datumEdit()->text() << QString::number(calendar->isVisible());
            return int(QDialog::Accepted);
        });
        script.expect(Kind::Message).title(QStringLiteral("Kassenbuch")).text(QStringLiteral("„31.02.2018“ ist kein gültiges Datum"))
            .answer(QStringLiteral("OK"));
        script.expect(Kind::Message).title(QStringLiteral("Kassenbuch"))
            .text(QStringLiteral("Der 05.03.2017 liegt nicht im Jahr 2018 dieses Kassenbuchs")).answer(QStringLiteral("OK"));
        script.expect(Kind::Message).title(QStringLiteral("Umsatzsteuer-Voranmeldung"))
            .text(QStringLiteral("Es wurden 2 Werte aus den Buchungen für 1. Quartal 2018 übernommen.")).answer(QStringLiteral("OK"));

        ProgramRun run;
        QList<QDate> days;
        QStringList formRows;
        QString kz83;
        run.thenNewCaseOfMode(QStringLiteral("Einnahmen"))
            .thenWhen([&] { return script.asked().size() >= 2 && KLT::Project::isModiActive(0x200); },
                      QStringLiteral("Startassistent beendet"), [&] {
                          run.check(EurRoad::triggerFlyoutEntry("showBuchungshilfenDialog", QStringLiteral("Kassenbuch öffnen")),
                                    QStringLiteral("Buchungshilfen > Kassenbuch öffnen"));
                      })
            // The cash book's window runs after the flyout's entry: its three
            // bookings are in the books once it is closed.
            .thenWhen([] {
                          KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
                          return book && book->buchungen().size() >= 3;
                      },
                      QStringLiteral("Buchungen im Kassenbuch"), [&] {
                for (const KontoBuchung& b : GetKontoGlobal(ProjektIndex::activeIndex())->buchungen())
                    days << b.datum;
                EurRoad::addReturn(run, QStringLiteral("1. Quartal"));
            })
            .then([&] { EurRoad::pressTakeover(run); })
            .then([&] { EurRoad::readReturn(formRows, kz83); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n') + QLatin1Char('\n') + unexpected.join('\n')));
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
        QVERIFY(script.verify());

        // Enter booked from the text field, and the entry waits at the date for the next booking.
        QCOMPARE(focusPath, QStringList{QStringLiteral("buchungDatum")});
        // A refused booking keeps what was typed, for the user to mend.
        QCOMPARE(fieldTexts, (QStringList{QStringLiteral("31.02.2018"), QStringLiteral("50,00"),
                                          // the calendar's day, and the calendar closed
                                          QStringLiteral("28.03.2018"), QStringLiteral("0")}));
        QCOMPARE(rowsAfterRefusals, 3);
        // The stored bookings carry the typed days.
        std::sort(days.begin(), days.end());
        QCOMPARE(days, (QList<QDate>{QDate(2018, 2, 14), QDate(2018, 3, 5), QDate(2018, 4, 2)}));
        const QString rows = formRows.join('\n');
        for (const char* line : {"va10_Kz81 = 100,00", "va10_Kz66 = 3,50"})
            QVERIFY2(rows.contains(QLatin1String(line)), qPrintable(rows));
        QVERIFY2(!rows.contains(QLatin1String("va10_Kz86 = ")) || rows.contains(QLatin1String("va10_Kz86 = \n")),
                 qPrintable(rows));
        QCOMPARE(kz83, QStringLiteral("Verbleibende Umsatzsteuer-Vorauszahlung (Kz. 83): 15,50 €"));
    }
};

QUON_TEST(TestCashBookKeyboardRoad)
#include "tst_cashbookkeyboardroad.moc"
