// The ELSTER filing of the main window: the submission of command 3066, the
// filing wizards the framework asks for, and the ELSTER stack's messages.
#include "kxqvkmainwindow.h"

#include "commandavailability.h"

#include <platform/core/datenbase.h>
#include <platform/elster/elsterwizard.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QDialog>
#include <QVBoxLayout>

namespace {

// Runs a wizard modally in a frame of its own; true when it finished.
bool runWizard(QWidget* parent, KLT::Wizard* wizard)
{
    QDialog frame(parent);
    frame.setWindowTitle(wizard->windowTitle());
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    wizard->setParent(&frame);
    layout->addWidget(wizard);
    QObject::connect(wizard, &KLT::Wizard::finished, &frame, &QDialog::accept);
    QObject::connect(wizard, &KLT::Wizard::cancelled, &frame, &QDialog::reject);
    frame.resize(760, 520);
    wizard->start();
    return KltServices::Interaction::execDialog(&frame) == QDialog::Accepted;
}

} // namespace

QWidget* kxQvkMainWindow::createWizzard(int kind, QString& name, BesitzerType person)
{
    switch (kind) {
    case 1:
        return new KLT::ElsterabgabeWizard(name, person, nullptr);
    case 3: {
        auto* wizard = new KLT::ElsterstapelWizard(name, person, nullptr);
        connect(wizard, &KLT::ElsterstapelWizard::wizardClosingSuccessfully, this,
                &kxQvkMainWindow::showElsterStapelSuccessMessage, Qt::QueuedConnection);
        return wizard;
    }
    case 0:
    case 4:
        // The assessment check and the sending service come with their subsystems.
        kx_logInfo(QStringLiteral("createWizzard %1: noch nicht verfügbar").arg(kind));
        return nullptr;
    default:
        KLT_LOG_ASSERT(QStringLiteral("kxQvkMainWindow::createWizzard unbekannter wizzard"));
        return nullptr;
    }
}

int kxQvkMainWindow::startElsterAbgabe(kxCommandEvt* event)
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer) {
        kltMessageHinweis(this, QStringLiteral("Bitte öffnen Sie zuerst einen Fall."), false, QStringLiteral("ELSTER"));
        return 1;
    }
    // Parameter 1 the taxpayer, 2 the spouse; otherwise the couple when the
    // spouse is entered.
    const unsigned param = event ? unsigned(event->getLParam()) : 0u;
    const DatenBase* spouse = steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0006_"));
    const BesitzerType person = param == 1u   ? BESITZER_STPFL
                                : param == 2u ? BESITZER_EHEGATTE
                                : (spouse && !spouse->isAllEmpty()) ? BESITZER_BEIDE
                                                                     : BESITZER_STPFL;
    QString name = QStringLiteral("ElsterAbgabe");
    QWidget* wizard = createWizzard(1, name, person);
    if (auto* w = qobject_cast<KLT::Wizard*>(wizard))
        runWizard(this, w);
    else
        delete wizard;
    return 1;
}

void kxQvkMainWindow::showElsterStapel()
{
    KLT::global::PostQtWmCommand(*this, 1418, 0);
}

void kxQvkMainWindow::showElsterStapelSuccessMessage()
{
    using Message = KltServices::SelectionMessage<int>;
    const int answer = Message::select(
        this, QStringLiteral("Daten erfolgreich abgelegt"),
        QStringLiteral("Die Daten liegen nun auf dem ELSTER-Stapel und warten darauf von Ihnen abgeschickt zu werden."),
        QString(), {{1, "ICON_ELSTERSTAPEL", QSize(24, 24), QStringLiteral("ELSTER-Stapel öffnen")}},
        KLT::DialogButton::ButtonType(1), QString());
    if (answer == 1)
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            KLT::global::PostQtWmCommand(*main, 1418, 0);
}
