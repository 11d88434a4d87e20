// The imported turnovers wait in the review list: each with the account and
// VAT key suggested (private withdrawals and deposits on the private
// accounts without VAT, purchases of goods on the goods accounts, the van's
// insurance on the vehicle insurance), the key following the account the
// user chooses, nothing booked until the user books one, several or all.
#include <mainapp/cashbook/cashbookreview.h>
#include <mainapp/cashbook/cashbookview.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

namespace {

KontoGlobal* bookWith(const QList<STBStruct>& rows)
{
    kx_neuesProjekt(ProjektIndex::activeIndex());
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    book->setSteuerjahr(2019);
    book->setKontenplanName(QStringLiteral("SKR03"));
    QList<STBStruct> copy = rows;
    book->updateUmsatz(1, &copy);
    return book;
}

STBStruct turnover(int day, qint64 cents, const QString& who, const QString& purpose)
{
    STBStruct t;
    t.datum = QDate(2019, 2, day);
    t.betrag = EuroType::fromCents(cents);
    t.gegenpartei = who;
    t.verwendungszweck = purpose;
    return t;
}

} // namespace

class TestCashBookReview : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The suggestion from the turnover alone, without the engine.
        KontoGlobal::setKategorieVorschlag(nullptr);
        CashBookReview::setCategorizer(nullptr);
    }

    void suggestions_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("konto");
        QTest::addColumn<int>("steuer");
        QTest::newRow("private withdrawal") << qint64(-50000) << "Inhaber" << "Privatentnahme Februar" << "1800" << 0;
        QTest::newRow("private deposit") << qint64(20000) << "Inhaber" << "Privateinlage" << "1890" << 0;
        QTest::newRow("goods at 19 %") << qint64(-142800) << "Velo Großhandel GmbH" << "Rechnung 4711 Wareneinkauf" << "3400" << 3;
        QTest::newRow("goods at 7 %") << qint64(-12840) << "Verlag Nord" << "Wareneinkauf Radkarten 7 %" << "3300" << 4;
        QTest::newRow("van insurance") << qint64(-31700) << "Allianz" << "Kfz-Versicherung Transporter" << "4520" << 0;
        QTest::newRow("sale") << qint64(59500) << "Kunde Meier" << "Rechnung 2019-12" << "8400" << 1;
        QTest::newRow("other expense") << qint64(-7140) << "Papierhaus" << "Druckerpapier" << "4900" << 3;
        // Books, journals and newspapers: their account at 7 % input VAT.
        QTest::newRow("book") << qint64(-1250) << "Buchhandlung Meier" << "Fachbuch Steuerrecht" << "4940" << 4;
        QTest::newRow("journal") << qint64(-8560) << "Verlag Technik" << "Abo Zeitschrift Fahrradmarkt 2019" << "4940" << 4;
        QTest::newRow("newspaper") << qint64(-3210) << "Nordkurier" << "Tageszeitung Januar" << "4940" << 4;
        QTest::newRow("bookkeeping is no book") << qint64(-11900) << "Büro Schmidt" << "Buchhaltung Januar" << "4900" << 3;
    }
    void suggestions()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, who);
        QFETCH(QString, purpose);
        QFETCH(QString, konto);
        QFETCH(int, steuer);
        QuonFixture fixture;
        KontoGlobal* book = bookWith({turnover(1, cents, who, purpose)});
        CashBookReview review(book);
        QCOMPARE(review.waiting(), 1);
        QCOMPARE(review.kontoBox(0)->currentData().toString(), konto);
        QCOMPARE(review.steuerBox(0)->currentData().toInt(), steuer);
        // Nothing is booked by showing the list.
        QVERIFY(book->buchungen().isEmpty());
        QCOMPARE(review.alleVerbuchen(), 1);
        QCOMPARE(book->countOffeneUmsaetze(), 0);
        const KontoBuchung b = book->buchungen().value(0);
        QCOMPARE(b.konto, konto);
        QCOMPARE(b.betrag.cents(), cents);
        QCOMPARE(b.gegenkonto, book->bankKonto());
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
    }

    // The wheel over the rows scrolls the list; a drop-down changes by the
    // wheel only after the user clicked it.
    void wheelChangesNoBoxWithoutFocus()
    {
        QuonFixture fixture;
        QList<STBStruct> rows;
        for (int i = 1; i <= 28; ++i)
            rows << turnover(i, -1000 - i, "Papierhaus", "Druckerpapier");
        KontoGlobal* book = bookWith(rows);
        CashBookReview review(book);
        review.resize(900, 300);
        review.show();
        QVERIFY(QTest::qWaitForWindowExposed(&review));
        const auto wheel = [](QWidget* w) {
            const QPoint at = w->rect().center();
            QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &e);
        };
        QComboBox* konto = review.kontoBox(0);
        QComboBox* steuer = review.steuerBox(0);
        QVERIFY(konto && steuer);
        const int kontoBefore = konto->currentIndex();
        const int steuerBefore = steuer->currentIndex();
        QCOMPARE(review.table()->verticalScrollBar()->value(), 0);
        wheel(konto);
        wheel(steuer);
        QCOMPARE(konto->currentIndex(), kontoBefore);
        QCOMPARE(steuer->currentIndex(), steuerBefore);
        QVERIFY(!konto->hasFocus() && !steuer->hasFocus());
        // The list scrolled instead.
        QTRY_VERIFY_WITH_TIMEOUT(review.table()->verticalScrollBar()->value() > 0, 10000);
        // Clicked, the box takes the wheel.
        review.table()->verticalScrollBar()->setValue(0);
        steuer->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(steuer->hasFocus(), 10000);
        wheel(steuer);
        QVERIFY(steuer->currentIndex() != steuerBefore);
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
    }

    // The user corrects a row (account, key follows; text), books the
    // marked rows first and the rest after; the withdrawal takes no input
    // tax and no profit.
    void bookedOnTheUsersWord()
    {
        QuonFixture fixture;
        KontoGlobal* book = bookWith({turnover(1, -50000, "Inhaber", "Bargeld privat"),
                                      turnover(2, -10700, "Buchhandlung", "Fachbuch Fahrradtechnik"),
                                      turnover(3, 119000, "Kunde Schulz", "Rechnung 2019-13")});
        CashBookReview review(book);
        QCOMPARE(review.waiting(), 3);
        QCOMPARE(review.kontoBox(0)->currentData().toString(), QStringLiteral("1800"));
        // The book at 7 %: the user chooses the goods account at 7 %, the key follows.
        QComboBox* konto = review.kontoBox(1);
        konto->setCurrentIndex(konto->findData(QStringLiteral("3300")));
        QCOMPARE(review.steuerBox(1)->currentData().toInt(), 4);
        review.textEdit(1)->setText(QStringLiteral("Radkarten zum Verkauf"));
        // The first two marked and booked; the sale still waits.
        review.table()->clearSelection();
        review.table()->selectRow(0);
        review.table()->selectionModel()->select(review.table()->model()->index(1, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(review.markierteVerbuchen(), 2);
        QCOMPARE(review.waiting(), 1);
        QCOMPARE(book->countOffeneUmsaetze(), 1);
        QCOMPARE(review.alleVerbuchen(), 1);
        QCOMPARE(review.booked(), 3);
        QCOMPARE(book->countOffeneUmsaetze(), 0);
        const QList<KontoBuchung> all = book->buchungen();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all.at(1).konto, QStringLiteral("3300"));
        QCOMPARE(all.at(1).text, QStringLiteral("Radkarten zum Verkauf"));
        // Input tax of the first quarter: only the 7 % of 107,00 € (7,00 €);
        // the withdrawal none. Sales base 1.000 €.
        const QMap<int, EuroType> ust = book->ustSummen(QDate(2019, 1, 1), QDate(2019, 3, 31));
        QCOMPARE(ust.value(66).cents(), qint64(700));
        QCOMPARE(ust.value(81).cents(), qint64(100000));
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
    }

    // A booking of the cash book changed in place: amount, account, VAT
    // key, text and date.
    void bookingEditedInPlace()
    {
        QuonFixture fixture;
        KontoGlobal* book = bookWith({});
        KontoBuchung b;
        b.datum = QDate(2019, 1, 10);
        b.betrag = EuroType::fromCents(-11900);
        b.konto = QStringLiteral("4900");
        b.gegenkonto = QStringLiteral("1000");
        b.text = QStringLiteral("Werkzeug");
        QVERIFY(book->addBuchung(b) > 0);
        CashBookView view(book);
        QCOMPARE(view.table()->rowCount(), 1);
        view.table()->selectRow(0);
        QVERIFY(view.bearbeiten());
        QCOMPARE(view.betragEdit()->text(), QStringLiteral("119,00"));
        view.betragEdit()->setText(QStringLiteral("107,00"));
        view.kontoBox()->setCurrentIndex(view.kontoBox()->findData(QStringLiteral("3300")));
        view.steuerBox()->setCurrentIndex(view.steuerBox()->findData(4));
        view.textEdit()->setText(QStringLiteral("Radkarten"));
        view.datumEdit()->setDate(QDate(2019, 2, 15));
        KltServices::Interaction::ScriptGuard script;
        QVERIFY(view.buchen());
        QVERIFY(script.verify());
        QCOMPARE(view.editedId(), 0);
        const QList<KontoBuchung> all = book->buchungen();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.at(0).datum, QDate(2019, 2, 15));
        QCOMPARE(all.at(0).betrag.cents(), qint64(-10700));
        QCOMPARE(all.at(0).konto, QStringLiteral("3300"));
        QCOMPARE(all.at(0).steuerschluessel, 4);
        QCOMPARE(all.at(0).text, QStringLiteral("Radkarten"));
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
    }
};

QUON_TEST(TestCashBookReview)
#include "tst_cashbookreview.moc"
