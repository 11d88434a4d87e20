/*
 * Holds the two sides of the check for one person, the office's assessment and the program's
 * computation, and derives differences, deadline, table rows and letter texts from them. The
 * person has to be set first; calcProgrammwerte then fills the program's side and
 * loadElsterBescheid the office's, from the current ELSTER assessment or from the form typed in
 * from paper. readBescheiddaten builds the Bds003_ table of single values, on which isAbweichend,
 * the objection marks and the check texts rely. Results are held as an amount plus a refund flag
 * and get their sign when they are compared. Case and table are looked up anew on each use, not
 * cached.
 */
#include "bescheidpruefungwizarddata.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/bescheidfrist.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/modeyears.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/elster/elsterbds.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstruct.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/gui/kltsurvey.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/resources/resourcemodule.h>
#include <platform/resources/resourcetable.h>
#include <platform/system/log.h>
#include <platform/taxcalc/vergleiche.h>
#include <platform/taxcalc/zeigesteuer.h>

#include <QMetaObject>
#include <QRegularExpression>
#include <QSet>

namespace {
const char* const SourceFile = "services/bescheidpruefung/wizards/bescheidpruefungwizarddata";
const QString ResourceFile = QStringLiteral("qanl19.rsc");

// A missing record or variable reads as an empty string, which lets getPersonInfo and the office
// lookups go without null checks.
QString var(const DatenBase* record, const QString& name)
{
    const Variable* v = record ? record->getVar(name) : nullptr;
    return v ? v->toQString() : QString();
}
} // namespace

// Prepares the path for later use: the focus marker at its end is cut off first, then the macros
// are replaced. The title is kept as it is given.
DialogEinsprung::DialogEinsprung(const QString& steuervariable, const QString& pfad, const QString& titel)
    : m_variable(steuervariable), m_pfad(pfad), m_titel(titel)
{
    static const QString focus = QStringLiteral("\\$FOCUS");
    if (m_pfad.endsWith(focus))
        m_pfad.remove(focus);
    m_pfad = kx_replaceMacroText(m_pfad, nullptr, nullptr);
}

namespace KLT {

BescheidpruefungWizardData::BescheidpruefungWizardData(const QString& name)
    : WizardStepsDataInterface(name), m_cloud(kxCloudAccessManager::getInstance())
{
    init();
}

BescheidpruefungWizardData::~BescheidpruefungWizardData() = default;

void BescheidpruefungWizardData::init()
{
    // Kept for initManualBescheidDialogData, which does nothing without these options.
    if (!m_printerOptions)
        m_printerOptions = kxOptionsGlobal::getOptionsDict(QStringLiteral("Printer"));
    parseStruct context;
    kxResourceTable table(
        zResId(QStringLiteral("DialogEinsprung_Steuerbescheid"),
               KLT_ApplicationDirectories::getFilenameInResourceDir(ResourceFile)));
    while (table.fetch()) {
        const QString condition = table.getField(QStringLiteral("condition"));
        // A row with an empty condition applies unconditionally; otherwise the condition must
        // evaluate to something other than 0. The context carries no table here, unlike the one
        // for the check texts.
        if (!condition.trimmed().isEmpty() && kx_execute(condition, &context) == 0)
            continue;
        const QString variable = table.getField(QStringLiteral("steuervariable"));
        // One variable can have several entry points, so rows are appended in the order of the
        // resource. A second run of init on the same object would add them again.
        m_dialogEinspruenge[variable].append(
            DialogEinsprung(variable, table.getField(QStringLiteral("pfad")), table.getField(QStringLiteral("titel"))));
    }
    table.close();
}

// Puts the person back to the taxpayer and forgets what was loaded. The amounts become zero here,
// while the two loaders use null for a value that is not known.
void BescheidpruefungWizardData::reset()
{
    m_besitzer = 1;
    m_programmErstattung = m_bescheidErstattung = m_fristVersteckt = m_adv = m_geaendert = false;
    m_programmwert = EuroType::fromCents(0);
    m_festsetzungsbetrag = EuroType::fromCents(0);
    m_steuernummer.clear();
    m_uebermittlungsdatum = m_bescheiddatum = m_fristablauf = zDate::badDate();
    m_uebermittlungszeit = zTime::badTime();
    m_absender = 0;
    m_versandart = 0;
}

// Counts whole days from today: with three days left it gives 3, on the last day 0, afterwards a
// negative number. Without a deadline it gives 0 too, so a caller that must tell the two apart
// needs hatFrist.
int BescheidpruefungWizardData::getTageBisFristablauf(bool* hatFrist) const
{
    if (hatFrist)
        *hatFrist = m_fristablauf.isValid();
    if (!m_fristablauf.isValid())
        return 0;
    return int(DateHelper::today().toQDate().daysTo(m_fristablauf.toQDate()));
}

QVector<DialogEinsprung> BescheidpruefungWizardData::getDialogEinspruenge(const QString& variable) const
{
    // value() returns an empty list for an unknown variable and, unlike operator[], adds no entry
    // to the map.
    return m_dialogEinspruenge.value(variable);
}

bool BescheidpruefungWizardData::isMusterfall() const
{
    return kxOptionsGlobal::getBoolOption(QStringLiteral("Musterfall"), QStringLiteral("FileProperties"));
}

bool BescheidpruefungWizardData::isElsterTestversand()
{
    return kxOptionsGlobal::getBoolOption(QStringLiteral("ElsterTestversandAnwender"), QStringLiteral("Printer"));
}

namespace {
// A result counted positive for a refund, negative for a back payment.
qint64 saldo(const EuroType& betrag, bool erstattung)
{
    // A null amount counts as zero, so a missing result and a result of 0.00 are no difference.
    const qint64 cents = betrag.isNull() ? 0 : betrag.cents();
    return erstattung ? cents : -cents;
}
} // namespace

// Compares the assessment with the value recorded at the first check. A refund of 120.00 against a
// back payment of 120.00 is 12000 against -12000 and so a difference.
bool BescheidpruefungWizardData::hatAbweichung() const
{
    // A refund and a back payment of the same amount differ.
    return saldo(m_festsetzungsbetrag, m_bescheidErstattung) != saldo(m_gemerkterProgrammwert, m_gemerkteErstattung);
}

// Same comparison against the program's present result. The wizard asks both, because a case
// edited after filing can differ here while the recorded value still agrees.
bool BescheidpruefungWizardData::hatAktuelleAbweichung() const
{
    return saldo(m_festsetzungsbetrag, m_bescheidErstattung) != saldo(m_programmwert, m_programmErstattung);
}

// Positive when the edits since recording favour the user: a back payment of 100.00 recorded and a
// refund of 500.00 now give 50000 - (-10000) = 60000 cents, that is 600.00.
EuroType BescheidpruefungWizardData::getAenderungSeitAbgabe() const
{
    return EuroType::fromCents(saldo(m_programmwert, m_programmErstattung)
                               - saldo(m_gemerkterProgrammwert, m_gemerkteErstattung));
}

EuroType BescheidpruefungWizardData::getDifferenz() const
{
    const qint64 amt = m_bescheidErstattung ? m_festsetzungsbetrag.cents() : -m_festsetzungsbetrag.cents();
    const qint64 programm = m_programmErstattung ? m_programmwert.cents() : -m_programmwert.cents();
    return EuroType::fromCents(amt - programm);
}

// Fills the three output texts only when it returns true; on false they keep what the caller had
// in them. Each pointer may be null.
bool BescheidpruefungWizardData::isGeaendertSeitAbgabe(const TBescheidWerte* w, QString* abgabe, QString* jetzt,
                                                       QString* amt)
{
    // Texts, plain numbers and rows that are not present have no amounts to compare and count as
    // unchanged.
    if (!w || w->isText() || w->isZahl() || !w->isVorhanden())
        return false;
    // Null is taken as zero, so an entry going from empty to 0.00 is no change, while one going
    // from empty to 50.00 is.
    const qint64 org = w->orgBetrag().isNull() ? 0 : w->orgBetrag().cents();
    const qint64 now = w->programmBetrag().isNull() ? 0 : w->programmBetrag().cents();
    if (org == now)
        return false;
    if (abgabe)
        *abgabe = EuroType::fromCents(org).getText(2, 12);
    if (jetzt)
        *jetzt = EuroType::fromCents(now).getText(2, 12);
    if (amt)
        *amt = w->amtBetrag().getText(2, 12);
    return true;
}

// Builds the paragraph for the objection letter from the three amounts; it is empty when the value
// has not changed, so the caller can append it untested.
QString BescheidpruefungWizardData::aenderungsBegruendung(const TBescheidWerte* w)
{
    QString abgabe, jetzt, amt;
    if (!isGeaendertSeitAbgabe(w, &abgabe, &jetzt, &amt))
        return QString();
    // The order of the arguments follows the sentence: label, present amount, the office's amount,
    // declared amount. One arg() call with all four keeps a percent sign in the label from being
    // taken for a place marker.
    return QStringLiteral("<p>Nach Abgabe der Steuererklärung habe ich meine Angaben ergänzt. %1: anzusetzen sind %2 statt "
                          "der im Bescheid angesetzten %3 (erklärt waren %4).</p>")
        .arg(w->anzeigetext().toHtmlEscaped(), jetzt.toHtmlEscaped(), amt.toHtmlEscaped(), abgabe.toHtmlEscaped());
}

QString BescheidpruefungWizardData::variableNichtGefunden(const QString& variable)
{
    return QStringLiteral("Variable nicht gefunden: %1").arg(variable);
}

// Takes back the marks of the rows named in m_einsprueche, so it reaches what the last
// collectEinsprueche found. The list itself stays filled until it is collected again.
void BescheidpruefungWizardData::resetEinsprueche()
{
    Bds003_* table = getBds003();
    for (const auto& pair : m_einsprueche) {
        TBescheidWerte* w = table ? table->getWerte(pair.first) : nullptr;
        if (!w) {
            // Also reached for each entry when there is no table at all; the loop goes on, so one
            // missing row does not keep the others from being reset.
            klt_logAssert(SourceFile, __LINE__, variableNichtGefunden(pair.first));
            continue;
        }
        w->setEinspruchPosition(-1);
        w->setEinspruchText(QString());
        w->setEinspruch(TBescheidWerte::EinspruchNein);
    }
}

// Rebuilds the list from the marks in the table, which are the source. It is cleared before the
// table is looked up, so without a table it ends up empty and not outdated.
void BescheidpruefungWizardData::collectEinsprueche()
{
    m_einsprueche.clear();
    Bds003_* table = getBds003();
    if (!table)
        return;
    for (const QString& name : table->alleVariablenNamen())
        if (const TBescheidWerte* w = table->getWerte(name))
            if (w->einspruch() == TBescheidWerte::EinspruchJa)
                m_einsprueche.append({name, w->anzeigetext()});
}

// ---------------------------------------------------------------- loading

int BescheidpruefungWizardData::getBescheidjahr() const
{
    // The year read from the assessment wins; it is 0 until loadElsterBescheid has found one.
    if (m_bescheidjahr > 0)
        return m_bescheidjahr;
    // The latest year an assessment can be for is the year of the program's
    // income-tax return: a case of a later year (a forecast, a wage-tax
    // reduction) has none yet, and its letters object to that one.
    const int assessed = ModeYears::of(EST);
    // If the return's year is 2025, a case of 2026 gives 2025 and a case of 2024 gives 2024.
    if (const Steuer* s = steuer(); s && s->getSteuerjahr() > 0)
        return qMin(s->getSteuerjahr(), assessed);
    return assessed;
}

// Looked up on each call, so it follows a change of the active case; null when none is open, which
// callers have to test.
Steuer* BescheidpruefungWizardData::steuer() const
{
    return GetSteuerPtr(ProjektIndex::activeIndex());
}

// Tells whose table holds the assessment. The spouse is sent to the taxpayer's table when the
// couple files jointly, the spouse has no table and the taxpayer's assessment was typed in from
// paper. In the other cases the person asked for is returned.
int BescheidpruefungWizardData::tabellenBesitzer(const Steuer* fall, int besitzer)
{
    if (besitzer != BESITZER_EHEGATTE || !fall || Bds003_::existBescheid(fall, BESITZER_EHEGATTE))
        return besitzer;
    PersonenList* personen = PN(ProjektIndex::activeIndex());
    if (!personen || !personen->isStpflVeranlagung_Abgabe(2))
        return besitzer;
    // The taxpayer's typed-in assessment (no ELSTER one of the taxpayer).
    DatenBase* root = const_cast<Steuer*>(fall);
    // The cast is there because the list is built on a non-const record; here just its current
    // number is read, and a negative one means there is no ELSTER assessment.
    const bool papier = ElsterBDSListe_(*root, 0).GetAktuellerBescheidNr() < 0
                        && Bds003_::existBescheid(fall, BESITZER_STPFL);
    return papier ? int(BESITZER_STPFL) : besitzer;
}

int BescheidpruefungWizardData::tabellenBesitzer() const
{
    return tabellenBesitzer(steuer(), m_besitzer);
}

// Null without a case, without the table or if the record is of another type. The person goes
// through tabellenBesitzer, so a spouse may get the taxpayer's table.
Bds003_* BescheidpruefungWizardData::getBds003() const
{
    Steuer* s = steuer();
    return s ? dynamic_cast<Bds003_*>(s->GetDB(Bds003_::pfad(tabellenBesitzer()), false, true, false, false)) : nullptr;
}

bool BescheidpruefungWizardData::existBescheid() const
{
    return Bds003_::existBescheid(steuer(), tabellenBesitzer());
}

// An ELSTER assessment takes precedence: a table counts as typed in only when the list of its
// owner has no current assessment.
bool BescheidpruefungWizardData::isPapierBescheid() const
{
    Steuer* s = steuer();
    if (!s || ElsterBDSListe_(*s, tabellenBesitzer() == BESITZER_EHEGATTE ? 1 : 0).GetAktuellerBescheidNr() >= 0)
        return false;
    return existBescheid();
}

// Reads the person's own ELSTER list, not the one tabellenBesitzer would choose. Without a current
// assessment it returns an empty object.
ElsterAPI::Steuerbescheid BescheidpruefungWizardData::getAktuellerSteuerbescheid() const
{
    Steuer* s = steuer();
    if (!s)
        return ElsterAPI::Steuerbescheid();
    const ElsterBDSListe_ liste(*s, m_besitzer == BESITZER_EHEGATTE ? 1 : 0);
    const int nr = liste.GetAktuellerBescheidNr();
    return nr >= 0 ? liste.getBescheid(nr).getSteuerbescheid() : ElsterAPI::Steuerbescheid();
}

int BescheidpruefungWizardData::getAnzahlBescheide() const
{
    Steuer* s = steuer();
    return s ? ElsterBDSListe_(*s, m_besitzer == BESITZER_EHEGATTE ? 1 : 0).count() : 0;
}

namespace {
// The paper form of an ELSTER tax number as the case shows it: the state's
// prefix and the district left out where the ELSTER form has thirteen digits
// ("1121081508150" gives "21/815/08150"); false for any other form.
bool papierSteuernummer(const QString& elster, QString& papier)
{
    QString digits;
    for (const QChar c : elster)
        if (c.isDigit())
            digits += c;
    // Digits alone are counted, so blanks or dashes do not matter; a slash shows that the number
    // is already in paper form.
    if (digits.size() != 13 || elster.contains(QLatin1Char('/')))
        return false;
    // Keeps digits 3 and 4, 6 to 8 and 9 to 13; the first two and the fifth are left out.
    papier = digits.mid(2, 2) + QLatin1Char('/') + digits.mid(5, 3) + QLatin1Char('/') + digits.mid(8, 5);
    return true;
}
} // namespace

// Loads the office's side for m_besitzer. Everything is cleared first, so a return on the way
// leaves no values of an earlier person or assessment behind.
void BescheidpruefungWizardData::loadElsterBescheid()
{
    m_bescheidErstattung = false;
    m_festsetzungsbetrag = EuroType::null();
    m_steuernummer.clear();
    m_elsterSteuernummer.clear();
    m_uebermittlungsdatum = m_bescheiddatum = m_fristablauf = zDate::badDate();
    m_uebermittlungszeit = zTime::badTime();
    // Zero makes getBescheidjahr fall back to the year of the case.
    m_bescheidjahr = 0;
    m_geaendert = false;
    // The deadline follows the public holidays of the person's state of residence.
    const int personIndex = m_besitzer == BESITZER_EHEGATTE ? 1 : 0;
    PersonenList* personen = PN(ProjektIndex::activeIndex());
    // Without a case or its list of persons, the state from the global settings is used.
    const int land = personen && steuer() ? personen->getBundesland(personIndex)
                                          : GlobalInst::instance().GetBundesland(personIndex);
    Steuer* s = steuer();
    if (!s)
        return;
    const ElsterBDSListe_ liste(*s, m_besitzer == BESITZER_EHEGATTE ? 1 : 0);
    const ElsterBDS bds = liste.GetAktuellerBescheid();
    // Both tests lead to the paper form: no current number, or a current entry without content.
    if (liste.GetAktuellerBescheidNr() < 0 || bds.isEmpty()) {
        // A typed-in assessment: its date (and with it the deadline) from
        // the form; the year is the case's.
        if (const Bds003_* table = isPapierBescheid() ? getBds003() : nullptr) {
            const Variable* datum = table->getVar(QStringLiteral("Bescheiddatum"));
            const zDate d = datum ? datum->value().toZDate() : zDate::badDate();
            if (d.isValid()) {
                m_bescheiddatum = d;
                const zDate frist = KLT::global::BescheidFristablauf(m_bescheiddatum, land);
                if (frist.isValid())
                    m_fristablauf = frist;
            }
            m_bescheidjahr = s->getSteuerjahr();
            bool erstattung = false;
            const EuroType betrag = papierFestsetzung(&erstattung);
            // Null means that the form lacks the assessed income tax or that there is no
            // computation; the amount then stays null. A settled result of exactly zero is taken
            // over.
            if (!betrag.isNull()) {
                m_festsetzungsbetrag = betrag;
                m_bescheidErstattung = erstattung;
            }
        }
        return;
    }
    m_elsterSteuernummer = bds.getSteuernummer();
    QString papier;
    // A number in any other form is shown unchanged; the ELSTER form stays available in
    // m_elsterSteuernummer.
    m_steuernummer = papierSteuernummer(m_elsterSteuernummer, papier) ? papier : m_elsterSteuernummer;
    m_bescheiddatum = zDate(bds.getBescheiddatum());
    m_bescheidjahr = bds.getRecordValue(QStringLiteral("Jahr")).toInt();
    // The transmission's moment is the retrieval's receipt, kept in the record "Uebermittelt".
    const QDateTime uebermittelt = QDateTime::fromString(bds.getRecord(QStringLiteral("Uebermittelt")), Qt::ISODate);
    // An unreadable or missing moment leaves date and time at their invalid values.
    if (uebermittelt.isValid()) {
        m_uebermittlungsdatum = zDate(uebermittelt.date());
        m_uebermittlungszeit = zTime(uebermittelt.time().hour(), uebermittelt.time().minute(), uebermittelt.time().second());
    }
    // With no valid deadline m_fristablauf stays invalid, which getTageBisFristablauf reports
    // through hatFrist.
    const zDate frist = KLT::global::BescheidFristablauf(m_bescheiddatum, land);
    if (frist.isValid())
        m_fristablauf = frist;
    bool ok = false;
    const qint64 betrag = bds.getFestsetzungsbetrag(&ok);
    if (ok) {
        // Here a positive figure is a back payment, the reverse of saldo(): -25000 becomes 250.00
        // with the refund flag set, 25000 becomes 250.00 without it.
        if (betrag > 0) {
            m_festsetzungsbetrag = EuroType::fromCents(betrag);
        } else if (betrag < 0) {
            m_festsetzungsbetrag = EuroType::fromCents(-betrag);
            m_bescheidErstattung = true;
        } else {
            m_festsetzungsbetrag = EuroType::null();
        }
        if (KltTriggerSurvey::instance()->surveyWanted())
            KltTriggerSurvey::instance()->setErstattungFromBescheid(m_festsetzungsbetrag);
    }
    const QString record = bds.getRecord(QStringLiteral("0680000853"));
    bool zahl = false;
    // Read as a decimal number, so "04" counts as 4 and sets the flag. An empty or non-numeric
    // record leaves it false.
    const int art = record.trimmed().toInt(&zahl, 10);
    if (!record.isEmpty() && zahl && art >= 4)
        m_geaendert = true;
}

// Settles a typed-in assessment the way an office does: withheld tax minus assessed tax. Income
// tax of 5000.00 and church tax of 400.00 make 540000 cents; with 6000.00 withheld, 60000 remain,
// a refund of 600.00. Null means that it could not be settled, which is not the same as zero.
EuroType BescheidpruefungWizardData::papierFestsetzung(bool* erstattung) const
{
    if (erstattung)
        *erstattung = false;
    const Bds003_* table = isPapierBescheid() ? getBds003() : nullptr;
    const TSteuer* t = berechnung();
    if (!table || !t)
        return EuroType::null();
    // Returns the field in cents and tells through da whether anything was typed in; blank text
    // counts as not typed in and gives 0.
    const auto feld = [table](const char* name, bool* da) {
        const Variable* v = table->getVar(QString::fromLatin1(name));
        *da = v && !v->isNull() && !v->toQString().trimmed().isEmpty();
        return *da ? v->toEuro().cents() : qint64(0);
    };
    // Without the assessed income tax there is nothing to settle; surcharge
    // and church tax not typed in were not assessed.
    bool da = false;
    const qint64 einkommensteuer = feld("Einkommensteuer", &da);
    if (!da)
        return EuroType::null();
    // The flag is passed because feld needs it, but no longer read: an empty surcharge or church
    // tax simply adds 0.
    const qint64 festgesetzt = einkommensteuer + feld("Solidaritaetszuschlag", &da) + feld("Kirchensteuer", &da);
    // The office sets off what was withheld from wages and capital income
    // (the case's wage certificates and capital statements).
    const int index = getSteuerberechnungIndex();
    // Narrows to the person's own computation under separate assessment, so that the spouse's
    // withheld tax is not set off here.
    if (index > 0 && t->MultiSteuerPtr[index])
        t = t->MultiSteuerPtr[index];
    qint64 einbehalten = 0;
    for (const char* name : {"Anrechnung.Lohnsteuer", "Anrechnung.Kapitalertragsteuer",
                             "Anrechnung.Solidaritaetszuschlag", "Anrechnung.Kirchensteuer"})
        einbehalten += t->euro(QString::fromLatin1(name)).cents();
    const qint64 saldo = einbehalten - festgesetzt;  // positive: the office refunds
    // A zero and not null, so the caller takes it as a known result.
    if (saldo == 0)
        return EuroType::fromCents(0);
    if (erstattung)
        *erstattung = saldo > 0;
    return EuroType::fromCents(saldo > 0 ? saldo : -saldo);
}

// Removes the person's whole ELSTER list from the case and not just the current entry. The members
// loaded from it keep their values until loadElsterBescheid runs again.
void BescheidpruefungWizardData::loescheElsterBescheide()
{
    Steuer* s = steuer();
    if (!s)
        return;
    DatenBase* liste = s->GetDB(ElsterBDSListe_::path(m_besitzer == BESITZER_EHEGATTE ? 1 : 0));
    if (!liste)
        return;
    DatenBase::release(liste);
    s->SetSichernNoetig();
}

// Position in MultiSteuerPtr of the person's computation: 3 for the taxpayer and 4 otherwise under
// separate assessment, 0 for the common one. Callers read 0 as "use the main computation".
int BescheidpruefungWizardData::getSteuerberechnungIndex() const
{
    const TSteuer* t = berechnung();
    if (t && t->Grunddaten().getVeranlagungsart() == 4)
        return m_besitzer == BESITZER_STPFL ? 3 : 4;
    return 0;
}

// Null without a case or computation. The result may be the couple's common one; where the person
// matters, personenBerechnung or the index is needed on top.
const TSteuer* BescheidpruefungWizardData::berechnung() const
{
    ZeigeSteuer* zeige = ProjektIndex::activeIndex().getSteuerberechnungPtr();
    return zeige && steuer() ? zeige->SteuerBerechnung(true) : nullptr;
}

const TSteuer* BescheidpruefungWizardData::personenBerechnung() const
{
    const TSteuer* t = berechnung();
    if (!t)
        return nullptr;
    // The person's own computation where the spouses are assessed separately.
    const int index = getSteuerberechnungIndex();
    // If the person's own computation is not there, the common one is returned instead of null.
    if (index > 0 && t->MultiSteuerPtr[index])
        t = t->MultiSteuerPtr[index];
    return t;
}

QString BescheidpruefungWizardData::getVergleichsrechnungenHtml() const
{
    const TSteuer* t = personenBerechnung();
    // The comparison functions take a non-const computation, hence the cast.
    return t ? TaxCalc::vergleicheHtmlZeilen(*const_cast<TSteuer*>(t)) : QString();
}

QList<TaxCalc::Vergleich> BescheidpruefungWizardData::getVergleichsrechnungen() const
{
    const TSteuer* t = personenBerechnung();
    return t ? TaxCalc::vergleiche(*const_cast<TSteuer*>(t)) : QList<TaxCalc::Vergleich>();
}

// The key is stored with the case's options and used by calcProgrammwerte and
// downloadSteuerbescheid alike. Changing its text would lose the reference values of existing
// cases.
QString BescheidpruefungWizardData::programmwertKey(int besitzer)
{
    return besitzer == BESITZER_EHEGATTE ? QStringLiteral("EhegatteProgrammwertBescheidprüfung")
                                         : QStringLiteral("SteuerpflichtigerProgrammwertBescheidprüfung");
}

// Belongs to programmwertKey: that option holds the bare amount, this one 1 for a refund and 0 for
// a back payment. Both have to be written and cleared together.
QString BescheidpruefungWizardData::programmwertArtKey(int besitzer)
{
    return besitzer == BESITZER_EHEGATTE ? QStringLiteral("EhegatteProgrammwertErstattungBescheidprüfung")
                                         : QStringLiteral("SteuerpflichtigerProgrammwertErstattungBescheidprüfung");
}

// Fills the present result and the recorded reference. The first run with a known result stores
// it; later runs read it back, so the reference stays put while the user edits the case, until a
// new assessment clears it.
void BescheidpruefungWizardData::calcProgrammwerte()
{
    m_programmwert = EuroType::null();
    m_gemerkterProgrammwert = EuroType::null();
    m_programmErstattung = false;
    const TSteuer* t = berechnung();
    if (t) {
        // Same choice as in personenBerechnung: under separate assessment the person's own result
        // counts, not the common one.
        const int index = getSteuerberechnungIndex();
        if (index > 0 && t->MultiSteuerPtr[index])
            t = t->MultiSteuerPtr[index];
        // The office assesses church tax and surcharge together with the
        // income tax: the program's value is its whole result, the one the
        // computation sheet shows, never the part without church tax.
        const EuroType betrag = t->euro(QStringLiteral("ZahlungErstattungAbschlusszahlung"));
        // A negative result is a back payment: -12345 cents become 123.45 with the flag false.
        // Zero goes to the refund branch, which makes no difference, since saldo() gives 0 either
        // way.
        if (betrag.cents() < 0) {
            m_programmwert = EuroType::fromCents(-betrag.cents());
        } else {
            m_programmwert = betrag;
            m_programmErstattung = true;
        }
    }
    // The first check's value stays the case's reference. A recorded zero is
    // a value: only an absent option is recorded anew.
    const QString key = programmwertKey(m_besitzer);
    const QString section = QStringLiteral("FileProperties");
    // Whether the recorded value was a refund is kept beside it; a case
    // recorded without it counts as the program's value is now.
    const QString artKey = programmwertArtKey(m_besitzer);
    const DatenTyp gemerkt = kxOptionsGlobal::getOptionData(key, section);
    bool ok = false;
    const EuroType wert = gemerkt.isNull() ? EuroType::null() : gemerkt.toEuro(&ok);
    // A stored value that cannot be read as an amount is treated like an absent one and replaced.
    if (gemerkt.isNull() || !ok) {
        m_gemerkterProgrammwert = m_programmwert;
        m_gemerkteErstattung = m_programmErstattung;
        // An unknown result is not recorded, so a later run with a computation can still set the
        // reference.
        if (!m_programmwert.isNull()) {
            kxOptionsGlobal::updateOptionData(DatenTyp(m_programmwert), key, section);
            kxOptionsGlobal::updateOptionData(DatenTyp(m_programmErstattung ? 1 : 0), artKey, section);
        }
    } else {
        // An option that is present but converts to a null amount counts as a recorded zero.
        m_gemerkterProgrammwert = wert.isNull() ? EuroType::fromCents(0) : wert;
        const DatenTyp art = kxOptionsGlobal::getOptionData(artKey, section);
        m_gemerkteErstattung = art.isNull() ? m_programmErstattung : art.toInt() != 0;
    }
    if (KltTriggerSurvey::instance()->surveyWanted())
        KltTriggerSurvey::instance()->setErstattungFromProgramm(m_programmwert);
}

// Rebuilds the table of single values from scratch. What the user entered or confirmed is first
// copied out of the old table, the table is released and created anew, the values are read, and
// the copies are put back. Without an assessment nothing is touched.
void BescheidpruefungWizardData::readBescheiddaten()
{
    if (!existBescheid())
        return;
    Steuer* s = steuer();
    int absender = 0;
    // If this record exists it alone decides, even when neither mark is set; the option below is
    // asked just without it.
    if (const DatenBase* vollmacht = s->findDB(QStringLiteral("Ad_[M]\\Ad0060_"))) {
        const Variable* stpfl = vollmacht->getVar(QStringLiteral("ad60_MitwirkungStpfl"));
        const Variable* ehegatte = vollmacht->getVar(QStringLiteral("ad60_MitwirkungEhegatte"));
        if ((m_besitzer != BESITZER_EHEGATTE && stpfl && stpfl->toBool())
            || (m_besitzer == BESITZER_EHEGATTE && ehegatte && ehegatte->toBool()))
            absender = 2;
    } else if (kxOptionsGlobal::getBoolOption(QStringLiteral("MITWIRK_AUSDRUCKEN"))) {
        absender = 2;
    }
    // A typed-in assessment: its values are what the office assessed; they
    // survive the new read of the table (the ELSTER one is read anew).
    const bool papier = isPapierBescheid();
    QList<QPair<QString, DatenTyp>> papierWerte;
    if (const Bds003_* alt = papier ? getBds003() : nullptr) {
        // The form's fields are the date of the assessment and those variables that name a field
        // for manual entry.
        QStringList felder{QStringLiteral("Bescheiddatum")};
        for (const BescheidVariable& def : kx_bescheidVariablen())
            if (def.manuell)
                felder << QString::fromUtf8(def.manuell);
        // Empty fields are not carried over, so the new table does not get blanks that look like
        // entries.
        for (const QString& feld : felder)
            if (const Variable* v = alt->getVar(feld); v && !v->isNull() && !v->toQString().isEmpty())
                papierWerte << qMakePair(feld, v->value());
    }
    QList<TBescheidEinspruch> einsprueche;
    QList<TBescheidOrgWerte> orgwerte;
    // The letter the user confirmed survives a new read, like the marks.
    QString briefkopf, einleitung, grussformel;
    bool ersterLauf = true;
    // These are copies, since the table they come from is gone after the release. Sender and
    // letter texts of an existing table take precedence over the defaults found above.
    if (Bds003_* alt = getBds003()) {
        einsprueche = alt->getEinsprueche();
        orgwerte = alt->getOrgwerte();
        absender = alt->getAbsender();
        briefkopf = alt->getBriefkopf();
        einleitung = alt->getEinleitung();
        grussformel = alt->getGrussformel();
        DatenBase* record = alt;
        // Everything needed from the old table must have been read by now; alt must not be used
        // after this.
        DatenBase::release(record);
        // The table may stand before the first check (the assessment page
        // lists a fetched assessment as soon as it is stored): the first
        // check is the one that finds no program value recorded yet.
        ersterLauf = orgwerte.isEmpty();
    }
    // Created for the same owner getBds003 looks for, so later lookups find this table.
    auto* table = dynamic_cast<Bds003_*>(s->GetDB(Bds003_::pfad(tabellenBesitzer()), true, true, true, false));
    if (!table)
        return;
    emit progressBarStart(QStringLiteral("Verarbeite Bescheiddaten"), 0, 9, true, true);
    // The typed-in values go in before readDaten, which for a paper assessment reads from this
    // same table.
    for (const auto& wert : qAsConst(papierWerte))
        table->getVar(wert.first, QString(), true)->setValue(wert.second);
    // 1: the values typed in from the paper assessment, 2: the ELSTER assessment.
    const int quelle = papier ? 1 : 0;
    table->setLesemodus(papier ? 1 : 2);
    table->readDaten(quelle, table, table->variablenNamen(), true, ersterLauf);
    emit progressBarStep();
    // The subtables are read with the same source and the same first-run flag as the main table,
    // so that their original values belong to the same check.
    for (const QString& name : Bds003_::unterTabellen()) {
        if (auto* sub = dynamic_cast<BdsTabelle_*>(table->GetDB(name, true, true, true)))
            table->readDaten(quelle, sub, sub->variablenNamen(), true, ersterLauf);
        emit progressBarStep();
    }
    if (!papier) {
        table->readSteuerbescheid();
    } else if (TBescheidWerte* saldo = table->getWerte(QStringLiteral("ZahlungErstattungAbschlusszahlung"))) {
        // The paper assessment's result, settled as the office settles it,
        // stands in its row like an ELSTER assessment's.
        bool erstattung = false;
        const EuroType betrag = papierFestsetzung(&erstattung);
        // The row holds a signed figure, positive for a refund as in the program's computation: a
        // back payment of 80.00 is stored as -80.00. Without a settled result the row is emptied
        // and marked as not present.
        saldo->set("AmtBetrag", betrag.isNull() ? DatenTyp()
                                                : DatenTyp(EuroType::fromCents(erstattung ? betrag.cents() : -betrag.cents())));
        saldo->set("Vorhanden", betrag.isNull() ? 0 : 1);
    }
    emit progressBarStep();
    // The saved values are put back after the reading, so that they replace what it set. Empty
    // ones are skipped, which leaves the new table's own values standing on a first run.
    if (!einsprueche.isEmpty())
        table->setEinsprueche(einsprueche);
    if (!orgwerte.isEmpty())
        table->setOrgWerte(orgwerte);
    if (!briefkopf.isEmpty())
        table->setBriefkopf(briefkopf);
    if (!einleitung.isEmpty())
        table->setEinleitung(einleitung);
    if (!grussformel.isEmpty())
        table->setGrussformel(grussformel);
    table->setAbsender(absender);
    table->CreateViews(true);
    emit progressBarStep();
    table->calcDeltaSteuer();
    emit progressBarStep();
    emit progressBarStop();
}

// False means either that the values agree or that there was nothing to compare; gelesen tells the
// two apart, as it stays false without a table or row.
bool BescheidpruefungWizardData::isAbweichend(const QString& variable, bool* gelesen) const
{
    if (gelesen)
        *gelesen = false;
    Bds003_* table = getBds003();
    TBescheidWerte* w = table ? table->getWerte(variable) : nullptr;
    if (!w)
        return false;
    if (gelesen)
        *gelesen = w->isGelesen();
    // A row is compared in its own kind: text as text, number as number and the rest as amounts in
    // cents.
    if (w->isText())
        return w->amtText() != w->programmText();
    if (w->isZahl())
        return w->amtZahl() != w->programmZahl();
    return w->amtBetrag().cents() != w->programmBetrag().cents();
}

// Has the main window prepare the dialog for the typed-in assessment, with a switch turned on for
// just the duration of the call.
void BescheidpruefungWizardData::initManualBescheidDialogData()
{
    if (!m_printerOptions)
        return;
    // The switch holds for this run only; it never reaches the stored options.
    const QString section = QStringLiteral("Printer");
    kxOptionsGlobal::updateOptionDataNotPersistent(1, QStringLiteral("build_bds3"), section);
    // The direct connection makes the call finish before the switch goes back to 0; a queued one
    // would run after that and find it off. The method is looked up by name, so a renamed one
    // shows up as a log entry and not at build time.
    if (QWidget* main = kxCommonApplication::appMainWidget())
        if (!QMetaObject::invokeMethod(main, "initManualBescheidDialogData", Qt::DirectConnection,
                                       Q_ARG(kxOptionsDict*, m_printerOptions)))
            klt_logAssert(SourceFile, __LINE__, QStringLiteral("initManualBescheidDialogData nicht aufrufbar"));
    kxOptionsGlobal::updateOptionDataNotPersistent(0, QStringLiteral("build_bds3"), section);
}

// Reads name, address and tax number from the case's master data: 1 is the spouse, while 0 and 8
// both read the taxpayer's record. Another value, or no open case, gives an empty result.
BescheidpruefungWizardData::PersonInfo BescheidpruefungWizardData::getPersonInfo(int art) const
{
    PersonInfo p;
    Steuer* s = steuer();
    if (!s || (art != 0 && art != 1 && art != 8))
        return p;
    const bool frau = art == 1;
    const DatenBase* r = s->findDB(frau ? QStringLiteral("Aa_[M]\\Aa0006_") : QStringLiteral("Aa_[M]\\Aa0001_"));
    // Both records use the same field names after their prefix, so one set of lookups serves both
    // persons.
    const QString pre = frau ? QStringLiteral("aa6_") : QStringLiteral("aa1_");
    p.titel = var(r, pre + QStringLiteral("Titel"));
    p.vorname = var(r, pre + QStringLiteral("Vorname"));
    p.name = var(r, pre + QStringLiteral("Name"));
    const QString hausnummer = var(r, pre + QStringLiteral("Hausnummer"));
    // Trimmed, so that a missing street or house number leaves no blank at either end.
    p.strasse = (var(r, pre + QStringLiteral("Strasse")) + QLatin1Char(' ') + hausnummer).trimmed();
    p.plz = var(r, pre + QStringLiteral("PLZ"));
    p.ort = var(r, pre + QStringLiteral("Ort"));
    p.telefon = var(r, pre + QStringLiteral("Telefon"));
    p.email = var(r, pre + QStringLiteral("eMail"));
    p.idnr = var(r, pre + QStringLiteral("IdentifikationsnummerString"));
    const DatenBase* fa = s->findDB(QStringLiteral("Ad_[M]\\Ad0031_"));
    // The spouse's own number comes first and the common one second; for the taxpayer it is the
    // common number first and then the personal one.
    p.steuernummer = frau ? var(fa, QStringLiteral("ad31_Steuernummer.Frau")) : var(fa, QStringLiteral("ad31_Steuernummer.Beide"));
    if (!frau && p.steuernummer.isEmpty())
        p.steuernummer = var(fa, QStringLiteral("ad31_Steuernummer.Mann"));
    if (frau && p.steuernummer.isEmpty())
        p.steuernummer = var(fa, QStringLiteral("ad31_Steuernummer.Beide"));
    p.mandantennummer = kxOptionsGlobal::getOptionData(QStringLiteral("Mandantennummer"), QStringLiteral("FileProperties")).toQString();
    return p;
}

// Name and address have different sources: the name comes from the case's master data, the address
// from what setFinanzamtAnschrift stored in the options.
BescheidpruefungWizardData::FinanzamtInfo BescheidpruefungWizardData::getFinanzamtInfo() const
{
    FinanzamtInfo f;
    f.name = finanzamtNameDesFalls();
    const QString section = QStringLiteral("FileProperties");
    const auto option = [&section](const char* key) {
        return kxOptionsGlobal::getOptionData(QString::fromLatin1(key), section).toQString().trimmed();
    };
    f.strasse = option("FinanzamtStrasse");
    f.plz = option("FinanzamtPLZ");
    f.ort = option("FinanzamtOrt");
    f.telefon = option("FinanzamtTelefon");
    f.fax = option("FinanzamtFax");
    f.email = option("FinanzamtEMail");
    f.internet = option("FinanzamtInternet");
    f.oeffnungszeiten = option("FinanzamtOeffnungszeiten");
    f.postfach = option("FinanzamtPostfach");
    f.postfachPlz = option("FinanzamtPostfachPLZ");
    // The case names no office: the name the user gave with its address.
    if (f.name.isEmpty())
        f.name = option("FinanzamtName");
    return f;
}

// The common office comes first, then the taxpayer's. An empty result means that the name has to
// come from the options.
QString BescheidpruefungWizardData::finanzamtNameDesFalls()
{
    Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
    const DatenBase* fa = s ? s->findDB(QStringLiteral("Ad_[M]\\Ad0031_")) : nullptr;
    QString name = var(fa, QStringLiteral("ad31_Finanzamt.Beide"));
    if (name.isEmpty())
        name = var(fa, QStringLiteral("ad31_Finanzamt.Mann"));
    return name;
}

// Stores the address in the fields getFinanzamtInfo reads, so the keys in both functions must
// match. Empty fields are written as well, which lets the user clear an entry.
void BescheidpruefungWizardData::setFinanzamtAnschrift(const FinanzamtInfo& f)
{
    const QString section = QStringLiteral("FileProperties");
    const QList<QPair<const char*, QString>> felder = {
        {"FinanzamtStrasse", f.strasse}, {"FinanzamtPLZ", f.plz},     {"FinanzamtOrt", f.ort},
        {"FinanzamtTelefon", f.telefon}, {"FinanzamtFax", f.fax},     {"FinanzamtEMail", f.email},
        {"FinanzamtInternet", f.internet}, {"FinanzamtOeffnungszeiten", f.oeffnungszeiten},
        {"FinanzamtPostfach", f.postfach}, {"FinanzamtPostfachPLZ", f.postfachPlz}};
    for (const auto& feld : felder)
        kxOptionsGlobal::updateOptionData(DatenTyp(feld.second.trimmed()), QString::fromLatin1(feld.first), section);
    // The name is stored just where the case names no office; otherwise the stored one would not
    // be read, since getFinanzamtInfo prefers the case's.
    if (finanzamtNameDesFalls().isEmpty())
        kxOptionsGlobal::updateOptionData(DatenTyp(f.name.trimmed()), QStringLiteral("FinanzamtName"), section);
    if (Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex()))
        s->SetSichernNoetig();
}

QString BescheidpruefungWizardData::getFinanzamtName() const
{
    return getFinanzamtInfo().name;
}

QString BescheidpruefungWizardData::getFinanzamtEmail() const
{
    return getFinanzamtInfo().email;
}

// For BESITZER_BEIDE this is the taxpayer's address; the spouse's is taken only when the check is
// for the spouse alone.
void BescheidpruefungWizardData::getPersonAnschrift(QString& strasse, QString& plz, QString& ort) const
{
    const PersonInfo p = getPersonInfo(m_besitzer == BESITZER_EHEGATTE ? 1 : 0);
    strasse = p.strasse;
    plz = p.plz;
    ort = p.ort;
}

// The second text is filled for both persons together and is empty otherwise, so callers can use
// it to choose between one and two names.
void BescheidpruefungWizardData::getPersonenText(QString& text1, QString& text2) const
{
    text1.clear();
    text2.clear();
    auto name = [this](int art) {
        const PersonInfo p = getPersonInfo(art);
        QStringList teile;
        // Empty parts are left out before joining, so a person without a title gets no leading
        // blank.
        for (const QString& t : {p.titel, p.vorname, p.name})
            if (!t.isEmpty())
                teile << t;
        return teile.join(QLatin1Char(' '));
    };
    if (m_besitzer == BESITZER_BEIDE) {
        text1 = name(0);
        text2 = name(1);
    } else {
        text1 = name(m_besitzer == BESITZER_STPFL ? 0 : 1);
    }
}

bool BescheidpruefungWizardData::isZusammenveranlagung() const
{
    PersonenList* personen = PN(ProjektIndex::activeIndex());
    // Asks for the same assessment type as tabellenBesitzer, so both agree on what counts as a
    // couple filing jointly.
    return personen && steuer() && personen->isStpflVeranlagung_Abgabe(2);
}

// ---------------------------------------------------------------- check texts

void BescheidpruefungWizardData::readBescheidpruefungstexte()
{
    kxResourceTable table(zResId(QStringLiteral("Bescheidpruefungstexte"),
                                 KLT_ApplicationDirectories::getFilenameInResourceDir(ResourceFile)));
    while (table.fetch()) {
        Bescheidpruefungstext t;
        t.var = table.getField(QStringLiteral("var"));
        t.condition = table.getField(QStringLiteral("condition"));
        t.text = table.getField(QStringLiteral("text"));
        // Simplified, so that a keyword of nothing but blanks counts as missing in the test below.
        t.schlagwort = table.getField(QStringLiteral("schlagwort")).simplified();
        t.mbid = table.getField(QStringLiteral("mbid"));
        m_texte.append(t);
    }
    // A text made up of letters, digits and underscores alone may be a reference to another key,
    // which needs no keyword of its own; a sentence contains blanks or punctuation and does not
    // match.
    static const QRegularExpression schluessel(QStringLiteral("^[A-Za-z0-9_]+$"));
    for (const Bescheidpruefungstext& t : m_texte)
        if (t.schlagwort.isEmpty() && !t.var.startsWith(QLatin1String("Default_")) && !schluessel.match(t.text).hasMatch())
            klt_logAssert(SourceFile, __LINE__, QStringLiteral("Bescheidpruefungstexte: Kein Schlagwort für %1").arg(t.var));
    table.close();
}

// Entry point for the check texts: returns the text for key and sets its keyword. mbids is added
// to and not cleared, so a caller that wants just the ids of this text passes an empty list.
QString BescheidpruefungWizardData::getBescheidpruefungstext(const QString& key, QString& schlagwort,
                                                             QStringList& mbids, const bool& mitBedingung)
{
    schlagwort.clear();
    // The texts are loaded on first use and then kept, which also prevents rows from being
    // appended twice.
    if (m_texte.isEmpty())
        readBescheidpruefungstexte();
    Bds003_* table = getBds003();
    if (!table)
        return QString();
    parseStruct context(table);
    // Conditions and macros are evaluated against the table and the person's computation, so the
    // same key can give different texts for the two spouses.
    context.setSteuerKontext(getSteuerberechnungIndex());
    QSet<QString> besucht;
    return lookupText(key, schlagwort, mbids, mitBedingung, &context, besucht);
}

// Joins the texts of the rows for key, in table order. If a row of A has the text "B" and B has a
// row "Please check.", looking up A finds B, tries its sentence as a key, finds nothing and takes
// it literally.
QString BescheidpruefungWizardData::lookupText(const QString& key, QString& schlagwort, QStringList& mbids,
                                               bool mitBedingung, parseStruct* context, QSet<QString>& besucht)
{
    // A text naming a key already on the way (itself, or a cycle) is taken
    // as literal text instead of being looked up again without end.
    besucht.insert(key);
    QString result;
    for (const Bescheidpruefungstext& t : m_texte) {
        if (t.var != key)
            continue;
        // Conditions are tested just on the outer level; rows reached through a reference are
        // looked up with false and apply regardless of theirs.
        if (mitBedingung && !t.condition.trimmed().isEmpty() && kx_execute(t.condition, context) == 0)
            continue;
        // With several matching rows the last one's keyword stands, while their texts are joined.
        // The keyword of a referenced row is dropped.
        schlagwort = t.schlagwort;
        QString inner;
        QString unterSchlagwort;
        if (!besucht.contains(t.text))
            inner = lookupText(t.text, unterSchlagwort, mbids, false, context, besucht);
        // An empty result means that the text is no key or that its rows gave nothing; it is then
        // used literally. This is also where macros are replaced and ids collected, so a row that
        // merely refers to another adds no ids of its own.
        if (!inner.isEmpty()) {
            result += inner;
        } else {
            result += kx_replaceMacroText(t.text, context, nullptr);
            for (const QString& id : t.mbid.split(QLatin1Char(','), Qt::SkipEmptyParts))
                mbids << id;
        }
    }
    // Removed on the way back, so besucht holds just the current chain of keys: two rows may both
    // refer to the same third key, and only a real cycle is stopped.
    besucht.remove(key);
    return result;
}

} // namespace KLT
