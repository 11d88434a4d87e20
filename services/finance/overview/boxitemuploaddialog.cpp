/*
 * Gathers files in a drop area and turns each one into a progress row, passing its path to an
 * uploader function if one is set. The drop area's signals drive the flow: in the immediate mode
 * an added path goes straight to addProgressRow, otherwise paths collect until the upload button
 * sends them there together. The uploader runs synchronously inside addProgressRow, so a row shows
 * its outcome when that call returns. The row layout is the only record of the rows, and closing
 * asks for confirmation as long as it holds one.
 */
#include "boxitemuploaddialog.h"

#include <platform/services/dialogbutton.h>
#include <platform/services/message.h>
#include <platform/widgets/button.h>
#include <platform/widgets/dropwidget.h>
#include <platform/widgets/groupbox.h>
#include <platform/widgets/kltresources.h>
#include <platform/widgets/label.h>
#include <platform/widgets/progresscontrol.h>
#include <platform/widgets/zoomslider.h>

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace KLT {

BoxItemUploadDialog::BoxItemUploadDialog(const BoxItemUploadTexts& texts, QWidget* parent, int mode)
    : Dialog(parent, 16, DialogButton::Close, DialogButton::NoButton, 0), m_mode(mode), m_texts(texts)
{
    setObjectName(QStringLiteral("KLTBoxItemUploadDialog"));
    enableResize(true);
    enableCloseButton(true);
    setWindowTitle(m_texts.title);
    // buildContent reads m_mode and m_texts, set in the initializer list, and creates the widgets
    // that updateUploadButton then looks at, so this order has to stay.
    setContent(buildContent());
    updateUploadButton();
    setActionBarDarkBackground(true);
}

QWidget* BoxItemUploadDialog::buildContent()
{
    auto* content = new QWidget;
    content->setMinimumWidth(700);
    auto* layout = new QVBoxLayout(content);
    layout->setAlignment(Qt::AlignTop);
    layout->setContentsMargins(20, 10, 20, 10);

    auto* description = new Label(m_texts.description, content);
    description->setWordWrap(true);
    description->setFont(Font::normal(3));
    layout->addWidget(description);

    m_drop = new DropWidget(content, m_mode);
    m_drop->setDefaultButton(true);
    m_drop->setLabelText(m_texts.dropLabelText);
    m_drop->setButtonText(m_texts.dropButtonText);
    connect(m_drop, &DropWidget::pathAdded, this, &BoxItemUploadDialog::pathAdded_slot);
    connect(m_drop, &DropWidget::pathRemoved, this, &BoxItemUploadDialog::pathRemoved_slot);
    if (m_mode == DropWidget::Immediate)
        m_drop->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    else
        m_drop->setSizePolicy(m_drop->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    layout->addWidget(m_drop);

    // In the immediate mode no button is made and m_upload stays null, which is why
    // updateUploadButton tests it.
    if (m_mode != DropWidget::Immediate) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        m_upload = new Button(m_texts.uploadButtonText, content);
        connect(m_upload, &QPushButton::clicked, this, &BoxItemUploadDialog::uploadButtonClicked_slot);
        row->addStretch(1);
        row->addWidget(m_upload);
        row->addStretch(1);
        layout->addLayout(row);
    }

    m_rowBox = new GroupBox(m_texts.rowBoxTitle, content);
    m_rowBox->setFont(Font::normal(3));
    m_rowBox->setMinimumHeight(220);
    auto* boxLayout = new QVBoxLayout(m_rowBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_rowBox);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAutoFillBackground(true);
    QPalette transparent = m_scroll->palette();
    transparent.setColor(QPalette::Window, Qt::transparent);
    m_scroll->setPalette(transparent);
    auto* scrolled = new QWidget;
    scrolled->setAutoFillBackground(true);
    scrolled->setPalette(transparent);
    auto* scrolledLayout = new QVBoxLayout(scrolled);
    scrolledLayout->setContentsMargins(0, 0, 0, 0);
    // The rows get a layout of their own, apart from the stretch below it that keeps them at the
    // top; thus index 0 is the top row and the layout's count covers rows alone.
    m_rowList = new QVBoxLayout;
    m_rowList->setContentsMargins(0, 0, 0, 0);
    scrolledLayout->addLayout(m_rowList);
    scrolledLayout->addStretch(1);
    m_scroll->setWidget(scrolled);
    boxLayout->addWidget(m_scroll);
    layout->addWidget(m_rowBox);
    if (m_mode == DropWidget::Immediate)
        m_rowBox->hide();
    return content;
}

QList<ProgressControl*> BoxItemUploadDialog::rows() const
{
    QList<ProgressControl*> out;
    // Index order is top to bottom, so the newest row comes first; without a layout the result is
    // empty.
    for (int i = 0; m_rowList && i < m_rowList->count(); ++i)
        if (auto* row = qobject_cast<ProgressControl*>(m_rowList->itemAt(i)->widget()))
            out << row;
    return out;
}

void BoxItemUploadDialog::updateUploadButton()
{
    if (m_upload)
        m_upload->setEnabled(m_drop && m_drop->itemCount() > 0);
}

void BoxItemUploadDialog::pathAdded_slot(QString p_path, QString p_text)
{
    if (m_mode != DropWidget::Immediate) {
        updateUploadButton();
        return;
    }
    addProgressRow(p_path, p_text);
    m_drop->removeItemWidget(p_path);
}

void BoxItemUploadDialog::pathRemoved_slot(QString)
{
    updateUploadButton();
}

void BoxItemUploadDialog::uploadButtonClicked_slot()
{
    // QMap iterates its paths in ascending order.
    const QMap<QString, QString> items = m_drop->items();
    // The local map stays unchanged while removeItemWidget empties the drop area. As each row is
    // inserted on top, paths a, b, c end up as rows c, b, a.
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        addProgressRow(it.key(), it.value());
        m_drop->removeItemWidget(it.key());
    }
    updateUploadButton();
}

void BoxItemUploadDialog::addProgressRow(const QString& path, const QString& text)
{
    // buildContent hides the box in the immediate mode; the first row brings it up and the dialog
    // grows to fit. Removing rows later does not hide it again.
    if (m_rowBox->isHidden()) {
        m_rowBox->show();
        adjustSize();
    }
    if (!m_rowList)
        return;
    auto* row = new ProgressControl;
    connect(row, &ProgressControl::deleted, this, &BoxItemUploadDialog::progressDeleted_slot);
    row->setText(text);
    row->setMaxValue(100);
    row->setProgress(0);
    m_rowList->insertWidget(0, row);
    if (!m_uploader)
        return;
    // An empty answer means success. On failure the row stays at 0 of 100 and m_uploaded is not
    // raised: three files with one failure count 2.
    const QString error = m_uploader(path);
    if (error.isEmpty()) {
        row->setProgress(100);
        ++m_uploaded;
    } else {
        // The two-argument arg() fills both places in one pass, so a "%2" inside a file name is
        // not taken for a placeholder.
        row->setText(QStringLiteral("%1 – nicht hochgeladen: %2").arg(text, error));
    }
}

void BoxItemUploadDialog::progressDeleted_slot()
{
    // sender() is set only when a signal calls this slot; a direct call finds no row and does
    // nothing.
    auto* row = qobject_cast<ProgressControl*>(sender());
    if (!row)
        return;
    row->hide();
    // Taken out of the layout at once, so rows() no longer counts it when the dialog is closed.
    // The deletion waits for the event loop because the row is still emitting its signal here.
    m_rowList->removeWidget(row);
    row->deleteLater();
}

bool BoxItemUploadDialog::event(QEvent* event)
{
    if (event->type() == CustomEvent::InterfaceModeChange)
        return true;
    return Dialog::event(event);
}

void BoxItemUploadDialog::reject()
{
    // Escape and close requests leave the dialog and its rows as they are.
}

void BoxItemUploadDialog::standardButtonClicked(unsigned int which)
{
    if (which != DialogButton::Close && which != DialogButton::Cancel) {
        Dialog::standardButtonClicked(which);
        return;
    }
    if (!rows().isEmpty() && !confirmClose())
        return;
    // Ends the dialog through QDialog::done because reject() does nothing here. The result is
    // Rejected even after successful uploads; uploadedCount() tells how many went.
    QDialog::done(QDialog::Rejected);
}

// Virtual, so a subclass can replace the question. Any answer but Ok keeps the dialog open.
bool BoxItemUploadDialog::confirmClose()
{
    const unsigned int answer = KltServices::showMessage(this, m_texts.closeQuestionTitle, m_texts.closeQuestionText,
                                                         KltServices::MessageIcon::None,
                                                         DialogButton::Ok | DialogButton::Cancel, DialogButton::Ok);
    return answer == DialogButton::Ok;
}


} // namespace KLT
