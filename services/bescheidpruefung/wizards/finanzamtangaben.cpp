/*
 * Lets the user enter the tax office's details in a modal dialog and hands them over to be kept
 * with the case. One FinanzamtInfo record carries the data all the way: it is read from the wizard
 * data, shown in line edits, overwritten from them on acceptance and passed to
 * setFinanzamtAnschrift. Cancelling leaves before the record is touched, so nothing is stored.
 */
#include "finanzamtangaben.h"

#include <platform/core/projektindex.h>
#include <platform/services/interaction.h>
#include <services/musterbriefe/musterbrieftext.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace KLT {

bool editFinanzamtAngaben(QWidget* parent)
{
    // Without an active case there is nothing to read from or keep the details with, so the dialog
    // is not even built.
    if (!GetSteuerPtr(ProjektIndex::activeIndex()))
        return false;
    BescheidpruefungWizardData data{QStringLiteral("Finanzamt")};
    BescheidpruefungWizardData::FinanzamtInfo fa = data.getFinanzamtInfo();
    // Decides three things below: the wording of the hint, whether the name can be edited, and
    // whether it is read back.
    const bool nameFromCase = BescheidpruefungWizardData::finanzamtNameDesFalls().isEmpty() == false;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("einspruch-finanzamt-anschrift"));
    dialog.setWindowTitle(QStringLiteral("Anschrift des Finanzamts"));
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel(nameFromCase ? QStringLiteral("%1: die Anschrift steht im Kopf Ihres Steuerbescheids.")
                                               .arg(Musterbriefe::finanzamtName(fa.name).toHtmlEscaped())
                                         : QStringLiteral("Name und Anschrift Ihres Finanzamts stehen im Kopf Ihres "
                                                          "Steuerbescheids."),
                            &dialog));
    // Each edit is a child of the dialog on the stack, so the returned pointers hold until this
    // function returns and need no delete.
    const auto field = [&](const QString& label, const char* name, const QString& value) {
        auto* edit = new QLineEdit(value, &dialog);
        edit->setObjectName(QString::fromLatin1(name));
        form->addRow(label, edit);
        return edit;
    };
    // A name the case gives (its tax number page) is changed there, not here.
    QLineEdit* name = field(QStringLiteral("Finanzamt"), "name", fa.name);
    name->setReadOnly(nameFromCase);
    if (nameFromCase)
        name->setToolTip(QStringLiteral("Den Namen des Finanzamts ändern Sie auf der Seite der Steuernummer."));
    QLineEdit* strasse = field(QStringLiteral("Straße und Hausnummer"), "strasse", fa.strasse);
    QLineEdit* plz = field(QStringLiteral("Postleitzahl"), "plz", fa.plz);
    QLineEdit* ort = field(QStringLiteral("Ort"), "ort", fa.ort);
    QLineEdit* zeiten = field(QStringLiteral("Öffnungszeiten"), "oeffnungszeiten", fa.oeffnungszeiten);
    QLineEdit* telefon = field(QStringLiteral("Telefon"), "telefon", fa.telefon);
    QLineEdit* fax = field(QStringLiteral("Fax"), "fax", fa.fax);
    QLineEdit* email = field(QStringLiteral("E-Mail"), "email", fa.email);
    QLineEdit* internet = field(QStringLiteral("Internet"), "internet", fa.internet);
    QLineEdit* postfach = field(QStringLiteral("Postfach"), "postfach", fa.postfach);
    QLineEdit* postfachPlz = field(QStringLiteral("Postleitzahl des Postfachs"), "postfachplz", fa.postfachPlz);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Übernehmen"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // The edits are read only after acceptance; any other result returns with fa unused.
    if (KltServices::Interaction::execDialog(&dialog) != QDialog::Accepted)
        return false;
    // A name given by the case stays in fa as getFinanzamtInfo delivered it.
    if (!nameFromCase)
        fa.name = name->text().simplified();
    // simplified() trims the ends and reduces inner runs of white space to one blank: "  Hauptstr.
    // 5 " becomes "Hauptstr. 5". No field is mandatory, so a cleared one is handed on empty.
    fa.strasse = strasse->text().simplified();
    fa.plz = plz->text().simplified();
    fa.ort = ort->text().simplified();
    fa.oeffnungszeiten = zeiten->text().simplified();
    fa.telefon = telefon->text().simplified();
    fa.fax = fax->text().simplified();
    fa.email = email->text().simplified();
    fa.internet = internet->text().simplified();
    fa.postfach = postfach->text().simplified();
    fa.postfachPlz = postfachPlz->text().simplified();
    // The whole record goes back at once. As fa began as the stored state, a member the dialog
    // does not show keeps its value.
    BescheidpruefungWizardData::setFinanzamtAnschrift(fa);
    return true;
}

} // namespace KLT
