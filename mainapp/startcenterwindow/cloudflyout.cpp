/*
 * Builds a popup with the account name, a list of command buttons and the logout. The constructor
 * creates all of it for the case open at that moment, so a new popup is needed after the case
 * changes. A command button closes the popup and queues its command string to the main window,
 * while the logout is only signalled to whoever connected to it. showFlyout places and shows the
 * finished popup.
 */
#include "cloudflyout.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxmainwindow.h>

#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

namespace KLT {

namespace {
QString expanded(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}
} // namespace

CloudRibbonFlyout::CloudRibbonFlyout(QWidget* parent, const QRect& anchor, int, QWidget* mainWindow)
    : QFrame(parent, Qt::Popup), m_anchor(anchor), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("CloudRibbonFlyout"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    auto* title = new QLabel(expanded(QStringLiteral("$TR(TAVIREL)")), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* account = new QLabel(this);
    // Plain text keeps an account name with "<" or "&" from being read as markup.
    account->setTextFormat(Qt::PlainText);
    account->setText(QStringLiteral("Angemeldet als %1").arg(kxCloudAccessManager::getInstance()->accountName()));
    layout->addWidget(account);
    layout->addSpacing(6);

    // At most one of the two move entries is offered: download for a case in the cloud store,
    // upload for another one. With no open file, or a main window of a different type, both are
    // left out.
    const auto* project = qobject_cast<const kxProjectMainWindow*>(mainWindow);
    const QString open = project ? project->getFName(0) : QString();
    if (!open.isEmpty() && kxNimbraUtils::isNimbraFall(open))
        addEntry(QStringLiteral("Geöffnete Datei auf den lokalen Rechner verschieben"), QStringLiteral("downloadopenfile"));
    else if (!open.isEmpty())
        addEntry(expanded(QStringLiteral("Geöffnete Datei in $TR(TAVIREL) verschieben")), QStringLiteral("uploadopenfile"));
    addEntry(expanded(QStringLiteral("Datei in $TR(TAVIREL) speichern")), QStringLiteral("uploadnew"));
    addEntry(expanded(QStringLiteral("Datei aus $TR(TAVIREL) auf den lokalen Rechner verschieben")), QStringLiteral("remove"));
    addEntry(expanded(QStringLiteral("ELSTER-Zertifikat in $TR(TAVIREL) speichern")), QStringLiteral("uploadelsterzertifikat"));
    addEntry(expanded(QStringLiteral("ELSTER-Zertifikat aus $TR(TAVIREL) laden")), QStringLiteral("downloadelsterzertifikat"));
    addEntry(expanded(QStringLiteral("Mein $TR(TAVIREL) im Browser öffnen")), QStringLiteral("openmytavirel"));
    addEntry(expanded(QStringLiteral("Was ist $TR(TAVIREL)?")), QStringLiteral("about"));
    layout->addSpacing(6);
    auto* logout = new QPushButton(QStringLiteral("Abmelden"), this);
    // The object name is what entry() searches for, so the logout is found by "abmelden" just as
    // the others are by their command.
    logout->setObjectName(QStringLiteral("abmelden"));
    logout->setFlat(true);
    connect(logout, &QPushButton::clicked, this, [this] {
        // The signal goes out before close(), because a popup with WA_DeleteOnClose is given up
        // for deletion there.
        emit logoutClicked();
        close();
    });
    layout->addWidget(logout);
}

void CloudRibbonFlyout::addEntry(const QString& text, const QString& command)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(command);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("text-align: left;"));
    // The command is captured by value, since the reference ends with addEntry. The queued call
    // lets the popup close and the click finish before the main window acts.
    connect(button, &QPushButton::clicked, this, [this, command] {
        close();
        if (m_mainWindow)
            QMetaObject::invokeMethod(m_mainWindow, "nimbraAction", Qt::QueuedConnection,
                                      Q_ARG(QString, QStringLiteral("Backstage.Nimbra.") + command));
    });
    layout()->addWidget(button);
}

QPushButton* CloudRibbonFlyout::entry(const QString& command) const
{
    return findChild<QPushButton*>(command);
}

void CloudRibbonFlyout::showFlyout()
{
    adjustSize();
    // bottomLeft() is the last row inside the rectangle: for a button at y 100 with height 30 it
    // is 129, so the popup starts at 131.
    move(m_anchor.bottomLeft() + QPoint(0, 2));
    show();
}

} // namespace KLT
