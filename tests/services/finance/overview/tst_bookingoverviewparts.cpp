// The booking list of the overview and its accordion parts: what a part
// shows for a booking or receipt, its context menu, the amount copied, and
// the list's rebuilds, empty texts, kept part states and data-path menus.
#include "overviewfixture.h"

#include <platform/gui/dokalopreviewbutton.h>
#include <platform/gui/kxnaviview.h>
#include <platform/widgets/accordionpart.h>
#include <platform/widgets/button.h>
#include <platform/widgets/label.h>
#include <services/finance/overview/bookingoverviewaccordion.h>
#include <services/finance/overview/bookingoverviewlistview.h>
#include <tests/support/testmain.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimerEvent>

using namespace KLT;
using namespace OverviewFixture;

namespace {

// Categories for every case below: two groups, the special ones, and ids
// whose group icon is missing.
QVector<BookingTaxCategory> wideTree()
{
    QVector<BookingTaxCategory> tree = categories();
    // These two ids have no group picture of their own. They serve the fallback rows of
    // fill_data(), which expect 1080101 to show 2080000 and 2150101 to show 1150000.
    tree[0].subCategories << BookingTaxCategory{QStringLiteral("1080101"), QStringLiteral("Ohne eigenes Bild"), {}}
                          << BookingTaxCategory{QStringLiteral("2150101"), QStringLiteral("Ohne Bild, Gruppe 2"), {}};
    // Both indexed accesses rely on the fixture's tree having at least two top-level groups.
    tree[1].subCategories << BookingTaxCategory{BoxItem::TaxCategory_SteuerlicheNichtRelevant,
                                                QStringLiteral("Steuerlich nicht relevant"), {}};
    return tree;
}

// Looks the booking up below the group of all entries, so a test need not know its category. The
// result belongs to the proxy model; callers map it to the source where a part needs both indexes.
QModelIndex anyBooking(const Overview& o, const QString& id)
{
    return o.booking(o.category(GROUP_ALLE_BUCHUNGEN), id);
}

// Counts the timer events that reach an object.
class TimerCounter : public QObject
{
public:
    // Counts every timer event of the watched object, whatever timer it came from. A QTimer
    // receives its own events, so only timers started on the watched object itself show up here.
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Timer)
            ++count;
        // Returning false passes the event on, so the watched object still does its work while it
        // is being counted.
        return false;
    }
};

// Folds text, order and enabled state into one list, so a single comparison checks all three. A
// disabled entry "X" becomes "(aus) X", and separators are left out, which makes positions here
// differ from those in actions().
QStringList menuEntries(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            out << (a->isEnabled() ? QString() : QStringLiteral("(aus) ")) + a->text();
    return out;
}

} // namespace

// Most tests fill a single part or a list view from an Overview fixture and read the widgets back.
// Parts are given a proxy index together with its source index, while lists are only told a
// category and fetch their rows through the adapter.
class TestBookingOverviewParts : public QObject
{
    Q_OBJECT
private slots:
    // The chosen category id is not part of the fixture and would outlive the test that set it.
    void cleanup() { lastSelectedCategoryId.clear(); }
    void fill_data();
    void fill();
    void reusedPartTakesTheNewBooking();
    void menu_data();
    void menu();
    void copyAmount_data();
    void copyAmount();
    void usedToggleWritesTheModel();
    void categoryChangeAsksWithTheCaseItem();
    void filterBurstRebuildsOnce();
    void sortRebuildsAtOnce();
    void rowsInTheFilterModelsOrder();
    void emptyTexts_data();
    void emptyTexts();
    void emptyCategoryWithoutSearch();
    void partStateKeptOverReuse();
    void emptyModelShowsNothing();
    void documentsMenu();
    void dataPaths_data();
    void dataPaths();
    void nameReadsWholeAt1024_data();
    void nameReadsWholeAt1024();
};

void TestBookingOverviewParts::fill_data()
{
    // The first eight columns are what fill() puts into the item and the fixture; the rest is what
    // the part must show for them. fill() fetches them by name, so names and types have to match
    // there.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("category");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("iban");
    QTest::addColumn<QString>("bic");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("documents");
    QTest::addColumn<int>("accounts");
    // Expectations.
    QTest::addColumn<bool>("dialogsEnabled");
    QTest::addColumn<QString>("categoryTip");
    QTest::addColumn<QString>("iconId");
    QTest::addColumn<QString>("personCaption");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<QString>("ibanText");
    QTest::addColumn<bool>("accountShown");
    QTest::addColumn<bool>("previewShown");
    QTest::addColumn<bool>("hintShown");
    QTest::addColumn<QString>("stateIcon");
    QTest::addColumn<QString>("documentsIcon");

    const QString noCategory = QStringLiteral("Zur Verwendung in der<br/>Steuererklärung bitte Kategorie auswählen.");
    const QString iban = QStringLiteral("DE02100100100006820101");
    const QString bic = QStringLiteral("PBNKDEFF");
    const int booking = BoxItem::TypeBooking, receipt = BoxItem::TypeReceipt;
    // Without a category the part offers no input dialog, and the tooltip of the category link
    // asks for one instead.
    QTest::newRow("uncategorised") << booking << BoxItem::TaxCategory_Unkategorisiert << qint64(-1000) << QString()
                                   << QString() << false << 0 << 1 << false << noCategory << "0" << "Empfänger" << "-"
                                   << QString() << false << false << false << "ICON_LEER" << "ICON_LEER";
    // Treated like a missing category for dialog and tooltip, yet it has an icon id of its own,
    // 9000000 instead of 0.
    QTest::newRow("not relevant for tax") << booking << BoxItem::TaxCategory_SteuerlicheNichtRelevant << qint64(-1000)
                                          << QString() << QString() << false << 0 << 1 << false << noCategory
                                          << "9000000" << "Empfänger" << "-" << QString() << false << false << false
                                          << "ICON_LEER" << "ICON_LEER";
    // The icon belongs to the group, not to the sub-category: 2010256 shows 2010000. With both
    // bank values present the text joins them with a slash.
    QTest::newRow("own group icon") << booking << "2010256" << qint64(-1000) << iban << bic << false << 0 << 1 << true
                                    << QString() << "2010000" << "Empfänger" << "-" << iban + " / " + bic << false
                                    << false << false << "ICON_LEER" << "ICON_LEER";
    // Only the leading digit changes in the fallback, so 1080101 ends at 2080000. A positive
    // amount also turns the caption to "Auftraggeber", and an IBAN without BIC stands alone.
    QTest::newRow("icon 1 falls back to 2") << booking << "1080101" << qint64(2500) << iban << QString() << false << 0
                                            << 1 << true << QString() << "2080000" << "Auftraggeber" << "+" << iban
                                            << false << false << false << "ICON_LEER" << "ICON_LEER";
    // Zero counts as income: sign "+" and caption "Auftraggeber". A BIC without an IBAN gives no
    // text at all.
    QTest::newRow("icon 2 falls back to 1") << booking << "2150101" << qint64(0) << QString() << bic << false << 0 << 1
                                            << true << QString() << "1150000" << "Auftraggeber" << "+" << QString()
                                            << false << false << false << "ICON_LEER" << "ICON_LEER";
    // A second account in the case is what brings up the account of the booking; with one account
    // it stays hidden. One attached document changes the icon of the documents button on a
    // booking.
    QTest::newRow("two accounts show the account") << booking << "2010256" << qint64(-1000) << QString() << QString()
                                                   << false << 1 << 2 << true << QString() << "2010000" << "Empfänger"
                                                   << "-" << QString() << true << false << false << "ICON_LEER"
                                                   << "ICON_BUCHUNGBELEG";
    // The bank text is still expected here although fill() wants its label hidden for a receipt.
    // The hint appears because the receipt is unchecked.
    QTest::newRow("unchecked receipt") << receipt << "2010256" << qint64(-1299) << iban << bic << false << 1 << 2 << true
                                       << QString() << "2010000" << "Empfänger" << "-" << iban + " / " + bic << true << true
                                       << true << "ICON_BELEGUNGEPRUEFT" << "ICON_ALLEBELEGE_GREY";
    // Checking the receipt removes the hint and changes the state icon, while the preview stays.
    QTest::newRow("checked receipt") << receipt << "2010256" << qint64(-1299) << QString() << QString() << true << 1 << 1
                                     << true << QString() << "2010000" << "Empfänger" << "-" << QString() << false
                                     << true << false << "ICON_BELEGGEPRUEFT" << "ICON_ALLEBELEGE_GREY";
}

void TestBookingOverviewParts::fill()
{
    QFETCH(int, type);
    QFETCH(QString, category);
    QFETCH(qint64, cents);
    QFETCH(QString, iban);
    QFETCH(QString, bic);
    QFETCH(bool, checked);
    QFETCH(int, documents);
    QFETCH(int, accounts);
    QFETCH(bool, dialogsEnabled);
    QFETCH(QString, categoryTip);
    QFETCH(QString, iconId);
    QFETCH(QString, personCaption);
    QFETCH(QString, sign);
    QFETCH(QString, ibanText);
    QFETCH(bool, accountShown);
    QFETCH(bool, previewShown);
    QFETCH(bool, hintShown);
    QFETCH(QString, stateIcon);
    QFETCH(QString, documentsIcon);

    // The name carries markup on purpose; a part that put it unescaped into the link text would
    // fail the check for &lt;b&gt; below.
    BoxItem i = item(BoxItem::Type(type), QStringLiteral("x1"), category, QStringLiteral("Kategorie <b>x</b>"), cents);
    i.setIBAN(iban);
    i.setBIC(bic);
    i.setDocumentChecked(checked);
    QVector<BoxDocument> docs;
    // Yields d0 with beleg0.pdf, d1 with beleg1.pdf and so on; zero documents leave the list
    // empty, which must disable the documents button.
    for (int d = 0; d < documents; ++d)
        docs << BoxDocument(QStringLiteral("d%1").arg(d), QStringLiteral("beleg%1.pdf").arg(d), QString());
    i.setDocuments(docs);
    i.setDatapathes({QStringLiteral("Wk_[M]\\Wk0001_")});
    Overview o({i}, wideTree());
    // The accounts are added before the part is filled. The first gets DE01 and number 1234560,
    // the second DE99 and 1234561, and the expectations below name the first as the booking's
    // account.
    for (int a = 0; a < accounts; ++a) {
        BookingAccount account(a == 0 ? QStringLiteral("DE01") : QStringLiteral("DE99"), QStringLiteral("Girokonto %1").arg(a));
        account.setKonto(QStringLiteral("123456%1").arg(a));
        o.plugin->accounts << account;
    }

    const QModelIndex proxy = anyBooking(o, QStringLiteral("x1"));
    QVERIFY(proxy.isValid());
    BookingOverviewAccordion part(nullptr);
    // The part needs both indexes of the same booking, one from the proxy and one from the source
    // model. The first fill of a new part is expected to return false.
    QVERIFY(!part.setBookingIndex(proxy, o.proxy->mapToSource(proxy)));

    QCOMPARE(part.dialogsButton()->isEnabled(), dialogsEnabled);
    QCOMPARE(part.dialogsButton()->toolTip(), dialogsEnabled ? QStringLiteral("Zur Eingabemaske") : QString());
    QCOMPARE(part.categoryLinkLabel()->toolTip(), categoryTip);
    QCOMPARE(part.categoryIconId(), iconId);
    QCOMPARE(part.personCaption()->text(), personCaption);
    // Only the sign at the start is compared here; how the digits are written for the clipboard is
    // covered by copyAmount().
    QVERIFY2(part.amountLabel()->fullText().startsWith(sign), qPrintable(part.amountLabel()->fullText()));
    QCOMPARE(part.dateLabel()->fullText(), QStringLiteral("01.03.2018"));
    // The category name is text of the link, not markup.
    QVERIFY(part.categoryLinkLabel()->fullText().contains(QStringLiteral("Kategorie &lt;b&gt;x&lt;/b&gt;")));
    QCOMPARE(part.ibanLabel()->fullText(), ibanText);
    // The part is never shown, so isVisible() would be false for all its children. isHidden()
    // reports whether the widget itself was hidden, which is what the fill decides.
    QCOMPARE(!part.ibanLabel()->isHidden(), !ibanText.isEmpty() && type == BoxItem::TypeBooking);
    QCOMPARE(!part.ibanCaption()->isHidden(), !ibanText.isEmpty() && type == BoxItem::TypeBooking);
    QCOMPARE(part.isAccountShown(), accountShown);
    QCOMPARE(!part.accountCaption()->isHidden(), accountShown);
    // The account texts are compared only where the account is on display; nothing is demanded of
    // them otherwise.
    if (accountShown) {
        QCOMPARE(part.accountNameLabel()->fullText(), QStringLiteral("Girokonto 0"));
        QCOMPARE(part.accountNumberLabel()->fullText(), QStringLiteral("1234560"));
    }
    QCOMPARE(!part.previewButton()->isHidden(), previewShown);
    QCOMPARE(!part.hintLabel()->isHidden(), hintShown);
    // Icons are compared through the key kept as a property, since two QIcon objects offer no
    // comparison by content.
    QCOMPARE(part.stateIconLabel()->property("iconKey").toString(), stateIcon);
    QCOMPARE(part.documentsButton()->property("iconKey").toString(), documentsIcon);
    QCOMPARE(part.documentsButton()->isEnabled(), documents > 0);
    // The document list travels on the button as a dynamic property. The list view builds its
    // documents menu from just this property, as documentsMenu() shows.
    QCOMPARE(part.documentsButton()->property("MODELINDEX_DOCUMENTSLIST").value<QVector<BoxDocument>>().size(), documents);
    // Id, data paths and category are carried by the dialogs button in the same way, so whoever
    // handles its click can read them from the sender.
    QCOMPARE(part.dialogsButton()->property("BOOKING_ID").toString(), QStringLiteral("x1"));
    QCOMPARE(part.dialogsButton()->property("BOOKING_DATAPATH").toStringList(), QStringList{QStringLiteral("Wk_[M]\\Wk0001_")});
    QCOMPARE(part.dialogsButton()->property("BOOKING_CATEGORYID").toString(), category);
    // No row assigns its item, so header, content and label must all carry the unassigned state.
    QCOMPARE(part.headerWidget()->objectName(), QStringLiteral("accheader-notAssigned"));
    QCOMPARE(part.contentWidget()->objectName(), QStringLiteral("acccontent-notAssigned"));
    QCOMPARE(part.personLabel()->property("style").toString(), QStringLiteral("notAssigned"));
}

// One part is filled four times with r1, b1, b2 and r1 again. Each fill has to undo what the
// previous one left behind, not just add its own.
void TestBookingOverviewParts::reusedPartTakesTheNewBooking()
{
    BoxItem withDocs = receipt(QStringLiteral("r1"), QStringLiteral("2010256"), QStringLiteral("Miete"), -1299,
                               QStringLiteral("d1"), QStringLiteral("beleg.pdf"));
    BoxItem plain = item(BoxItem::TypeBooking, QStringLiteral("b1"), QStringLiteral("2010256"), QStringLiteral("Miete"), 500);
    plain.setAssigned(true);
    BoxItem info = item(BoxItem::TypeBooking, QStringLiteral("b2"), QStringLiteral("2010256"), QStringLiteral("Miete"), -5);
    info.setInfoBookingType(2);
    Overview o({withDocs, plain, info});
    BookingOverviewAccordion part(nullptr);
    // A failing QVERIFY in a lambda returns from the lambda only. The failure is recorded, but the
    // test goes on with the part as it was.
    const auto fillWith = [&](const QString& id) {
        const QModelIndex p = anyBooking(o, id);
        QVERIFY(p.isValid());
        part.setBookingIndex(p, o.proxy->mapToSource(p));
    };
    fillWith(QStringLiteral("r1"));
    QVERIFY(part.documentsButton()->isEnabled());
    QVERIFY(!part.hintLabel()->isHidden());
    // The booking has no documents, so button, icon, hint and preview of the receipt before it
    // must all be reset.
    fillWith(QStringLiteral("b1"));
    QVERIFY(!part.documentsButton()->isEnabled());
    QCOMPARE(part.documentsButton()->property("iconKey").toString(), QStringLiteral("ICON_LEER"));
    QVERIFY(part.hintLabel()->isHidden());
    QVERIFY(part.previewButton()->isHidden());
    QCOMPARE(part.headerWidget()->objectName(), QStringLiteral("accheader-isAssigned"));
    QCOMPARE(part.amountLabel()->property("style").toString(), QStringLiteral("assigned"));
    // An info booking of type 2 is drawn as assigned though it is not.
    fillWith(QStringLiteral("b2"));
    QCOMPARE(part.headerWidget()->objectName(), QStringLiteral("accheader-isAssigned"));
    // Returning to the receipt proves that the reset works in both directions and that the
    // assigned look does not stick.
    fillWith(QStringLiteral("r1"));
    QVERIFY(part.documentsButton()->isEnabled());
    QCOMPARE(part.documentsButton()->property("iconKey").toString(), QStringLiteral("ICON_ALLEBELEGE_GREY"));
    QCOMPARE(part.headerWidget()->objectName(), QStringLiteral("accheader-notAssigned"));
}

void TestBookingOverviewParts::menu_data()
{
    // The expected lists use the form of menuEntries(), so the "(aus) " below must be the same
    // text as the prefix there.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("infoType");
    QTest::addColumn<bool>("assigned");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QStringList>("entries");
    const QString copy = QStringLiteral("Wert in die Zwischenablage kopieren");
    const QString view = QStringLiteral("Beleg ansehen");
    const QString change = QStringLiteral("Kategorie ändern");
    const QString used = QStringLiteral("Als verwendet markieren");
    const QString unused = QStringLiteral("Als unverwendet markieren");
    const QString check = QStringLiteral("Als geprüft markieren");
    const QString uncheck = QStringLiteral("Als ungeprüft markieren");
    const QString del = QStringLiteral("Beleg löschen");
    const QString off = QStringLiteral("(aus) ");
    // Both directions of a toggle are listed together, and the one that matches the current state
    // is disabled rather than left out.
    QTest::newRow("booking, unused") << int(BoxItem::TypeBooking) << 0 << false << false
                                     << QStringList{copy, change, used, off + unused};
    QTest::newRow("booking, used") << int(BoxItem::TypeBooking) << 0 << true << false
                                   << QStringList{copy, change, off + used, unused};
    // A receipt adds viewing, the pair for checked and unchecked, and deleting to what a booking
    // offers.
    QTest::newRow("receipt, unchecked") << int(BoxItem::TypeReceipt) << 0 << false << false
                                        << QStringList{copy, view, change, used, off + unused, check, off + uncheck, del};
    QTest::newRow("receipt, checked") << int(BoxItem::TypeReceipt) << 0 << false << true
                                      << QStringList{copy, view, change, used, off + unused, off + check, uncheck, del};
    // An info booking cannot be recategorised or marked as used, so copying the amount is all that
    // remains.
    QTest::newRow("info booking") << int(BoxItem::TypeBooking) << 2 << false << false << QStringList{copy};
    // For an info receipt the checking pair and deletion stay, but viewing goes along with the
    // category and usage entries.
    QTest::newRow("info receipt") << int(BoxItem::TypeReceipt) << 2 << false << false
                                  << QStringList{copy, check, off + uncheck, del};
}

void TestBookingOverviewParts::menu()
{
    QFETCH(int, type);
    QFETCH(int, infoType);
    QFETCH(bool, assigned);
    QFETCH(bool, checked);
    QFETCH(QStringList, entries);
    BoxItem i = item(BoxItem::Type(type), QStringLiteral("m1"), QStringLiteral("2010256"), QStringLiteral("Miete"), -100);
    i.setInfoBookingType(infoType);
    i.setAssigned(assigned);
    i.setDocumentChecked(checked);
    Overview o({i});
    const QModelIndex p = anyBooking(o, QStringLiteral("m1"));
    BookingOverviewAccordion part(nullptr);
    part.setBookingIndex(p, o.proxy->mapToSource(p));
    // The caller owns the menu that is built, hence the unique_ptr here and in the other tests.
    std::unique_ptr<QMenu> m(part.buildContextMenu());
    QCOMPARE(m->objectName(), QStringLiteral("BookingOverviewMenu"));
    QCOMPARE(menuEntries(m.get()), entries);
}

void TestBookingOverviewParts::copyAmount_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("copied");
    // The copied text drops the sign and uses no thousands separator: -123450 cents become
    // 1234,50.
    QTest::newRow("minus with thousands") << qint64(-123450) << "1234,50";
    QTest::newRow("plus") << qint64(799) << "7,99";
    QTest::newRow("zero") << qint64(0) << "0,00";
}

void TestBookingOverviewParts::copyAmount()
{
    QFETCH(qint64, cents);
    QFETCH(QString, copied);
    Overview o({item(BoxItem::TypeBooking, QStringLiteral("c1"), QStringLiteral("2010256"), QStringLiteral("Miete"), cents)});
    const QModelIndex p = anyBooking(o, QStringLiteral("c1"));
    BookingOverviewAccordion part(nullptr);
    part.setBookingIndex(p, o.proxy->mapToSource(p));
    // A known text is placed first, so the comparison cannot pass on something the clipboard
    // already held.
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    std::unique_ptr<QMenu> m(part.buildContextMenu());
    // Copying is the first entry of every menu listed in menu_data(), so the position is enough to
    // find it.
    m->actions().first()->trigger();
    QCOMPARE(QApplication::clipboard()->text(), copied);
}

void TestBookingOverviewParts::usedToggleWritesTheModel()
{
    Overview o({item(BoxItem::TypeBooking, QStringLiteral("u1"), QStringLiteral("2010256"), QStringLiteral("Miete"), -100)});
    const QModelIndex p = anyBooking(o, QStringLiteral("u1"));
    BookingOverviewAccordion part(nullptr);
    part.setBookingIndex(p, o.proxy->mapToSource(p));
    QCOMPARE(part.headerWidget()->objectName(), QStringLiteral("accheader-notAssigned"));
    std::unique_ptr<QMenu> m(part.buildContextMenu());
    // Position 4 counts separators too: in menuEntries() the same entry comes third, at index 2.
    // The text check that follows catches a shifted position before the wrong action is triggered.
    QAction* used = m->actions().at(4);
    QCOMPARE(used->text(), QStringLiteral("Als verwendet markieren"));
    used->trigger();
    // The proxy index is mapped to the source again, because the mark has to arrive in the model
    // and not just in the part.
    QVERIFY(o.proxy->mapToSource(p).data(BookingOverviewModel::AssignedRole).toBool());
    // The part refilled itself at once.
    QCOMPARE(part.headerWidget()->objectName(), QStringLiteral("accheader-isAssigned"));
    // The enabled states are set when a menu is built, so the change shows only in a new one.
    // mid(2) then skips the copy and category entries.
    m.reset(part.buildContextMenu());
    QCOMPARE(menuEntries(m.get()).mid(2), (QStringList{QStringLiteral("(aus) Als verwendet markieren"),
                                                        QStringLiteral("Als unverwendet markieren")}));
}

void TestBookingOverviewParts::categoryChangeAsksWithTheCaseItem()
{
    Overview o;
    const QModelIndex p = anyBooking(o, QStringLiteral("b1"));
    BookingOverviewAccordion part(nullptr);
    part.setBookingIndex(p, o.proxy->mapToSource(p));
    QSignalSpy asked(&part, &BookingOverviewAccordion::onCategoryChange);
    // The link of the category starts the change as the menu entry does.
    emit part.categoryLinkLabel()->linkActivated(QStringLiteral("0"));
    QCOMPARE(asked.count(), 1);
    // The signal carries the booking's category id first and then the items concerned, here a list
    // of one.
    QCOMPARE(asked.first().at(0).toString(), QStringLiteral("2010000"));
    const QList<BoxItem> items = asked.first().at(1).value<QList<BoxItem>>();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().getIBAN(), QStringLiteral("DE02100100100006820101"));
    // A booking the case no longer holds asks nothing.
    o.plugin->items.removeFirst();
    emit part.categoryLinkLabel()->linkActivated(QStringLiteral("0"));
    QCOMPARE(asked.count(), 1);
}

void TestBookingOverviewParts::filterBurstRebuildsOnce()
{
    Overview o;
    BookingOverviewListview list(nullptr);
    list.resize(800, 600);
    list.show();
    // Visible positions exist only once the list has a laid-out size, so the window must be on
    // screen before they are counted.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.onCategorySelected(o.category(QStringLiteral("2010000")));
    // "Wohnen" lists its two bookings and the receipt of "Miete" below it.
    QTRY_COMPARE(list.recyclingList()->visiblePositions().size(), 3);
    QCOMPARE(list.adapter()->bookingRows().size(), 3);

    TimerCounter timers;
    // The counter is installed after the first listing is complete, so timer events from that one
    // are not counted.
    list.installEventFilter(&timers);
    // Five characters typed 50 ms apart; the last one leaves one booking.
    const QStringList typed{QStringLiteral("P"), QStringLiteral("Pe"), QStringLiteral("Per"), QStringLiteral("Pers"),
                            QStringLiteral("Person b2")};
    // The list waits 400 ms after a change, a coarse timer 5 % less at the
    // earliest: what the list must not have done yet is asserted only while
    // that time has truly not passed (a loaded machine may hold the test
    // back longer between two characters).
    const qint64 notYet = 350;
    // One clock runs from the start of typing, the other is restarted at each change. longestGap
    // keeps the slowest step and later tells whether the machine was quick enough for strict
    // checks.
    QElapsedTimer clock;
    QElapsedTimer sinceChange;
    qint64 longestGap = 0;
    clock.start();
    for (const QString& t : typed) {
        // In the first round sinceChange has not been started, so there is no gap to measure yet.
        if (sinceChange.isValid())
            longestGap = qMax(longestGap, sinceChange.elapsed());
        sinceChange.start();
        o.proxy->updateTextFilter(t);
        // Waiting this way keeps the event loop running; a plain sleep would hold back the very
        // timer events under test.
        QTest::qWaitFor([&] { return sinceChange.elapsed() >= 50; }); // the user's pace
    }
    // 300 ms after the last change (more than 400 ms after the first) the list is as it was.
    QTest::qWaitFor([&] { return sinceChange.elapsed() >= 300; });
    // Four steps of 50 ms plus the final 300 ms give about 500 ms. That is past the 400 ms counted
    // from the first change, so a timer not restarted by later changes would have fired by now.
    QVERIFY(clock.elapsed() >= 450);
    // The rows are read before the clock is looked at again. If the clock then still shows less
    // than 350 ms, the reading was certainly taken in time.
    const int rowsBefore = list.adapter()->bookingRows().size();
    if (longestGap < notYet && sinceChange.elapsed() < notYet)
        QCOMPARE(rowsBefore, 3);
    // The long limit only matters on a loaded machine; the wait ends as soon as the single row is
    // there.
    QTRY_COMPARE_WITH_TIMEOUT(list.adapter()->bookingRows().size(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(list.recyclingList()->visiblePositions().size(), 1, 30000);
    // No second rebuild follows.
    QTest::qWaitFor([&] { return timers.count > 1; }, 500);
    // If a step took too long, the list may rightly have rebuilt in between, so only a lower bound
    // is demanded.
    if (longestGap < notYet)
        QCOMPARE(timers.count, 1);
    else
        QVERIFY(timers.count >= 1);
    // The counter is declared after the list and is destroyed before it, so it is detached while
    // both still exist.
    list.removeEventFilter(&timers);
}

void TestBookingOverviewParts::sortRebuildsAtOnce()
{
    Overview o;
    BookingOverviewListview list(nullptr);
    // The list is never shown in this test: the adapter's rows do not depend on a layout.
    list.onCategorySelected(o.category(QStringLiteral("2010000")));
    QCoreApplication::processEvents();
    // Reads the rows anew on each call, so the lists before and after the sort are independent
    // copies of the ids.
    const auto ids = [&] {
        QStringList out;
        for (const QModelIndex& i : list.adapter()->bookingRows())
            out << i.data(BookingOverviewModel::IdRole).toString();
        return out;
    };
    // Sorting ascending first gives a known starting order, so the descending call is sure to be a
    // change.
    o.proxy->updateSorting(BookingOverviewFilterModel::SortDate, Qt::AscendingOrder);
    QCoreApplication::processEvents();
    const QStringList before = ids();
    QCOMPARE(before.size(), 3);
    o.proxy->updateSorting(BookingOverviewFilterModel::SortDate, Qt::DescendingOrder);
    // One pass of the event loop has to be enough. Unlike a text change, a new sort order must not
    // wait for the 400 ms delay.
    QCoreApplication::processEvents();
    // The two bookings of "Wohnen" itself change places at once.
    const QStringList after = ids();
    QCOMPARE(after.size(), 3);
    // Only the relative order of b1 and b2 is compared: if b2 came first before, b1 must come
    // first now, and the other way round. The place of the receipt is left open.
    QCOMPARE(after.indexOf(QStringLiteral("b1")) < after.indexOf(QStringLiteral("b2")),
             before.indexOf(QStringLiteral("b2")) < before.indexOf(QStringLiteral("b1")));
}

void TestBookingOverviewParts::rowsInTheFilterModelsOrder()
{
    // Bookings of a category, of its sub-categories and of the groups.
    QList<BoxItem> items = standardItems();
    // These fill several levels at once, so that a category has entries of its own next to those
    // of its sub-categories.
    items << item(BoxItem::TypeBooking, QStringLiteral("b4"), QStringLiteral("2010256"), QStringLiteral("Miete"), -10)
          << item(BoxItem::TypeBooking, QStringLiteral("b5"), QStringLiteral("2060256"), QStringLiteral("Kontoführung"), -7)
          << receipt(QStringLiteral("r2"), QStringLiteral("2010000"), QStringLiteral("Wohnen"), -99, "d2", "b.pdf");
    Overview o(items);
    BookingOverviewListview list(nullptr);
    QList<QModelIndex> categories;
    // The lambda calls itself, which needs a name with a declared type; hence std::function,
    // captured by reference, instead of auto.
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < o.proxy->rowCount(parent); ++r) {
            const QModelIndex i = o.proxy->index(r, 0, parent);
            // Categories and bookings are rows of the same tree. Role 257 tells them apart, and
            // only categories are collected and descended into.
            if (i.data(257).toInt() == ItemData::CategoryEntry) {
                categories << i;
                walk(i);
            }
        }
    };
    walk(QModelIndex());
    // Guards the loop below, which would pass without checking anything if the walk had found no
    // categories.
    QVERIFY(categories.size() > 8);
    for (const QModelIndex& c : categories) {
        list.onCategorySelected(c);
        // The list shows the filter model's booking indexes in reverse. Comparing whole indexes
        // rather than ids also proves that the rows belong to the proxy model.
        const QList<QModelIndex> wanted = reversedIndexes(o.proxy->bookingIndexes(c));
        QCOMPARE(list.adapter()->bookingRows().toList(), wanted);
        QCOMPARE(list.adapter()->itemCount(), wanted.size());
    }
}

void TestBookingOverviewParts::emptyTexts_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing anywhere") << "passt nirgends" << "Zu Ihrem Suchbegriff wurde kein passender Eintrag gefunden.";
    // "Person b3" exists, but not under "Wohnen". The text then names the selected category and
    // points to the hits elsewhere, instead of reporting that nothing was found.
    QTest::newRow("only elsewhere") << "Person b3"
                                    << "Zu Ihrem Suchbegriff gibt es in der Kategorie Wohnen keine Einträge.<br>"
                                       "Es gibt jedoch Treffer in anderen Kategorien.";
}

void TestBookingOverviewParts::emptyTexts()
{
    QFETCH(QString, search);
    QFETCH(QString, text);
    Overview o;
    BookingOverviewListview list(nullptr);
    list.resize(800, 600);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.onCategorySelected(o.category(QStringLiteral("2010000")));
    // Rows must be on display first, so that the empty text is known to come from the search and
    // not from the initial state.
    QTRY_COMPARE(list.recyclingList()->visiblePositions().size(), 3);
    o.proxy->updateTextFilter(search);
    // The label may not exist yet while the delayed rebuild is pending, so the pointer is tested
    // before its visibility, again on each retry.
    QTRY_VERIFY(list.recyclingList()->nullLabel() && list.recyclingList()->nullLabel()->isVisible());
    QCOMPARE(list.recyclingList()->nullLabel()->fullText(), text);
    QCOMPARE(list.recyclingList()->nullLabel()->objectName(), QStringLiteral("NullWidget"));
    // Clearing the search must bring the rows back and hide the label; the label object itself is
    // expected to remain.
    o.proxy->updateTextFilter(QString());
    QTRY_VERIFY(!list.recyclingList()->nullLabel()->isVisible());
}

// Without a search an empty list speaks of its category, not of a search.
void TestBookingOverviewParts::emptyCategoryWithoutSearch()
{
    Overview o;
    BookingOverviewListview list(nullptr);
    list.resize(800, 600);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // This category has no entries in the fixture but is still found in the filter model, as the
    // check for a valid index confirms.
    const QModelIndex empty = o.category(QStringLiteral("2050000"));
    QVERIFY(empty.isValid());
    list.onCategorySelected(empty);
    QTRY_VERIFY(list.recyclingList()->nullLabel() && list.recyclingList()->nullLabel()->isVisible());
    QCOMPARE(list.recyclingList()->nullLabel()->fullText(),
             QStringLiteral("In der Kategorie Kinderbetreuung gibt es keine Einträge."));
}

void TestBookingOverviewParts::partStateKeptOverReuse()
{
    QList<BoxItem> items;
    // Forty bookings k0 to k39 in one category, dated from 1 January to 9 February 2018 with
    // amounts from -1,00 to -40,00, are more than a list 400 pixels high can show.
    for (int i = 0; i < 40; ++i)
        items << item(BoxItem::TypeBooking, QStringLiteral("k%1").arg(i), QStringLiteral("2010000"),
                      QStringLiteral("Wohnen"), -100 * (i + 1), QDate(2018, 1, 1).addDays(i));
    Overview o(items);
    // The duration is a static setting that affects all parts, so it is put back to 200 at the
    // end. With 0 a toggle does not have to be waited out.
    AccordionPart::setAnimationDuration(0);
    BookingOverviewListview list(nullptr);
    list.resize(800, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.onCategorySelected(o.category(QStringLiteral("2010000")));
    RecyclingList* rl = list.recyclingList();
    QTRY_VERIFY(!rl->visiblePositions().isEmpty());
    const int visible = rl->visiblePositions().size();
    // If all rows fitted, no part would ever be reused and the rest of the test would prove
    // nothing.
    QVERIFY(visible < 40);
    // Only the rows in view have parts (and two to spare at most).
    QVERIFY(rl->widgetCount() <= visible + 2);

    auto* first = qobject_cast<BookingOverviewAccordion*>(rl->widgetAt(0));
    QVERIFY(first);
    // The id is remembered because the widget is no lasting handle on the booking: after scrolling
    // it may show another one.
    const QString openedId = first->proxyIndex().data(BookingOverviewModel::IdRole).toString();
    QCOMPARE(first->part()->state(), AccordionClosed);
    const int closedHeight = first->height();
    first->part()->toggle();
    // The open state is stored in the model under FlagRole. It is found there again when another
    // part takes over the booking.
    QTRY_COMPARE(first->proxyIndex().data(BookingOverviewModel::FlagRole).toBool(), true);
    // Its row was laid out again with the open height.
    QTRY_VERIFY(rl->widgetAt(1) && rl->widgetAt(1)->y() > closedHeight + 10);

    // Scrolled away: the part is reused for another booking, which keeps its own (closed) state.
    rl->scrollToPosition(30);
    // A position that has left the view has no widget, so a null result shows that the row was
    // really given up.
    QTRY_VERIFY(!rl->widgetAt(0));
    for (int p : rl->visiblePositions()) {
        auto* a = qobject_cast<BookingOverviewAccordion*>(rl->widgetAt(p));
        QVERIFY(a);
        QCOMPARE(a->part()->state(), AccordionClosed);
        // A reused part must also carry its new position, not the one it was created for.
        QCOMPARE(a->property("ACCORDION_RECYCLINGLIST_POSITION").toInt(), p);
    }
    QVERIFY(rl->widgetCount() <= visible + 2);
    // Back: the booking shows open again.
    rl->scrollToPosition(0);
    QTRY_VERIFY(rl->widgetAt(0));
    // This may be a different widget from the one that was opened. Booking and state are therefore
    // checked through the id and the model, not by comparing pointers.
    auto* again = qobject_cast<BookingOverviewAccordion*>(rl->widgetAt(0));
    QCOMPARE(again->proxyIndex().data(BookingOverviewModel::IdRole).toString(), openedId);
    QCOMPARE(again->part()->state(), AccordionOpen);
    AccordionPart::setAnimationDuration(200);
}

void TestBookingOverviewParts::emptyModelShowsNothing()
{
    // Neither items nor categories exist here, so the list finds no category to start with and has
    // to cope with an invalid index.
    Overview o({}, {});
    BookingOverviewListview list(nullptr);
    list.show();
    QCoreApplication::processEvents();
    QVERIFY(!list.adapter()->currentCategory().isValid());
    QVERIFY(list.categoryTitleLabel()->fullText().isEmpty());
    QCOMPARE(list.adapter()->itemCount(), 0);
    QVERIFY(list.recyclingList()->visiblePositions().isEmpty());
}

void TestBookingOverviewParts::documentsMenu()
{
    BoxItem r = receipt(QStringLiteral("r1"), QStringLiteral("2010256"), QStringLiteral("Miete"), -1299,
                        QStringLiteral("d1"), QStringLiteral("erste.pdf"));
    // Replaces the single document of the receipt by two, since a menu with one entry would say
    // nothing about order or preselection.
    r.setDocuments({BoxDocument(QStringLiteral("d1"), QStringLiteral("erste.pdf"), QString()),
                    BoxDocument(QStringLiteral("d2"), QStringLiteral("zweite.png"), QString())});
    Overview o({r});
    const QModelIndex p = anyBooking(o, QStringLiteral("r1"));
    BookingOverviewAccordion part(nullptr);
    part.setBookingIndex(p, o.proxy->mapToSource(p));
    BookingOverviewListview list(nullptr);
    // The button belongs to a part outside this list, and the list has no category selected: the
    // menu is made from the button's property alone.
    std::unique_ptr<QMenu> m(list.buildDocumentsMenu(part.documentsButton()));
    QVERIFY(m);
    QCOMPARE(menuEntries(m.get()), (QStringList{QStringLiteral("erste.pdf"), QStringLiteral("zweite.png")}));
    // The first document is already active when the menu is built, so it can be confirmed from the
    // keyboard without moving.
    QCOMPARE(m->activeAction(), m->actions().first());
    // Each action carries id and file name of its document as properties, so a handler need not
    // work them out from the entry's text.
    QCOMPARE(m->actions().at(1)->property("DOCUMENT_DOCUMENTID").toString(), QStringLiteral("d2"));
    QCOMPARE(m->actions().at(1)->property("DOCUMENT_FILENAME").toString(), QStringLiteral("zweite.png"));
    // A button without documents gives no menu.
    QPushButton plain;
    QVERIFY(!list.buildDocumentsMenu(&plain));
    // A missing button is accepted as well and gives no menu rather than a crash.
    QVERIFY(!list.buildDocumentsMenu(nullptr));
}

void TestBookingOverviewParts::dataPaths_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("titles");
    // The first path goes one level deeper than any node in the tree. It takes the title of the
    // node above it, the one at Wk_[M]\Wk0001_.
    QTest::newRow("two paths") << QStringList{QStringLiteral("Wk_[M]\\Wk0001_\\Kontofuehrung"), QStringLiteral("Aa_[M]\\Aa0001_")}
                               << QStringList{QStringLiteral("Werbungskosten"), QStringLiteral("Persönliche Daten")};
    // A path that no node covers is shown as it is, and the entries around it are still resolved.
    QTest::newRow("unknown path keeps its text") << QStringList{QStringLiteral("Zz_[M]\\Zz0001_"), QStringLiteral("Aa_[M]\\Aa0001_")}
                                                 << QStringList{QStringLiteral("Zz_[M]\\Zz0001_"), QStringLiteral("Persönliche Daten")};
}

void TestBookingOverviewParts::dataPaths()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, titles);
    kxNaviTree_ tree;
    kxNaviNode wk;
    // The path of a node is written without the underscores of its dataPath. The requested menu
    // paths follow the dataPath form, so that is the one they have to match.
    wk.path = QStringLiteral("WK[M]\\WK0001");
    wk.title = QStringLiteral("Werbungskosten");
    wk.dataPath = QStringLiteral("Wk_[M]\\Wk0001_");
    tree.addNode(wk);
    kxNaviNode aa;
    aa.path = QStringLiteral("AA[M]\\AA0001");
    aa.title = QStringLiteral("Persönliche Daten");
    aa.dataPath = QStringLiteral("Aa_[M]\\Aa0001_");
    tree.addNode(aa);
    kxNaviTree_* before = kxNaviTree_::getTree();
    // The tree is global and set as a plain pointer to a local object. The old one must be put
    // back before this function ends, or the pointer would dangle.
    kxNaviTree_::setTree(&tree);
    Overview o;
    BookingOverviewListview list(nullptr);
    std::unique_ptr<QMenu> m(list.buildDataPathMenu(paths));
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would skip
    // it. The titles are already in the menu by then.
    kxNaviTree_::setTree(before);
    QCOMPARE(m->objectName(), QStringLiteral("BookingOverviewMenu"));
    QCOMPARE(menuEntries(m.get()), titles);
}

void TestBookingOverviewParts::nameReadsWholeAt1024_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("whole");
    const QString stadtwerke = QStringLiteral("Stadtwerke Musterstadt GmbH");
    // The same 27 characters fit at 800 pixels but not at 700, while the 16 characters of a
    // shorter name still fit at 700 and are cut at 560. The last row is too long even for 800.
    QTest::newRow("Stadtwerke, wide") << stadtwerke << 800 << true;
    QTest::newRow("Stadtwerke, 1024") << stadtwerke << 700 << false;
    QTest::newRow("Versicherung, wide") << QStringLiteral("Allianz Versicherungs-AG") << 800 << true;
    QTest::newRow("Person, 1024") << QStringLiteral("Erika Mustermann") << 700 << true;
    QTest::newRow("Person, narrow") << QStringLiteral("Erika Mustermann") << 560 << false;
    QTest::newRow("überlang, wide")
        << QStringLiteral("Wohnungsbaugenossenschaft Musterstadt und Umgebung eingetragene Genossenschaft") << 800 << false;
}

// A booking's row in the list, beside the navigation of a 1024-pixel
// overview about 700 pixels wide: the name takes what the row has beyond
// the least the others need (the category yields first) and reads whole
// where that is enough; a longer one is cut with its full name in the
// tooltip. The header's parts never overlap, however narrow the row.
void TestBookingOverviewParts::nameReadsWholeAt1024()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(bool, whole);
    BoxItem i = item(BoxItem::TypeBooking, QStringLiteral("n1"), QStringLiteral("2010256"), QStringLiteral("Miete"), -84599);
    i.setPerson(name);
    Overview o({i}, wideTree());
    const QModelIndex proxy = anyBooking(o, QStringLiteral("n1"));
    QVERIFY(proxy.isValid());
    BookingOverviewAccordion part(nullptr);
    part.setBookingIndex(proxy, o.proxy->mapToSource(proxy));
    // The part stands alone without a list, so its width is exactly the one under test.
    part.resize(width, 200);
    part.show();
    QVERIFY(QTest::qWaitForWindowExposed(&part));
    // The full text is kept whether or not the label shows it all, so this holds for the cut rows
    // too.
    QCOMPARE(part.personLabel()->fullText(), name);
    // Whether the name is cut is known only after the header has been laid out at its final width,
    // hence the retry.
    QTRY_COMPARE(part.personLabel()->isElided(), !whole);
    if (whole)
        QCOMPARE(part.personLabel()->text(), name);
    else
        QTRY_COMPARE(part.personLabel()->toolTip(), name);
    // Left to right without overlap: date, name, amount, category, buttons.
    QWidget* header = part.headerWidget();
    // A layout that needs more than the header's width would push its parts over the edge or into
    // each other, so this is checked before their positions.
    QVERIFY2(header->layout()->minimumSize().width() <= header->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(header->layout()->minimumSize().width()).arg(header->width())));
    const QList<QWidget*> order{part.dateLabel(), part.personLabel(), part.amountLabel(), part.categoryLinkLabel(),
                                part.documentsButton(), part.dialogsButton(), part.optionsButton()};
    // Neighbours are compared in pairs. QRect::right() is the last pixel inside, so parts that
    // merely touch, say 99 and 100, still pass.
    for (int k = 1; k < order.size(); ++k)
        QVERIFY2(order.at(k - 1)->geometry().right() < order.at(k)->geometry().left(),
                 qPrintable(QStringLiteral("%1 reaches into %2").arg(k - 1).arg(k)));
}

QUON_TEST(TestBookingOverviewParts)
#include "tst_bookingoverviewparts.moc"
