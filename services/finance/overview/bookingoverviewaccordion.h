#pragma once
// One booking or receipt of the booking overview as an accordion of one
// part: a header line (state colour, date, receipt state, payer or payee,
// amount, category link, buttons) over the account, purpose, IBAN and, for
// receipts, a preview. The part also owns the actions on its booking: the
// context menu, copying the amount, used/unused, checked/unchecked,
// deleting a receipt and asking for a change of category.
#include <platform/core/boxitem.h>
#include <platform/widgets/accordion.h>

#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QWidget>

class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;

namespace KLT {

class AccordionPart;
class AccordionSimpleHeader;
class BookingOverviewFilterModel;
class BookingOverviewModel;
class Button;
class DokaloPreviewButton;
class Label;

class BookingHeaderWidgetAccordion : public QWidget
{
    Q_OBJECT
public:
    explicit BookingHeaderWidgetAccordion(QWidget* parent = nullptr) : QWidget(parent) {}
signals:
    void onRightClick();
    void resized();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

class BookingOverviewAccordion : public Accordion
{
    Q_OBJECT
public:
    // A null model: the overview's shared proxy model.
    explicit BookingOverviewAccordion(BookingOverviewFilterModel* model, QWidget* parent = nullptr);

    // Fills the part for the booking; true when its open or closed state
    // changed. The indexes are taken by value: a refill passes the part's own
    // stored indexes, which the call replaces.
    bool setBookingIndex(QModelIndex proxyIndex, QModelIndex sourceIndex);
    AccordionPart* part() const { return m_part; }
    QModelIndex proxyIndex() const { return m_proxyIndex; }
    QModelIndex sourceIndex() const { return m_sourceIndex; }
    bool isAccountShown() const;

    // The widgets, for the views that host the part and for tests.
    AccordionSimpleHeader* simpleHeader() const { return m_simpleHeader; }
    QWidget* headerWidget() const { return m_header; }
    QWidget* contentWidget() const { return m_content; }
    Label* dateLabel() const { return m_date; }
    QLabel* stateIconLabel() const { return m_stateIcon; }
    Label* personLabel() const { return m_person; }
    Label* amountLabel() const { return m_amount; }
    QLabel* categoryIconLabel() const { return m_categoryIcon; }
    Label* categoryLinkLabel() const { return m_categoryLink; }
    QPushButton* documentsButton() const { return m_documents; }
    QPushButton* optionsButton() const { return m_options; }
    Button* dialogsButton() const { return m_dialogs; }
    Label* purposeLabel() const { return m_purpose; }
    QLabel* accountCaption() const { return m_accountCaption; }
    Label* accountNameLabel() const { return m_accountName; }
    Label* accountNumberLabel() const { return m_accountNumber; }
    QLabel* personCaption() const { return m_personCaption; }
    Label* contentPersonLabel() const { return m_contentPerson; }
    QLabel* ibanCaption() const { return m_ibanCaption; }
    Label* ibanLabel() const { return m_iban; }
    QLabel* hintLabel() const { return m_hint; }
    DokaloPreviewButton* previewButton() const { return m_preview; }
    // The icon id shown for the booking's category (the id itself for a special one).
    QString categoryIconId() const { return m_iconId; }
    // The context menu as it opens now (the caller owns it); its entries are connected.
    QMenu* buildContextMenu();

signals:
    void ShowDocumentsClicked(QPushButton* p_sender);
    void ShowDialogsClicked(QPushButton* p_sender);
    void showBookingContextMenu(QPushButton* p_sender);
    void onCategoryChange(QString categoryId, QList<KLT::BoxItem> p_boxitems);
    void onRebuild();

private slots:
    void onShowDocumentsClicked();
    void onShowDialogsClicked();
    void slotBookingContextMenu();
    void slotCopyToClipboard();
    void onLabelElideChanged(bool p_elided = false);
    void slotToogleSetUsedUnused();
    void slotCategoryLinkClicked(QString link);
    void slotCategoryChange();
    void slotToogleCheckedUnchecked();
    void slotDeleteDocument();

private:
    // The payer's or payee's name takes the room the row has beyond the
    // least the others need (the category yields first), never more: the
    // header's parts never overlap.
    void fitHeader();

    void build();
    void refill();
    void showCloudError(const QString& text, const QString& title);

    BookingOverviewFilterModel* m_proxymodel;
    BookingOverviewModel* m_sourcemodel;
    QPersistentModelIndex m_proxyIndex;
    QPersistentModelIndex m_sourceIndex;
    AccordionPart* m_part = nullptr;
    AccordionSimpleHeader* m_simpleHeader = nullptr;
    BookingHeaderWidgetAccordion* m_header = nullptr;
    QWidget* m_content = nullptr;
    Label* m_date = nullptr;
    QLabel* m_stateIcon = nullptr;
    Label* m_person = nullptr;
    Label* m_amount = nullptr;
    QLabel* m_categoryIcon = nullptr;
    Label* m_categoryLink = nullptr;
    QPushButton* m_documents = nullptr;
    QPushButton* m_options = nullptr;
    Button* m_dialogs = nullptr;
    Label* m_purpose = nullptr;
    QLabel* m_accountCaption = nullptr;
    Label* m_accountName = nullptr;
    Label* m_accountNumber = nullptr;
    QLabel* m_personCaption = nullptr;
    Label* m_contentPerson = nullptr;
    QLabel* m_ibanCaption = nullptr;
    Label* m_iban = nullptr;
    QLabel* m_hint = nullptr;
    DokaloPreviewButton* m_preview = nullptr;
    QString m_iconId;
};

} // namespace KLT
