#pragma once
// What the roads of the cash-basis and VAT modes do as a user: the start
// assistant answered, an entry of a main-window flyout chosen, a field of a
// form page found, and the page of the advance returns with its takeover.
#include <mainapp/filing/ustvaabgabe.h>
#include <mainapp/modes/eurstartassi.h>
#include <platform/gui/kxformview.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/widgets/kltflyout.h>
#include <platform/widgets/kltpopupflyout.h>
#include <tests/mainapp/programrun.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace EurRoad {

// The start assistant answered: name and business, the mode's year, SKR03,
// liable to VAT; with an address, quarterly returns taxed on amounts
// received.
inline int fillWizard(QDialog* dialog, bool withAddress)
{
    auto* wizard = dialog->findChild<KLT::Wizard*>(QStringLiteral("EurStartWizard"));
    if (!wizard)
        return QDialog::Rejected;
    dialog->findChild<QWidget*>(QStringLiteral("name"))->findChild<QLineEdit*>()->setText(QStringLiteral("Erika Beispiel"));
    wizard->showNextStep();
    dialog->findChild<QWidget*>(QStringLiteral("betrieb"))->findChild<QLineEdit*>()->setText(QStringLiteral("Radladen Beispiel"));
    if (withAddress) {
        dialog->findChild<QLineEdit*>(QStringLiteral("strasse"))->setText(QStringLiteral("Hafenstraße 12"));
        dialog->findChild<QLineEdit*>(QStringLiteral("plz"))->setText(QStringLiteral("20457"));
        dialog->findChild<QLineEdit*>(QStringLiteral("ort"))->setText(QStringLiteral("Hamburg"));
    }
    wizard->showNextStep();
    wizard->showNextStep();
    dialog->findChild<QWidget*>(QStringLiteral("kontenrahmen"))->findChild<QComboBox*>()->setCurrentIndex(0);
    wizard->showNextStep();
    dialog->findChild<QWidget*>(QStringLiteral("umsatzsteuer"))->findChild<QComboBox*>()->setCurrentIndex(1);
    if (withAddress) {
        dialog->findChild<QComboBox*>(QStringLiteral("voranmeldungszeitraum"))->setCurrentIndex(0);
        dialog->findChild<QComboBox*>(QStringLiteral("besteuerungsart"))->setCurrentIndex(0);
    }
    return wizard->finish() ? QDialog::Accepted : QDialog::Rejected;
}

// The entry of the flyout a main-window slot opens, chosen; false when it is not there.
inline bool triggerFlyoutEntry(const char* slot, const QString& text)
{
    QMetaObject::invokeMethod(QuonProgramRun::mainWindow(), slot);
    kltCommandLinkFlyout* flyout = kltCommandLinkFlyout::lastShown();
    if (!flyout)
        return false;
    for (int i = 0; i < flyout->entries().size(); ++i)
        if (flyout->entries().at(i).text == text) {
            flyout->trigger(i);
            return true;
        }
    return false;
}

// The row of a field in a form page's view; -1 when it has none.
inline int rowOf(kxFormView* view, const char* field)
{
    for (int row = 0; view && row < view->rowCount(); ++row)
        if (view->fieldAt(row) == QLatin1String(field))
            return row;
    return -1;
}

// The page of the advance returns (instance 0: the list's page).
inline kxDlgPathDialog* ustvaPage(int instance = 0)
{
    QString path = QString::fromLatin1(UStVAAbgabe::NodePath);
    if (instance > 0)
        path += QStringLiteral("{%1}").arg(instance);
    return kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(path);
}

// A new advance return added on the list's page, its period typed.
inline void addReturn(QuonProgramRun::ProgramRun& run, const QString& zeitraum)
{
    kxDlgPathDialog* page = ustvaPage();
    kxFormView* view = page ? page->formView() : nullptr;
    run.check(view != nullptr, QStringLiteral("Seite der Voranmeldungen"));
    if (!view)
        return;
    view->addInstance(0);
    const int row = rowOf(view, "va10_Zeitraum");
    run.check(row >= 0 && view->setFieldText(row, zeitraum), QStringLiteral("Zeitraum"));
}

// "Übernahme aus den Buchungen" on the first return's page.
inline void pressTakeover(QuonProgramRun::ProgramRun& run)
{
    kxDlgPathDialog* page = ustvaPage(1);
    auto* button = page ? page->findChild<QPushButton*>(QStringLiteral("action_UStVA_Uebernahme")) : nullptr;
    run.check(button != nullptr, QStringLiteral("Knopf Übernahme"));
    if (button)
        button->click();
}

// The first return's rows ("record\field = value") and its Kz. 83 line as shown.
inline void readReturn(QStringList& rows, QString& kz83)
{
    kxDlgPathDialog* page = ustvaPage(1);
    if (!page)
        return;
    rows = page->formView()->rowTexts();
    if (auto* label = page->findChild<QLabel*>(QStringLiteral("ustvaKz83")))
        kz83 = label->text();
}

} // namespace EurRoad
