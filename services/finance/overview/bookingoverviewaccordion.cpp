/*
 * Shows one booking or receipt as an accordion row: a header with date, name, amount, category
 * link and buttons, above a body with the details and the receipt's preview. The constructor
 * builds the widgets once; setBookingIndex fills them from the source index and takes the open
 * state from the proxy index, and refill repeats this after a change. The slots act on these two
 * stored indices, so on the row filled last. Checking or deleting a receipt goes to the cloud
 * first and reaches the local bookings only on success. Category changes, documents and input
 * forms are left to receivers of signals.
 */
#include "bookingoverviewaccordion.h"

#include "bookingoverviewfiltermodel.h"
#include "bookingoverviewkeys.h"
#include "bookingoverviewmodel.h"
#include "bookingoverviewstyle.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/eurotype.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/bookingfactory.h>
#include <platform/gui/bookingoverviewshared.h>
#include <platform/gui/categorydialog.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/dokalopreviewbutton.h>
#include <platform/gui/kxprogressdialog.h>
#include <platform/services/appcontext.h>
#include <platform/services/guards.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/widgets/accordionheader.h>
#include <platform/widgets/accordionpart.h>
#include <platform/widgets/button.h>
#include <platform/widgets/label.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>

#include <memory>

namespace KLT {

namespace {

const char* const source = "services/finance/overview/bookingoverviewlistview";

// Style sheet rules that test a property are matched when a widget is polished. Setting the
// property alone would leave the old look, so the label is unpolished and polished again.
void setLabelStyle(QWidget* label, bool assigned)
{
    label->setProperty("style", assigned ? QStringLiteral("assigned") : QStringLiteral("notAssigned"));
    label->style()->unpolish(label);
    label->style()->polish(label);
}

QIcon imageIcon(const QString& key)
{
    return BookingOverviewStyle::icon(key);
}

// The plugin may be null, so callers test the result before they use it.
BookingPlugin* plugin()
{
    return BookingFactory::getInstance()->getPlugin(0);
}

} // namespace

// The base class handles the press first; a right click is then reported as a signal, which the
// accordion answers with its context menu.
void BookingHeaderWidgetAccordion::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        emit onRightClick();
}

// The signal comes after the base class has handled the event, so that fitHeader can share out the
// new width between name and category.
void BookingHeaderWidgetAccordion::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

// Without a filter model from the caller the shared proxy model is used. The source model is the
// shared initial model or, failing that, the one behind the filter. It can still be null, so the
// slots test it before they write.
BookingOverviewAccordion::BookingOverviewAccordion(BookingOverviewFilterModel* model, QWidget* parent)
    : Accordion(parent), m_proxymodel(model)
{
    BookingOverviewStyle::initResources();
    BookingOverviewShared* shared = BookingOverviewShared::instance();
    if (!m_proxymodel)
        m_proxymodel = qobject_cast<BookingOverviewFilterModel*>(shared->proxyModel());
    m_sourcemodel = qobject_cast<BookingOverviewModel*>(shared->initialModel());
    if (!m_sourcemodel && m_proxymodel)
        m_sourcemodel = m_proxymodel->bookingModel();
    setAccordionStyle(3);
    // The part must exist before it can be added to the accordion, so build runs first.
    build();
    addAccordionPart(m_part);
}

// Creates the widgets and connections without any booking data. Text, icons and visibility come
// with setBookingIndex, which can be called again for another row, so connections belong here and
// not there.
void BookingOverviewAccordion::build()
{
    m_part = new AccordionPart;
    m_part->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_header = new BookingHeaderWidgetAccordion;
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_header, &BookingHeaderWidgetAccordion::onRightClick, this, &BookingOverviewAccordion::slotBookingContextMenu);
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 10, 0);
    // The gaps are the ones set between the parts below.
    headerLayout->setSpacing(0);
    // Connected before the labels exist; fitHeader therefore returns early as long as there is no
    // layout or name label.
    connect(m_header, &BookingHeaderWidgetAccordion::resized, this, &BookingOverviewAccordion::fitHeader);

    m_simpleHeader = new AccordionSimpleHeader(m_part, m_header);
    m_simpleHeader->setColoredIndicatorVisible(true);
    m_simpleHeader->setMaximumWidth(35);
    m_date = new Label(m_header);
    m_date->setObjectName(QStringLiteral("accordionheader-text"));
    // 85 pixels, or what a date needs in the font shown (never cut off).
    m_date->setFixedWidth(qMax(85, m_date->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 6));
    m_stateIcon = new QLabel(m_header);
    m_person = new Label(m_header);
    m_person->setTextInteractionFlags(Qt::NoTextInteraction);
    m_person->setElide(true);
    m_person->setWordWrap(false);
    m_person->setObjectName(QStringLiteral("accordionheader-text"));
    m_person->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A payer's or payee's name reads whole where the row has room for it
    // ("Stadtwerke Musterstadt GmbH" at 1024 pixels); a longer one is cut
    // with "…" and shown whole in its tooltip. The category yields room
    // before the name does (fitHeader).
    m_person->setMinimumWidth(10);
    m_person->setTextFormat(Qt::PlainText);
    m_amount = new Label(m_header);
    m_amount->setObjectName(QStringLiteral("accordionheader-text"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amount->setFixedWidth(105);
    m_categoryIcon = new QLabel(m_header);
    m_categoryLink = new Label(m_header);
    m_categoryLink->setContextMenuPolicy(Qt::NoContextMenu);
    QFont underlined = m_categoryLink->font();
    underlined.setUnderline(true);
    m_categoryLink->setFont(underlined);
    m_categoryLink->setObjectName(QStringLiteral("overview-listview-accordionheader-categorytext"));
    m_categoryLink->setElide(true);
    m_categoryLink->setWordWrap(false);
    m_categoryLink->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The category's minimum of 90 is what counts in the header's minimum width. Between 90 and
    // 190 pixels it gives way, which is the room fitHeader hands to the name.
    m_categoryLink->setMinimumWidth(90);
    m_categoryLink->setMaximumWidth(190);
    m_categoryLink->setSizePolicy(QSizePolicy::Preferred, m_categoryLink->sizePolicy().verticalPolicy());
    // The category is an anchor element, so this label needs rich text, and setBookingIndex has to
    // escape the name it puts in.
    m_categoryLink->setTextFormat(Qt::RichText);

    // Queued, so the tooltip is changed once control is back in the event loop and not inside the
    // label's own emission. The handler still finds the label through sender().
    connect(m_person, &Label::elideChanged, this, &BookingOverviewAccordion::onLabelElideChanged, Qt::QueuedConnection);
    connect(m_categoryLink, &Label::elideChanged, this, &BookingOverviewAccordion::onLabelElideChanged, Qt::QueuedConnection);
    connect(m_categoryLink, &QLabel::linkActivated, this, &BookingOverviewAccordion::slotCategoryLinkClicked);

    m_documents = new QPushButton(m_header);
    m_documents->setObjectName(QStringLiteral("BookingDocuments"));
    m_documents->setToolTip(QStringLiteral("Dokument anzeigen"));
    connect(m_documents, &QPushButton::clicked, this, &BookingOverviewAccordion::onShowDocumentsClicked);
    m_options = new QPushButton(m_header);
    m_options->setObjectName(QStringLiteral("BookingOptions"));
    m_options->setToolTip(QStringLiteral("Weitere Aktionen"));
    connect(m_options, &QPushButton::clicked, this, &BookingOverviewAccordion::slotBookingContextMenu);
    m_dialogs = new Button(m_header);
    m_dialogs->setObjectName(QStringLiteral("DialogEntryPoints"));
    m_dialogs->setToolTip(QStringLiteral("Zur Eingabemaske"));
    m_dialogs->setIcon(QIcon(KltServices::AppContext::instance().isFenkoVersion() ? QStringLiteral(":/arrow_right_11x6")
                                                                                  : QStringLiteral(":/arrow_right_9x4")));
    connect(m_dialogs, &QPushButton::clicked, this, &BookingOverviewAccordion::onShowDialogsClicked);
    for (QPushButton* b : {m_documents, m_options, static_cast<QPushButton*>(m_dialogs)}) {
        b->setFixedSize(25, 25);
        b->setCursor(Qt::ArrowCursor);
    }
    // Has to follow the loop above, which sets all three buttons to 25 by 25; only the width is
    // changed here.
    m_dialogs->setFixedWidth(50);

    headerLayout->addWidget(m_simpleHeader);
    headerLayout->addWidget(m_date);
    headerLayout->addSpacing(5);
    headerLayout->addWidget(m_stateIcon);
    headerLayout->addSpacing(5);
    // The name is the only item with a stretch factor, so surplus width in the header goes to it.
    headerLayout->addWidget(m_person, 1);
    headerLayout->addWidget(m_amount);
    headerLayout->addSpacing(10);
    headerLayout->addWidget(m_categoryIcon);
    headerLayout->addWidget(m_categoryLink);
    headerLayout->addSpacing(5);
    headerLayout->addWidget(m_documents);
    headerLayout->addWidget(m_dialogs);
    headerLayout->addWidget(m_options);
    // Clicks on date and amount fall through to the header widget below, so a right click there
    // opens the context menu too.
    m_date->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_amount->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_part->setHeader(m_header);

    m_content = new QWidget;
    m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* grid = new QGridLayout(m_content);
    QMargins margins = grid->contentsMargins();
    margins.setLeft(40);
    grid->setContentsMargins(margins);
    grid->setColumnStretch(2, 1);
    // Created with the accordion as parent; adding it to the grid below moves it into the content
    // widget, which then owns it.
    m_preview = new DokaloPreviewButton(BoxItem(), this);
    m_preview->hide();
    m_preview->setAutoPreviewOnClickEnabled(true);
    m_preview->drawBorder(true);
    m_preview->limitMagnifierToMouseOver(true);
    m_accountCaption = new QLabel(QStringLiteral("Konto"), m_content);
    m_accountName = new Label(m_content);
    m_accountNumber = new Label(m_content);
    m_personCaption = new QLabel(m_content);
    m_contentPerson = new Label(m_content);
    auto* textCaption = new QLabel(QStringLiteral("Text"), m_content);
    m_purpose = new Label(m_content);
    m_purpose->setElide(true);
    m_ibanCaption = new QLabel(QStringLiteral("IBAN / BIC"), m_content);
    m_iban = new Label(m_content);
    m_hint = new QLabel(QStringLiteral("<b>Bitte prüfen Sie die ausgelesenen Inhalte.</b>"), m_content);
    m_hint->setAlignment(Qt::AlignCenter);
    // Names and purposes come from bookings and receipts. As plain text, a tag inside them is
    // shown literally and not rendered.
    for (Label* l : {m_accountName, m_accountNumber, m_contentPerson, m_purpose, m_iban})
        l->setTextFormat(Qt::PlainText);
    // The preview spans rows 1 to 6 of the first column, next to the captions and values.
    grid->addWidget(m_preview, 1, 0, 6, 1);
    grid->addWidget(m_accountCaption, 1, 1);
    grid->addWidget(m_accountName, 1, 2);
    grid->addWidget(m_accountNumber, 2, 2);
    grid->addWidget(m_personCaption, 3, 1);
    grid->addWidget(m_contentPerson, 3, 2);
    grid->addWidget(textCaption, 4, 1);
    grid->addWidget(m_purpose, 4, 2);
    grid->addWidget(m_ibanCaption, 5, 1);
    grid->addWidget(m_iban, 5, 2);
    grid->addWidget(m_hint, 6, 1, 1, 2);
    m_part->setContent(m_content);
}

// Asks for the label's own hidden flag. isVisible would also be false while the part is closed or
// the window is not shown, though the account belongs to the row.
bool BookingOverviewAccordion::isAccountShown() const
{
    return !m_accountName->isHidden();
}

// Fills the row from the source index and returns whether the open state changed, which also
// changes the height needed. A row that is not a booking returns false and leaves the widgets as
// they were. As the widgets are reused, each branch must also set back what the other branch may
// have left.
bool BookingOverviewAccordion::setBookingIndex(QModelIndex proxyIndex, QModelIndex sourceIndex)
{
    // Stored before the type check, so the slots and refill refer to these indices even when the
    // method returns false below.
    m_proxyIndex = proxyIndex;
    m_sourceIndex = sourceIndex;
    const QVariant type = sourceIndex.data(BookingOverviewModel::TypeRole);
    if (!type.isValid() || type.toInt() != ItemData::BookingData)
        return false;
    bool ok = false;
    const BoxItem item = itemDataToBoxItem(sourceIndex.data(BookingOverviewModel::BoxItemRole), &ok);
    if (!item.isValid())
        klt_logAssert(source, __LINE__, QStringLiteral("boxitem.isValid() == true"));

    const QString date = item.getDate().toString(QStringLiteral("dd.MM.yyyy"));
    QString amount = moneyText(item.getAmount());
    // An amount without a minus gets a plus, zero included. The leading sign is read again further
    // down to choose between the captions for payee and payer.
    if (!amount.startsWith(QLatin1Char('-')))
        amount.prepend(QLatin1Char('+'));
    const QString person = item.getPerson();
    // The purpose's parts are joined without a separator, so a space between two parts shows only
    // if the parts contain it.
    const QString purpose = item.getPurpose().join(QString());
    QString ibanBic;
    // A BIC without an IBAN gives an empty text, and the row for both is then hidden.
    if (!item.getIBAN().isEmpty() && !item.getBIC().isEmpty())
        ibanBic = QStringLiteral("%1 / %2").arg(item.getIBAN(), item.getBIC());
    else if (!item.getIBAN().isEmpty())
        ibanBic = item.getIBAN();

    const QString categoryId = item.getCategory();
    // These two ids stand for "no usable category": the button to the input form is disabled for
    // them, and the link's tooltip asks for a choice. They are exempt from the length of 7.
    const bool special = categoryId == BoxItem::TaxCategory_Unkategorisiert
                         || categoryId == BoxItem::TaxCategory_SteuerlicheNichtRelevant;
    if (categoryId.size() != 7 && !special)
        klt_logAssert(source, __LINE__,
                      QStringLiteral("vcategoryid.length() == 7 || vcategoryid == KLT::BoxItem::TaxCategory_Unkategorisiert || "
                                     "vcategoryid == KLT::BoxItem::TaxCategory_SteuerlicheNichtRelevant: "
                                     "CategoryId, unerwarteter Aufbau der ID"));
    if (categoryId.size() == 7 && !special) {
        // The icon belongs to the group given by the first three characters: 1234567 becomes
        // 1230000. If there is no picture for that, a leading 1 and 2 are swapped, so 2230000 is
        // tried. With another first character that character is dropped, so 3450000 becomes
        // 450000.
        m_iconId = categoryId.left(3) + QStringLiteral("0000");
        if (BookingOverviewStyle::categoryPixmap(m_iconId, 16).isNull()) {
            const QChar first = m_iconId.at(0);
            const QString rest = m_iconId.mid(1);
            m_iconId = first == QLatin1Char('1')   ? QStringLiteral("2") + rest
                       : first == QLatin1Char('2') ? QStringLiteral("1") + rest
                                                   : rest;
        }
        m_dialogs->setToolTip(QStringLiteral("Zur Eingabemaske"));
        m_dialogs->setEnabled(true);
        m_categoryLink->setToolTip(QString());
    } else {
        m_iconId = categoryId;
        m_dialogs->setToolTip(QString());
        m_dialogs->setEnabled(false);
        m_categoryLink->setToolTip(QStringLiteral("Zur Verwendung in der<br/>Steuererklärung bitte Kategorie auswählen."));
    }
    // A persistent index follows its row when rows are inserted or removed, so code that reads the
    // property from the part later still finds this booking.
    m_part->setProperty("SOURCE_MODELINDEX", QVariant::fromValue(QPersistentModelIndex(sourceIndex)));

    // Info type 2 counts as assigned for the look, whatever the item's own flag says. The context
    // menu offers no change of category or use for that type.
    const bool assigned = item.isAssigned() || item.getInfoBookingType() == 2;
    m_header->setObjectName(assigned ? QStringLiteral("accheader-isAssigned") : QStringLiteral("accheader-notAssigned"));
    m_simpleHeader->setColoredIndicatorVisible(true);
    m_simpleHeader->setColoredIndicatorHighlight(assigned);
    m_simpleHeader->setMaximumWidth(35);

    const bool receipt = item.getType() == BoxItem::TypeReceipt;
    m_date->setText(date);
    const QString stateIcon = !receipt ? QStringLiteral("ICON_LEER")
                              : item.isDocumentChecked() ? QStringLiteral("ICON_BELEGGEPRUEFT")
                                                         : QStringLiteral("ICON_BELEGUNGEPRUEFT");
    m_stateIcon->setPixmap(BookingOverviewStyle::pixmap(stateIcon, 24));
    m_stateIcon->setProperty("iconKey", stateIcon);
    m_person->setText(person);
    // Follows setText because the width wanted is measured from the name's full text.
    fitHeader();
    m_amount->setText(amount);
    const QPixmap categoryPixmap = BookingOverviewStyle::categoryPixmap(m_iconId, 16);
    if (!categoryPixmap.isNull())
        m_categoryIcon->setPixmap(categoryPixmap);
    // Bookings of the bank's file carry the category's id only: its name is the catalogue's.
    QString categoryName = item.getCategoryName();
    if (categoryName.isEmpty())
        categoryName = CategoryWidget::getCategoryById(categoryId, BookingOverviewShared::instance()->categoryTree(), true).name;
    // The link's target is the source row, but the click slot ignores it and uses the stored
    // index. The name is escaped because the label shows rich text; an ampersand or angle bracket
    // in it would otherwise be read as markup.
    m_categoryLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                .arg(sourceIndex.row())
                                .arg(categoryName.toHtmlEscaped()));
    for (QWidget* l : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_person), static_cast<QWidget*>(m_amount)})
        setLabelStyle(l, assigned);

    const QVector<BoxDocument> documents = item.getDocuments();
    m_documents->setEnabled(!documents.isEmpty());
    const QString documentsIcon = documents.isEmpty() ? QStringLiteral("ICON_LEER")
                                  : receipt           ? QStringLiteral("ICON_ALLEBELEGE_GREY")
                                                      : QStringLiteral("ICON_BUCHUNGBELEG");
    m_documents->setIcon(imageIcon(documentsIcon));
    m_documents->setProperty("iconKey", documentsIcon);
    // The signal for a click on this button passes only the button, so the documents travel with
    // it as a property. They must be renewed on each fill, or the button would offer the previous
    // row's documents.
    m_documents->setProperty(MODELINDEX_DOCUMENTSLIST.toUtf8(), QVariant::fromValue(documents));
    m_options->setIcon(imageIcon(QStringLiteral("ICON_KONTEXT")));
    // The button to the input form works the same way: booking id, data paths and category id are
    // properties that the receiver of ShowDialogsClicked can read from the button.
    m_dialogs->setProperty(BOOKING_ID.toUtf8(), sourceIndex.data(BookingOverviewModel::IdRole).toString());
    m_dialogs->setProperty(BOOKING_DATAPATH.toUtf8(), item.getDatapathes());
    m_dialogs->setProperty(BOOKING_CATEGORYID.toUtf8(), categoryId);
    m_content->setObjectName(assigned ? QStringLiteral("acccontent-isAssigned") : QStringLiteral("acccontent-notAssigned"));

    bool showAccount = false;
    BookingAccount account;
    if (BookingPlugin* p = plugin()) {
        const BookingAccounts active = p->getVisibleBookingAccounts();
        // The account is shown only if more than one is visible and the booking's own account is
        // found and has a name. Otherwise showAccount stays false and the three account widgets
        // are hidden.
        if (active.size() > 1) {
            account = active.accountByAccountId(sourceIndex.data(BookingOverviewModel::AccountIdRole).toString());
            showAccount = account.isValid() && !account.getAccountName().isEmpty();
        }
    }
    m_accountCaption->setVisible(showAccount);
    m_accountName->setVisible(showAccount);
    m_accountNumber->setVisible(showAccount);
    if (showAccount) {
        m_accountName->setText(account.getAccountName());
        m_accountNumber->setText(account.getKonto());
    }

    m_personCaption->setText(amount.startsWith(QLatin1Char('-')) ? QStringLiteral("Empfänger") : QStringLiteral("Auftraggeber"));
    m_contentPerson->setText(person);
    m_purpose->setText(purpose);
    m_iban->setText(ibanBic);

    // A receipt shows its preview and, until it is checked, the request to check the contents that
    // were read out. Another booking shows IBAN and BIC if there are any. Both branches set the
    // same five widgets because the row may have shown the other kind before.
    if (receipt) {
        m_ibanCaption->setVisible(false);
        m_iban->setVisible(false);
        m_preview->setPreviewInfo(item);
        m_preview->setVisible(true);
        m_hint->setVisible(!item.isDocumentChecked());
    } else {
        m_ibanCaption->setVisible(!ibanBic.isEmpty());
        m_iban->setVisible(!ibanBic.isEmpty());
        m_preview->setVisible(false);
        m_hint->setVisible(false);
    }

    // The open state is read from the proxy index, unlike the booking's data, which comes from the
    // source index.
    const AccordionState wanted =
        proxyIndex.data(BookingOverviewModel::FlagRole).toBool() ? AccordionOpen : AccordionClosed;
    // Compared before setState, since afterwards the two would be equal and the caller would not
    // learn of the change.
    const bool changed = m_part->state() != wanted;
    m_part->setState(wanted);
    // The visible rows and the open state are settled by now, so the size hint fits this booking.
    // The width stays as it is.
    resize(width(), sizeHint().height());
    // The object names of header and content were changed above. Style sheet rules are matched on
    // polishing, so the part is polished again.
    m_part->style()->unpolish(m_part);
    m_part->style()->polish(m_part);
    update();
    return changed;
}

// Gives the name as much of the header as it needs and the others can spare, through its minimum
// width. Example: the header is 800 wide and its layout needs at least 600 with the name at 10, so
// 200 are spare. A name that wants 150 gets 150, one that wants 300 gets 210 and is cut. In a
// header of 500 the spare width is negative and the name stays at 10.
void BookingOverviewAccordion::fitHeader()
{
    QLayout* layout = m_header ? m_header->layout() : nullptr;
    if (!layout || !m_person)
        return;
    const int wanted = m_person->fontMetrics().horizontalAdvance(m_person->fullText()) + 8;
    // Back to the smallest width before measuring. The minimum left by the last call would
    // otherwise count as needed, and the spare width would come out too small.
    m_person->setMinimumWidth(10);
    layout->invalidate();
    const int spare = m_header->width() - layout->minimumSize().width();
    // An empty name wants only 8 pixels, below the lower bound; the inner qMax keeps the upper
    // bound from falling under it.
    m_person->setMinimumWidth(qBound(10, 10 + spare, qMax(10, wanted)));
}

// Reads the row again from the stored indices after a slot has changed its data. The result is
// dropped, so a caller that needs to know about a changed open state must call setBookingIndex
// itself.
void BookingOverviewAccordion::refill()
{
    setBookingIndex(m_proxyIndex, m_sourceIndex);
}

// Depends on sender(): called directly and not through the button's signal, it emits nothing.
void BookingOverviewAccordion::onShowDocumentsClicked()
{
    if (auto* b = qobject_cast<QPushButton*>(sender()))
        emit ShowDocumentsClicked(b);
}

void BookingOverviewAccordion::onShowDialogsClicked()
{
    if (auto* b = qobject_cast<QPushButton*>(sender()))
        emit ShowDialogsClicked(b);
}

// Serves both the name and the category label and tells them apart by the sender. Only a text that
// is cut off gets a tooltip here.
void BookingOverviewAccordion::onLabelElideChanged(bool p_elided)
{
    auto* label = qobject_cast<Label*>(sender());
    if (!label)
        return;
    if (!p_elided) {
        label->setToolTip(QString());
        return;
    }
    if (label == m_categoryLink) {
        // The category's full text is the anchor element, so its tags are removed, on a copy
        // because remove works in place. What is left is still escaped and can go into the
        // tooltip's markup as it is.
        const QString text = label->fullText().contains(QLatin1Char('<'))
                                 ? QString(label->fullText()).remove(QRegularExpression(QStringLiteral("<[^>]*>")))
                                 : label->fullText();
        label->setToolTip(QStringLiteral("<b>Kategorie ändern</b>") + QStringLiteral("<p>Aktuelle Kategorie:")
                          + QStringLiteral("<br>") + text + QStringLiteral("</p>"));
    } else {
        // The name is plain text in the label, but a tooltip may be taken for rich text, so angle
        // brackets in a name must be escaped.
        label->setToolTip(label->fullText().toHtmlEscaped());
    }
}

// Builds the menu for the current row from the model's data at this moment. The caller must delete
// it, or menus would pile up as children of the accordion.
QMenu* BookingOverviewAccordion::buildContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("BookingOverviewMenu"));
    const int infoType = itemDataToInt(m_sourceIndex.data(BookingOverviewModel::InfoBookingTypeRole));
    const BoxItem item = m_sourceIndex.data(BookingOverviewModel::BoxItemRole).value<BoxItem>();
    const bool receipt = item.getType() == BoxItem::TypeReceipt;
    const bool assigned = m_sourceIndex.data(BookingOverviewModel::AssignedRole).toBool();
    // An entry that is not enabled is not connected either. The slots take no arguments and work
    // on the stored index.
    const auto add = [&](const QString& text, const QString& icon, bool enabled, void (BookingOverviewAccordion::*slot)()) {
        QAction* a = menu->addAction(BookingOverviewStyle::icon(icon), text);
        a->setEnabled(enabled);
        if (enabled)
            connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("Wert in die Zwischenablage kopieren"), QStringLiteral("ICON_KOPIEREN"), true,
        &BookingOverviewAccordion::slotCopyToClipboard);
    if (infoType != 2) {
        menu->addSeparator();
        if (receipt) {
            QAction* view = menu->addAction(BookingOverviewStyle::icon(QStringLiteral("ICON_BETRACHTER")),
                                            QStringLiteral("Beleg ansehen"));
            // Goes through the preview button's own click, so menu and preview open the receipt
            // the same way. setBookingIndex has given the button this receipt.
            connect(view, &QAction::triggered, m_preview, &QPushButton::click);
        }
        add(QStringLiteral("Kategorie ändern"), QStringLiteral("ICON_NAVI_BEARBEITUNGSTARTEN"), true,
            &BookingOverviewAccordion::slotCategoryChange);
        menu->addSeparator();
        // Of the two entries just one is enabled, the one that changes something. Both can
        // therefore share one toggling slot; the pair for checked and unchecked below works
        // likewise.
        add(QStringLiteral("Als verwendet markieren"), QStringLiteral("ICON_VERWENDETMARKIEREN"), !assigned,
            &BookingOverviewAccordion::slotToogleSetUsedUnused);
        add(QStringLiteral("Als unverwendet markieren"), QStringLiteral("ICON_UNVERWENDETMARKIEREN"), assigned,
            &BookingOverviewAccordion::slotToogleSetUsedUnused);
    }
    if (receipt) {
        menu->addSeparator();
        add(QStringLiteral("Als geprüft markieren"), QStringLiteral("ICON_OK_GRAU"), !item.isDocumentChecked(),
            &BookingOverviewAccordion::slotToogleCheckedUnchecked);
        add(QStringLiteral("Als ungeprüft markieren"), QStringLiteral("ICON_VAST_GRAU"), item.isDocumentChecked(),
            &BookingOverviewAccordion::slotToogleCheckedUnchecked);
        menu->addSeparator();
        add(QStringLiteral("Beleg löschen"), QStringLiteral("ICON_LOESCHEN"), true, &BookingOverviewAccordion::slotDeleteDocument);
    }
    for (QAction* a : menu->actions())
        a->setIconVisibleInMenu(true);
    return menu;
}

void BookingOverviewAccordion::slotBookingContextMenu()
{
    // The options button and the header's right click both end here. Only the button is a
    // QPushButton: the menu opens below it, and in the other case at the mouse pointer.
    QWidget* button = qobject_cast<QPushButton*>(sender());
    // exec returns when the menu is closed, so the menu can be deleted at the end of this method.
    std::unique_ptr<QMenu> menu(buildContextMenu());
    if (button)
        menu->exec(button->mapToGlobal(button->rect().bottomLeft()));
    else
        menu->exec(QCursor::pos());
}

void BookingOverviewAccordion::slotCopyToClipboard()
{
    bool ok = false;
    const EuroType amount = itemDataToEuro(m_sourceIndex.data(BookingOverviewModel::AmountRole), &ok);
    // A missing or null amount is copied as zero. The sign is dropped in the next line, so -12345
    // cents are copied as the amount of 12345 cents, with a comma as decimal separator.
    const qint64 cents = ok && !amount.isNull() ? amount.cents() : 0;
    const QString text = EuroType::fromCents(cents < 0 ? -cents : cents).getText(2, 16).replace(QLatin1Char('.'), QLatin1Char(','));
    QApplication::clipboard()->setText(text);
}

// Turns the current flag round through the source model, then fills the row again so that colours
// and style follow.
void BookingOverviewAccordion::slotToogleSetUsedUnused()
{
    const bool assigned = m_sourceIndex.data(BookingOverviewModel::AssignedRole).toBool();
    if (m_sourcemodel && m_sourceIndex.isValid())
        m_sourcemodel->setData(m_sourceIndex, !assigned, BookingOverviewModel::AssignedRole);
    refill();
}

void BookingOverviewAccordion::slotCategoryLinkClicked(QString)
{
    slotCategoryChange();
}

void BookingOverviewAccordion::slotCategoryChange()
{
    const QString categoryId = m_sourceIndex.data(BookingOverviewModel::CategoryIdRole).toString();
    const QString bookingId = m_sourceIndex.data(BookingOverviewModel::IdRole).toString();
    BookingPlugin* p = plugin();
    if (!p)
        return;
    // The item is looked up by id among the plugin's own items, not taken from the model, and is
    // sent with its present category id. If no item has this id, nothing is emitted.
    for (const BoxItem& item : p->getBoxItems(false))
        if (item.getID() == bookingId) {
            emit onCategoryChange(categoryId, {item});
            return;
        }
}

void BookingOverviewAccordion::showCloudError(const QString& text, const QString& title)
{
    // The service's text is shown as it came, never read as markup or macros.
    const QString shown = text.trimmed().isEmpty() ? QStringLiteral("Es ist ein interner Fehler aufgetreten.")
                                                   : kx_macroLiteral(text.trimmed().toHtmlEscaped());
    kltMessageError(this, shown, false, title);
}

// Turns the receipt's checked mark round. The order is log-in, state of the document box, cloud,
// plugin, model; leaving at any step before the cloud has accepted the change keeps the local data
// and the row as they were.
void BookingOverviewAccordion::slotToogleCheckedUnchecked()
{
    // A copy: the new mark exists only here until the cloud has taken it.
    BoxItem item = m_sourceIndex.data(BookingOverviewModel::BoxItemRole).value<BoxItem>();
    item.setDocumentChecked(!item.isDocumentChecked());
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud->isLoggedIn()) {
        kxCloudLoginDialog::showIfNeed(this);
        // Tested again because the dialog can be closed without logging in.
        if (!cloud->isLoggedIn())
            return;
    }
    // Only status 2 lets the change through. With 0 the status is loaded once; if it is still not
    // 2, the user is told that the document box is not set up.
    if (cloud->lastDokaloStatus() != 2) {
        // Asked once when the status is not known yet.
        bool active = false;
        if (cloud->lastDokaloStatus() == 0)
            cloud->loadDokaloStatus(active);
        if (cloud->lastDokaloStatus() != 2) {
            kltMessageError(this, QStringLiteral("Sie haben die $TR(DOKALO) noch nicht eingerichtet."), false,
                            QStringLiteral("Fehler"));
            return;
        }
    }
    // Declared outside the block, which ends the progress window's life before an error message
    // can open.
    kxCloudAccessManager::Error error;
    {
        // The pending window stays while the receipt goes to the document box.
        kxProgressDialog progress(this);
        progress.setWindowTitle(QStringLiteral("Daten werden aktualisiert..."));
        progress.setLabelText(QStringLiteral("Daten werden aktualisiert..."));
        progress.startPending();
        error = cloud->updateDokaloItem(item);
        progress.hide();
    }
    if (!error.isOk()) {
        showCloudError(error.text(), QStringLiteral("Fehler"));
        return;
    }
    // updateBoxItems demands a counter; its value is not used here.
    int count = 0;
    if (BookingPlugin* p = plugin())
        p->updateBoxItems({item}, count);
    // The model gets the mark as well as the plugin, because refill reads the row from the model.
    if (m_sourcemodel && m_sourceIndex.isValid())
        m_sourcemodel->setData(m_sourceIndex, item.isDocumentChecked(), BookingOverviewModel::DocumentCheckedRole);
    refill();
}

// Deletes the receipt after a question, first in the cloud and then locally. If the cloud reports
// an error, the receipt stays in the plugin and in the list.
void BookingOverviewAccordion::slotDeleteDocument()
{
    KltServices::Message question(
        this, QStringLiteral("Beleg wirklich löschen?"),
        QStringLiteral("Wenn Sie den Beleg löschen, wird er aus der $TR(DOKALO) entfernt. Sie können ihn dann nicht mehr "
                       "für Ihre Steuererklärungen verwenden. Beträge, die Sie bereits in Ihrer Steuererklärung "
                       "eingetragen haben, bleiben unverändert.<br/><br/>Möchten Sie den Beleg jetzt löschen?"),
        DialogButton::Custom2 | DialogButton::Cancel, DialogButton::Cancel);
    question.setButtonText(DialogButton::Custom2, QStringLiteral("Löschen"));
    question.setIcon(KltServices::MessageIcon::Question);
    // Cancel is the default button, and any result other than the delete button ends here.
    if (question.exec() != int(DialogButton::Custom2))
        return;
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    kxCloudLoginDialog::showIfNeed(this);
    if (!cloud->isLoggedIn())
        return;
    // A copy of the item, so it is still at hand for the plugin once the cloud call has returned.
    const BoxItem item = m_sourceIndex.data(BookingOverviewModel::BoxItemRole).value<BoxItem>();
    kxCloudAccessManager::Error error;
    {
        // The wait cursor lasts until the end of this block, so it is gone before an error message
        // appears.
        KltServices::WaitCursor wait;
        error = cloud->deleteDokaloItem(item.getID());
    }
    if (!error.isOk()) {
        showCloudError(error.text(), QStringLiteral("Fehler"));
        return;
    }
    int count = 0;
    if (BookingPlugin* p = plugin())
        p->deleteBoxItems({item}, count);
    // The row is not filled again, since its receipt has just been deleted. Whoever receives this
    // signal has to build the list anew.
    emit onRebuild();
}

} // namespace KLT
