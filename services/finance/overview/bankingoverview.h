#pragma once
// The overview of the tax year's bookings and receipts by tax category: a
// window-modal frame around the main page. It picks title and help by the
// services set up, keeps the pages' splitter positions for the next opening
// of the process, and carries out the main page's requests: set-up and
// refresh (slots of the main window, invoked by name), closing towards a
// booking's input form, storing changed items, changing the tax category of
// items (with the cloud account for items that live there) and adding
// receipts.
#include <platform/core/boxitem.h>
#include <platform/gui/bookingoverviewsettings.h>
#include <platform/gui/categorydialog.h>
#include <platform/widgets/kltdialog.h>

#include <QList>
#include <QPointer>

namespace KLT {

class BookingOverviewMainpage;
class Button;

class BankingOverview : public Dialog
{
    Q_OBJECT
public:
    // Opens the overview for the main window over parent: darkens the main
    // window, shows the dialog without a local event loop, deletes it on close.
    static BankingOverview* showBankingOverview(QWidget* mainWindow, QWidget* parent);

    BankingOverview(QWidget* mainWindow, QWidget* parent);
    ~BankingOverview() override;

    BookingOverviewMainpage* mainPage() const { return m_mainPage; }
    Button* belegHinzufuegenButton() const { return m_belegHinzufuegen; }
    Button* eingabemaskeButton() const { return m_eingabemaske; }
    QWidget* contentHost() const { return m_contentHost; }

    // The settings the next opening starts from (the process's only).
    static BookingOverviewSettings& storedSettings();
    static CategoryDialog::Settings& storedCategoryDialogSettings();
    // The dialog's title by the active services and the product.
    static QString titleFor(bool bookings, bool receipts, bool sibling);
    // How slotBookingsChanged brings the command bar up to date, by the
    // toolbar and ribbon components: 0 nothing, 1 the ribbon's toolbar
    // view, 2 the ribbon rebuilt.
    static int commandBarUpdateFor(bool toolbar, bool ribbon);

signals:
    void rebuildRequest();
    void closeFromBooking(QString p_bookingId);

public slots:
    void onShowBankingSetupRequest(KLT::BoxItem::Type type);
    void rebuild();

private slots:
    void onSynchronizeRequest();
    void onHelpClicked(QString p_path);
    void slotClose(QString p_bookingId);
    void slotCategoryChange(QString p_categoryId, QList<KLT::BoxItem> p_boxitems);
    void slotFinished(int result);
    void slotBookingsChanged(QList<KLT::BoxItem> p_changeBooking);
    void slotDialogs();
    void slotBelegHinzufuegen();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void initDialog();
    void buildContent();
    void applyStyles();
    void invokeMainWindow(const char* slot);
    // The items and, when the user agrees, the other bookings like them
    // (same counterparty and text) not yet under the chosen category.
    QList<BoxItem> withBookingsLike(const QList<BoxItem>& items, const BookingTaxCategory& chosen);

    QWidget* m_contentHost = nullptr;
    BookingOverviewMainpage* m_mainPage = nullptr;
    QPointer<QWidget> m_mainWindow;
    Button* m_belegHinzufuegen = nullptr;
    Button* m_eingabemaske = nullptr;
};

} // namespace KLT
