#include "kltdialog.h"

#include "kltcss.h"
#include "kltresources.h"

#include <platform/services/dialogbutton.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSizeGrip>
#include <QVBoxLayout>

namespace KLT {

Dialog::Dialog(QWidget* parent) : QDialog(parent) {}

Dialog::Dialog(QWidget* parent, int element, unsigned int buttons, unsigned int defaultButton, int flags)
    : QDialog(parent, (flags & 4) ? Qt::Tool : Qt::Dialog), m_framed(true), m_element(element)
{
    setProperty("element", element);
    buildFrame(buttons, defaultButton);
    setStyleSheet(Css::css(element));
}

Dialog::~Dialog() = default;

void Dialog::buildFrame(unsigned int buttons, unsigned int defaultButton)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_titleBar = new QFrame(this);
    m_titleBar->setObjectName(QStringLiteral("frameTitleBar"));
    auto* title = new QHBoxLayout(m_titleBar);
    title->setContentsMargins(20, 8, 10, 8);
    m_title = new QLabel(m_titleBar);
    m_title->setObjectName(QStringLiteral("labelTitle"));
    m_title->setFont(Font::normal(Font::Large));
    title->addWidget(m_title, 1);
    m_help = new QPushButton(QStringLiteral("?"), m_titleBar);
    m_help->setObjectName(QStringLiteral("buttonHelp"));
    m_help->setToolTip(QStringLiteral("Hilfe"));
    m_help->setAutoDefault(false);
    m_help->setFixedSize(25, 25);
    connect(m_help, &QPushButton::clicked, this, [this] { emit helpClicked(windowFilePath()); });
    title->addWidget(m_help);
    m_close = new QPushButton(QStringLiteral("×"), m_titleBar);
    m_close->setObjectName(QStringLiteral("buttonClose"));
    m_close->setToolTip(QStringLiteral("Schließen"));
    m_close->setAutoDefault(false);
    m_close->setFixedSize(25, 25);
    m_close->hide();
    connect(m_close, &QPushButton::clicked, this, [this] { standardButtonClicked(DialogButton::Close); });
    title->addWidget(m_close);
    outer->addWidget(m_titleBar);

    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_contentLayout, 1);

    m_actionBar = new QFrame(this);
    m_actionBar->setObjectName(QStringLiteral("frameActionBar"));
    m_actionLayout = new QHBoxLayout(m_actionBar);
    m_actionLayout->setContentsMargins(20, 10, 20, 10);
    m_actionLayout->addStretch(1);
    for (unsigned int b : DialogButton::split(buttons)) {
        auto* button = new QPushButton(DialogButton::text(b), m_actionBar);
        button->setAutoDefault(false);
        button->setDefault(b == defaultButton);
        m_actionLayout->addWidget(button);
        m_buttons << qMakePair(b, button);
        connect(button, &QPushButton::clicked, this, [this, b] { standardButtonClicked(b); });
    }
    outer->addWidget(m_actionBar);
    m_actionBar->setVisible(!m_buttons.isEmpty());
}

void Dialog::standardButtonClicked(unsigned int which)
{
    m_clicked = which;
    switch (which) {
    case DialogButton::Ok:
    case DialogButton::Yes:
    case DialogButton::Save:
    case DialogButton::Finish:
    case DialogButton::Apply:
        accept();
        break;
    case DialogButton::Help:
        emit helpClicked(windowFilePath());
        break;
    default:
        reject();
        break;
    }
}

void Dialog::enableResize(bool on)
{
    if (!m_framed)
        return;
    setSizeGripEnabled(on);
}

void Dialog::enableCloseButton(bool on)
{
    if (m_close)
        m_close->setVisible(on);
}

void Dialog::setWindowTitle(const QString& title)
{
    QDialog::setWindowTitle(title);
    if (m_title)
        m_title->setText(title);
}

void Dialog::setContent(QWidget* content, Qt::Alignment alignment)
{
    if (!m_framed || content == m_content)
        return;
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content)
        m_contentLayout->addWidget(content, 1, alignment);
}

void Dialog::setExtraActionBarWidget(QWidget* widget)
{
    if (!m_framed || widget == m_extra)
        return;
    if (m_extra) {
        m_extra->hide();
        m_extra->deleteLater();
    }
    m_extra = widget;
    if (widget) {
        widget->setParent(m_actionBar);
        m_actionLayout->insertWidget(0, widget, 1);
        widget->show();
        m_actionBar->show();
    }
}

void Dialog::setActionBarDarkBackground(bool on)
{
    if (m_actionBar)
        m_actionBar->setProperty("dark", on);
}

QPushButton* Dialog::button(unsigned int which) const
{
    for (const auto& b : m_buttons)
        if (b.first == which)
            return b.second;
    return nullptr;
}

void Dialog::accept()
{
    if (checkAccept())
        QDialog::accept();
}

void Dialog::reject()
{
    if (checkReject())
        QDialog::reject();
}

bool Dialog::event(QEvent* event)
{
    return QDialog::event(event);
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    QDialog::keyPressEvent(event);
}

} // namespace KLT
