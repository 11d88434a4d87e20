/*
 * Sets up the data retrieval in two visits: the first orders activation codes for the chosen
 * persons, a later one takes the codes from the letters and activates the retrieval.
 * startAbrufEinrichtung leads through it: after the login it asks the service for the status, and
 * that number picks the branch. A status of 2 or more means finished, 1 asks for the codes, and a
 * lower one opens the order dialog. No progress is stored here, so each call begins with the
 * service's answer. The two dialogs just collect input; sending it is left to
 * startAbrufEinrichtung.
 */
#include "abrufeinrichtung.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/personenlist.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Datenabruf einrichten");

// A name of nothing but blanks counts as missing. Person 2 is then labelled as spouse, and any
// other number as the taxpayer.
QString personName(const kxAbrufPerson& p)
{
    if (!p.name.trimmed().isEmpty())
        return p.name.trimmed();
    return p.person == 2 ? QStringLiteral("Ehegatte/Lebenspartner") : QStringLiteral("Steuerpflichtige Person");
}

// Eleven digits of which the first is not zero: "10000000000" passes, "01234567890" and a number
// of ten digits do not. This tests the form alone, not the check digit.
bool validIdNr(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[1-9][0-9]{10}$"));
    return re.match(text).hasMatch();
}

// The first text goes into the markup as it stands, so callers pass fixed wording; the error text
// goes through literalText. Filling both places in one arg call keeps a "%1" inside the error text
// from being replaced.
void showFailure(QWidget* parent, const QString& what, const kxCloudAccessManager::Error& error)
{
    kltMessageError(parent, QStringLiteral("<p>%1</p><p>%2</p>").arg(what, KltServices::literalText(error.text())), true, kTitle);
}

} // namespace

QList<kxAbrufPerson> kx_abrufPersonenDesFalls()
{
    QList<kxAbrufPerson> persons;
    PersonenList* list = PN(ProjektIndex::activeIndex());
    if (!list || !list->steuer())
        return persons;
    // Index 0 is the taxpayer and index 1 the spouse, so the person number is the index plus one.
    // The spouse is listed only with a record in the case, while the taxpayer is listed even
    // without one.
    for (int index = 0; index < 2; ++index) {
        const Person* p = list->getPerson(index);
        if (!p || (index == 1 && !p->record()))
            continue;
        kxAbrufPerson entry;
        entry.person = index + 1;
        // Trimming removes the blank that remains when one of the names is missing. With both
        // missing the name is empty, and personName falls back to its general label.
        entry.name = (p->getVorname() + QLatin1Char(' ') + p->getNachname()).trimmed();
        entry.idNr = p->getIdNr();
        persons.append(entry);
    }
    return persons;
}

kxAbrufEinrichtungDialog::kxAbrufEinrichtungDialog(QWidget* parent, const QList<kxAbrufPerson>& persons)
    : QDialog(parent)
{
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("<p>Mit dem Datenabruf holen Sie die Bescheinigungen, die dem Finanzamt vorliegen "
                       "(Lohnsteuerbescheinigungen, Renten- und Versicherungsdaten), direkt in Ihre Steuererklärung.</p>"
                       "<p>Für jede gewählte Person schickt Ihnen das Finanzamt einen Freischaltcode per Brief. "
                       "Sobald Sie die Codes eingegeben haben, ist der Abruf freigeschaltet.</p>"),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    for (const kxAbrufPerson& p : persons) {
        Row row;
        row.person = p;
        row.box = new QCheckBox(personName(p), this);
        row.box->setChecked(true);
        row.idNr = new QLineEdit(p.idNr, this);
        row.idNr->setPlaceholderText(QStringLiteral("Identifikationsnummer (11 Ziffern)"));
        // The pattern also accepts fewer than eleven digits, as otherwise the number could not be
        // typed digit by digit. Whether it is complete is decided by validIdNr in updateState.
        row.idNr->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,11}")), row.idNr));
        form->addRow(row.box, row.idNr);
        // Connected after the box and the field got their first values: updateState uses m_hint
        // and m_ok, which are made further down, and must not run before they exist.
        connect(row.box, &QCheckBox::toggled, this, &kxAbrufEinrichtungDialog::updateState);
        connect(row.idNr, &QLineEdit::textChanged, this, &kxAbrufEinrichtungDialog::updateState);
        m_rows.append(row);
    }
    layout->addLayout(form);
    m_consent = new QCheckBox(QStringLiteral("Ich bin einverstanden, dass mein Konto die Bescheinigungen der gewählten "
                                             "Personen beim Finanzamt abruft."),
                              this);
    layout->addWidget(m_consent);
    m_hint = new QLabel(this);
    m_hint->setWordWrap(true);
    layout->addWidget(m_hint);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("Freischaltcodes anfordern"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_consent, &QCheckBox::toggled, this, &kxAbrufEinrichtungDialog::updateState);
    layout->addWidget(buttons);
    // Run once by hand, since no signal has fired for the preset values. If each person's number
    // is already valid, only the consent is still needed.
    updateState();
}

void kxAbrufEinrichtungDialog::updateState()
{
    // With two persons ticked and a second number of ten digits, any is true and numbers is false:
    // the hint asks for the number and the button is off. Unticking the second person takes that
    // number out of the test, which clears the hint if the first number is valid.
    bool any = false;
    bool numbers = true;
    for (const Row& r : m_rows) {
        r.idNr->setEnabled(r.box->isChecked());
        if (!r.box->isChecked())
            continue;
        any = true;
        numbers = numbers && validIdNr(r.idNr->text());
    }
    // The hint speaks of the missing person first, then of the numbers. The consent has no hint
    // and acts on the button alone.
    m_hint->setText(!any       ? QStringLiteral("Bitte wählen Sie mindestens eine Person aus.")
                    : !numbers ? QStringLiteral("Bitte geben Sie für jede gewählte Person ihre Identifikationsnummer ein.")
                               : QString());
    m_ok->setEnabled(any && numbers && m_consent->isChecked());
}

// Person and name come from the list given to the constructor, the number from the field as it now
// stands. The numbers are not tested again here; the accept button is enabled only while those of
// the ticked persons are valid.
QList<kxAbrufPerson> kxAbrufEinrichtungDialog::chosen() const
{
    QList<kxAbrufPerson> out;
    for (const Row& r : m_rows)
        if (r.box->isChecked()) {
            kxAbrufPerson p = r.person;
            p.idNr = r.idNr->text().trimmed();
            out.append(p);
        }
    return out;
}

kxFreischaltcodeDialog::kxFreischaltcodeDialog(QWidget* parent, const QList<int>& persons,
                                               const QList<kxAbrufPerson>& names)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Freischaltcodes eingeben"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Bitte geben Sie die Freischaltcodes aus den Briefen des Finanzamts ein."), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    // The persons to ask for come from the caller, the names from the case. A person not found
    // among the names still gets a row, with the general label of personName.
    for (int person : persons) {
        kxAbrufPerson named;
        named.person = person;
        for (const kxAbrufPerson& n : names)
            if (n.person == person)
                named = n;
        auto* edit = new QLineEdit(this);
        edit->setPlaceholderText(QStringLiteral("XXXX-XXXX-XXXX"));
        form->addRow(personName(named), edit);
        // The person number is kept beside its field, so a code stays tied to its person whatever
        // the order of the rows.
        m_codes.append(qMakePair(person, edit));
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("Freischalten"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Gives one pair per row, and a field left blank comes out as an empty code.
QList<QPair<int, QString>> kxFreischaltcodeDialog::codes() const
{
    QList<QPair<int, QString>> out;
    for (const auto& c : m_codes)
        out.append(qMakePair(c.first, c.second->text().trimmed()));
    return out;
}

// Returns -1 when the login, the status query or the ordering of codes fails, otherwise the last
// status held. Cancelling a dialog is no failure and returns the status found at the start.
int startAbrufEinrichtung(QWidget* parent)
{
    if (!kxCloudLoginDialog::ensureLoggedIn(parent))
        return -1;
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    int status = -1;
    QList<int> ordered;
    kxCloudAccessManager::Error error = cloud->abrufStatus(status, &ordered);
    if (!error.isOk()) {
        showFailure(parent, QStringLiteral("Der Stand Ihres Datenabrufs konnte nicht abgefragt werden."), error);
        return -1;
    }
    if (status >= 2) {
        kltMessageHinweis(parent,
                          QStringLiteral("Der Datenabruf ist eingerichtet und freigeschaltet. Neue Bescheinigungen "
                                         "können Sie jederzeit abrufen."),
                          false, kTitle);
        return status;
    }
    const QList<kxAbrufPerson> persons = kx_abrufPersonenDesFalls();
    // If the service names no person, the taxpayer is assumed, because a dialog without a field
    // could not take a code.
    if (status == 1) {
        // The service names the persons it ordered codes for.
        if (ordered.isEmpty())
            ordered.append(1);
        kxFreischaltcodeDialog dialog(parent, ordered, persons);
        if (KltServices::Interaction::execDialog(&dialog) != QDialog::Accepted)
            return status;
        QJsonArray codes;
        for (const auto& c : dialog.codes())
            codes.append(QJsonObject{{QStringLiteral("person"), c.first}, {QStringLiteral("code"), c.second}});
        error = cloud->abrufFreischalten(codes, status);
        if (!error.isOk()) {
            showFailure(parent, QStringLiteral("Der Datenabruf konnte nicht freigeschaltet werden."), error);
            // The status is asked for again so that the returned value does not rest on the failed
            // call. The outcome of this query is not reported, as the user has just seen a
            // message.
            cloud->abrufStatus(status);
            return status;
        }
        kltMessageHinweis(parent, QStringLiteral("Der Datenabruf ist freigeschaltet."), false, kTitle);
        return status;
    }
    // Reached with a status below 1. If there is no case the list of persons is empty; the dialog
    // then has no rows, its accept button stays off and it can only be cancelled.
    kxAbrufEinrichtungDialog dialog(parent, persons);
    if (KltServices::Interaction::execDialog(&dialog) != QDialog::Accepted)
        return status;
    QJsonArray chosen;
    for (const kxAbrufPerson& p : dialog.chosen())
        chosen.append(QJsonObject{{QStringLiteral("person"), p.person},
                                  {QStringLiteral("idNr"), p.idNr},
                                  {QStringLiteral("name"), p.name}});
    // A failure here returns -1, whereas a failed activation above returns a status, since in that
    // branch the codes had already been ordered.
    error = cloud->abrufEinrichten(chosen, status);
    if (!error.isOk()) {
        showFailure(parent, QStringLiteral("Die Freischaltcodes konnten nicht angefordert werden."), error);
        return -1;
    }
    // The log gets the number of persons, not their names or identification numbers.
    kx_logInfo(QStringLiteral("Datenabruf: Freischaltcodes für %1 Person(en) angefordert").arg(chosen.size()));
    kltMessageHinweis(parent,
                      QStringLiteral("Die Freischaltcodes wurden angefordert. Sie erhalten sie in den nächsten Tagen per "
                                     "Brief vom Finanzamt. Geben Sie sie dann hier ein, um den Datenabruf freizuschalten."),
                      false, kTitle);
    return status;
}
