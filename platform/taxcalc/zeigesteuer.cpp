/*
 * Collects the income-tax inputs of a case from its record tree, runs the computation on them and
 * writes the outcome back into the case as a sheet. One calculator per project slot holds the last
 * result; a new run happens only when the collected inputs differ, a run is due or the sheet is
 * gone. While collecting, the paths that were read are noted, so that a walk over the whole case
 * can name the entries left aside, each with a German reason. Other results are kept beside it: a
 * remembered copy per slot, last year's key figures in the case, and the same inputs under earlier
 * years' law.
 */
#include "zeigesteuer.h"

#include "berechnung.h"
#include "tarif.h"
#include "wiederholteeingaben.h"

#include <platform/core/datenbase.h>
#include <platform/core/formpaths.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>

#include <QPair>
#include <QSet>

#include <map>

namespace {

// The record of the result sheet. `schreibeBlatt` makes it and `SteuerBerechnung` looks for it to
// tell whether the open case has had its run. Its "Stb_" prefix is among those `istStammdatensatz`
// skips, so the results do not come back as entries left aside.
const char* const kBlatt = "Stb_\\Stb2553_";

// Owns the calculators by slot number. They are made by `fuerSlot` and no code here erases one, so
// a pointer handed out for a slot stays valid while the map lives.
std::map<int, std::unique_ptr<ZeigeSteuer>>& rechnungen()
{
    static std::map<int, std::unique_ptr<ZeigeSteuer>> s;
    return s;
}

// Returns a reference, so that the setter and the collection work on the same object. It is empty
// until `setElsterWerteHook` fills it, which is why it is tested before each call.
ZeigeSteuer::ElsterWerteHook& elsterWerteHook()
{
    static ZeigeSteuer::ElsterWerteHook hook;
    return hook;
}

// Owns the remembered results by slot number. They are deep copies and independent of the
// calculator's own result, which the next run replaces.
std::map<int, std::unique_ptr<TSteuer>>& gemerkt()
{
    static std::map<int, std::unique_ptr<TSteuer>> g;
    return g;
}

// Records whose fields the table reads as a whole (master data: names,
// birth dates and addresses are no tax inputs of their own), and records of
// other returns and tools that are no input of the income tax: the office's
// assessments, the VAT and wage-tax returns, the wage-tax calculator, the
// bookkeeping (but its income-surplus account), the logbook, the mini-job
// and co-payment modules, the appointments and the receipt log.
bool istStammdatensatz(const QString& path)
{
    // Compared as prefixes of the whole path, so a record further down or with an instance in
    // brackets is covered by the same entry.
    static const char* const andere[] = {"Losst_", "Va_", "Lst_", "Fabu_", "Ust_", "Gst_", "Zmm_", "Zmz_", "Pl_", "Prt_", "Fw_"};
    for (const char* a : andere)
        if (path.startsWith(QLatin1String(a)))
            return true;
    // Under "Kont_" only paths with the record Eur0001_ go on: its filled fields are to be listed,
    // and `kx_nichtBeruecksichtigtGrund` has a sentence of its own for them.
    if (path.startsWith(QLatin1String("Kont_")) && !path.contains(QLatin1String("\\Eur0001_")))
        return true;
    // "Stb_" and "Vj_" are records this code writes itself; without them here the results would be
    // reported as inputs left aside. "Aa_" is skipped as a whole because `sammleUnbenutzte` tests
    // the few person fields that matter before it asks this function.
    return path.startsWith(QLatin1String("Aa_"))
        || path.startsWith(QLatin1String("Stb_")) || path.startsWith(QLatin1String("Vj_"))
        || path.startsWith(QLatin1String("Bk_")) || path.contains(QLatin1String("\\Ad0031_"));
}

// Holds the key figures of one year, marked by its field "Jahr". `merkeVorjahresergebnis` writes
// it and `kx_vorjahresergebnis` reads it, so both must use this path.
const char* const kVorjahr = "Vj_\\Vj0001_";

// Gives the readable titles for the entries left aside. While it is empty, or when it returns an
// empty text, the data path is shown instead.
ZeigeSteuer::FeldTitelHook& feldTitelHook()
{
    static ZeigeSteuer::FeldTitelHook hook;
    return hook;
}

} // namespace

// Finds the reason for one entry left aside. The first test that fits wins, and most tests look at
// the field's name alone, whatever record it stands in. A new test for a whole record therefore
// has to stand before any field test it is meant to override.
QString kx_nichtBeruecksichtigtGrund(const QString& pfad)
{
    // The last part of the path is the field: "Ki_[M]\Ki0000_\ki1_Kindergeld" gives
    // "ki1_Kindergeld".
    const QString feld = pfad.section(QLatin1Char('\\'), -1);
    // The part before the field is the record, cut at a brace so that an instance written in
    // braces does not hinder the comparison with the plain record name.
    const QString record = pfad.section(QLatin1Char('\\'), -2, -2).section(QLatin1Char('{'), 0, 0);
    // Reached for a child with costs but no valid date of birth, or one already 14 at the start of
    // the year: `aufsammeln` marks the costs as read only for a child under 14.
    if (feld == QLatin1String("ki1_Kinderbetreuungskosten"))
        return QStringLiteral("Kinderbetreuungskosten zählen nur für ein Kind mit Geburtsdatum, das zu Beginn des Jahres "
                              "jünger als 14 Jahre war.");
    if (feld == QLatin1String("ki1_Kindergeld"))
        return QStringLiteral("Das Kindergeld setzt die Berechnung in der gesetzlichen Höhe an.");
    // Listed by `TaxCalcEingaben::sammle` for pension kind 3 only. The pension is still computed,
    // with its own start, so the sentence explains a possible deviation and not a missing amount.
    if (feld == QLatin1String("Rentenart"))
        return QStringLiteral("Eine Hinterbliebenenrente, die auf die Rente des Verstorbenen aus derselben Versicherung folgt, "
                              "wird mit dem Anteil eines um deren Laufzeit früheren Beginns besteuert (Folgerente, § 22 Nr. 1 "
                              "Satz 3 Buchst. a Doppelbuchst. aa Satz 8 EStG); das berechnet das Programm nicht: es nimmt den "
                              "Beginn der Hinterbliebenenrente.");
    if (feld == QLatin1String("Rentenbeginn"))
        return QStringLiteral("Der Rentenbeginn liegt nach dem Steuerjahr; die Rente wird mit dem Anteil des Steuerjahres "
                              "besteuert.");
    // Set for a degree from 1 to 49 without the marks H or Bl; see the loop near the end of
    // `aufsammeln`.
    if (feld == QLatin1String("aa1_GradBehinderung") || feld == QLatin1String("aa6_GradBehinderung"))
        return QStringLiteral("Der Behinderten-Pauschbetrag bei einem Grad unter 50 hängt von Voraussetzungen ab, die das "
                              "Programm nicht abfragt.");
    // Compared by ending, so that one test serves the taxpayer (aa1), the spouse (aa6) and the
    // child (ki1).
    if (feld.endsWith(QLatin1String("_MerkzeichenG")) || feld.endsWith(QLatin1String("_MerkzeichenaG"))
        || feld.endsWith(QLatin1String("_MerkzeichenTBl")))
        return QStringLiteral("Die Pauschalen für Fahrtkosten und Taubblindheit berechnet das Programm nicht.");
    if (feld == QLatin1String("ki1_MerkzeichenH") || feld == QLatin1String("ki1_MerkzeichenBl"))
        return QStringLiteral("Die Übertragung des Behinderten-Pauschbetrags eines Kindes berechnet das Programm nicht.");
    if (feld == QLatin1String("aa1_hatWohnsitzImAusland"))
        return QStringLiteral("Die Besteuerung ohne Wohnsitz im Inland berechnet das Programm nicht.");
    if (feld == QLatin1String("ki1_SonderbedarfBerufsausbildung"))
        return QStringLiteral("Den Freibetrag für den Sonderbedarf bei Berufsausbildung berechnet das Programm nicht.");
    if (feld == QLatin1String("ki1_GradBehinderung"))
        return QStringLiteral("Die Übertragung des Behinderten-Pauschbetrags eines Kindes berechnet das Programm nicht.");
    if (feld == QLatin1String("SparerPauschbetrag"))
        return QStringLiteral("Den Sparer-Pauschbetrag setzt die Berechnung selbst an.");
    // The record test takes in every field of Aus0001_ that no earlier test has caught; the field
    // names after it hold for any record.
    if (record == QLatin1String("Aus0001_") || feld == QLatin1String("Hinzurechnung") || feld == QLatin1String("Steuerfrei")
        || feld == QLatin1String("BetragBMG") || feld == QLatin1String("SummeNichtDeutsch"))
        return QStringLiteral("Ausländische Einkünfte mit Anrechnung ausländischer Steuer berechnet das Programm nicht; "
                              "nur Einkünfte unter Progressionsvorbehalt gehen ein.");
    if (feld == QLatin1String("EntschaedigungMehrereJahre") || feld == QLatin1String("VersorgungsbezuegeMehrereJahre"))
        return QStringLiteral("Die ermäßigte Besteuerung von Entschädigungen und Vergütungen für mehrere Jahre "
                              "(Fünftelregelung, § 34 EStG) berechnet das Programm nicht.");
    if (feld == QLatin1String("SteuerfreieAufwandsentschaedigungen") || feld == QLatin1String("ErstattungDoppelteHaushaltsfuehrung")
        || feld == QLatin1String("ErstattungVerpflegungsmehraufwand") || feld == QLatin1String("Fahrkostenersatz"))
        return QStringLiteral("Steuerfreie Erstattungen des Arbeitgebers mindern die Werbungskosten für dieselben "
                              "Aufwendungen; diese Verrechnung berechnet das Programm nicht.");
    if (feld == QLatin1String("ArbeitslohnAuslaendischeWaehrung") || feld == QLatin1String("ArbeitslohnOhneSteuerabzug")
        || feld == QLatin1String("SteuerfreiDBA"))
        return QStringLiteral("Arbeitslohn in ausländischer Währung, ohne Steuerabzug oder nach einem Auslandstätigkeitserlass "
                              "berechnet das Programm nicht; nach einem Doppelbesteuerungsabkommen steuerfreier Arbeitslohn "
                              "gehört in die Zeile „Arbeitslohn nach DBA im Ausland“.");
    // One sentence covers the three cases in which `aufsammeln` lists this field: no date of
    // death, a death after the tax year, and a death in the tax year without the spouse's data.
    if (feld == QLatin1String("aa1_VerwitwetSeit"))
        return QStringLiteral("Die Berechnung kennt die Verwitwung mit dem Todestag des Ehegatten: im Todesjahr die "
                              "Zusammenveranlagung mit den Angaben des Ehegatten (§ 26 EStG), im Jahr danach den "
                              "Splittingtarif (§ 32a Abs. 6 Nr. 1 EStG), später den Grundtarif. Ohne Todestag, mit einem "
                              "Todestag nach dem Steuerjahr oder im Todesjahr ohne die Angaben des Ehegatten ist nach "
                              "dem Grundtarif gerechnet (im Todesjahr mit den Freibeträgen für Kinder ab dem Todesmonat "
                              "verdoppelt).");
    if (feld == QLatin1String("aa1_GeschiedenSeit"))
        return QStringLiteral("Geschieden im Steuerjahr: Haben Sie und Ihr früherer Ehegatte in diesem Jahr noch an einem "
                              "Tag zusammengelebt (nicht dauernd getrennt), können Sie für das Jahr noch die "
                              "Zusammenveranlagung oder die Einzelveranlagung von Ehegatten wählen (§ 26 Abs. 1 EStG), "
                              "es sei denn, der frühere Ehegatte hat im selben Jahr wieder geheiratet. Das Programm "
                              "prüft das nicht und rechnet nach dem Familienstand: „geschieden“ nach dem Grundtarif "
                              "für Sie allein, „verheiratet“ mit den Angaben des Ehegatten in der gewählten "
                              "Veranlagungsart. Wollen Sie zusammen veranlagt werden, wählen Sie „verheiratet“ und "
                              "tragen die Angaben des früheren Ehegatten ein. Der Entlastungsbetrag für "
                              "Alleinerziehende steht in diesem Jahr nur für die Monate nach der Trennung zu (§ 24b "
                              "Abs. 3 und 4 EStG): tragen Sie diese Monate auf der Seite des Kindes ein.");
    // The entry is empty here, and the sentence tells what was assumed in its place. With a base
    // amount of 1,000 € the trade tax is taken as 3,800 €, which is what a municipal rate of 380 %
    // would give.
    if (feld == QLatin1String("Gewerbesteuer"))
        return QStringLiteral("Nicht angegeben: die Steuerermäßigung für Einkünfte aus Gewerbebetrieb (§ 35 EStG) ist mit "
                              "dem 3,8-fachen Messbetrag angenommen, als betrüge der Hebesatz der Gemeinde mindestens "
                              "380 %. Tragen Sie die Gewerbesteuer aus dem Gewerbesteuerbescheid ein; ohne Gewerbesteuer "
                              "(etwa bei selbständiger Arbeit) gibt es keine Ermäßigung.");
    // Two fields share the sentence: the date of separation and the mark that the spouses were
    // separated before the year. `aufsammeln` lists them only where they contradict the marital
    // status.
    if (feld == QLatin1String("aa1_dauerndGetrenntSeit") || feld == QLatin1String("aa1_dauerndGetrenntVorher"))
        return QStringLiteral("Die Trennung passt nicht zum Familienstand: Ehegatten, die schon zu Beginn des Jahres "
                              "dauernd getrennt lebten, werden einzeln veranlagt, solche, die sich im Jahr trennten, "
                              "können die Zusammenveranlagung wählen (§ 26 Abs. 1 EStG). Die Berechnung folgt dem "
                              "Familienstand und prüft das Trennungsdatum nicht.");
    if (feld == QLatin1String("_aa1_EhefrauWiederVerheiratet"))
        return QStringLiteral("Den Splittingtarif im Jahr der Auflösung der Ehe, wenn der frühere Ehegatte wieder geheiratet "
                              "hat (§ 32a Abs. 6 Nr. 2 EStG), berechnet das Programm nicht; es rechnet nach dem "
                              "Familienstand.");
    // Comes from the hints on children gathered in `aufsammeln`, not from the walk over unused
    // fields: that walk counts a child's date of birth as master data.
    if (feld == QLatin1String("ki1_Geburtsdatum"))
        return QStringLiteral("Für ein Kind ab 18 Jahren zählen Kindergeld und Freibeträge nur unter den Voraussetzungen "
                              "des § 32 Abs. 4 EStG (Berufsausbildung, Übergangszeit, Suche eines Ausbildungsplatzes, "
                              "Freiwilligendienst, ab 25 Jahren nur eine Behinderung); das Programm fragt sie nicht ab "
                              "und rechnet die Freibeträge für das ganze Jahr.");
    if (feld == QLatin1String("ki1_Kindschaftsverhaeltnis"))
        return QStringLiteral("Für ein Enkel- oder Stiefkind stehen die Freibeträge für Kinder den Eltern zu; auf Sie "
                              "gehen sie nur auf Antrag über (§ 32 Abs. 6 Satz 10 EStG). Die Übertragung prüft das "
                              "Programm nicht: es rechnet die Freibeträge wie für ein eigenes Kind.");
    if (feld == QLatin1String("ki1_darfAusbildungsfreibetrag"))
        return QStringLiteral("Den Freibetrag für ein volljähriges, auswärts untergebrachtes Kind in Berufsausbildung "
                              "(§ 33a Abs. 2 EStG) berechnet das Programm nicht.");
    // Decides by the record, since any filled field of the income-surplus account gets here,
    // whatever its name.
    if (record == QLatin1String("Eur0001_"))
        return QStringLiteral("Die Einnahmen-Überschuss-Rechnung der Buchhaltung geht nicht von selbst in die "
                              "Einkommensteuer ein: tragen Sie den Gewinn auf der Seite seiner Einkunftsart ein "
                              "(Gewerbebetrieb: Anlage G).");
    if (record == QLatin1String("Sos0001_"))
        return QStringLiteral("Andere wiederkehrende Bezüge, Unterhaltsleistungen (§ 22 Nr. 1 und 1a EStG), Anteile an "
                              "solchen Einkünften und private Veräußerungsgeschäfte (§ 23 EStG) berechnet das Programm "
                              "nicht.");
    if (feld == QLatin1String("AbgeordnetenVersorgung"))
        return QStringLiteral("Versorgungsbezüge von Abgeordneten (mit Versorgungsfreibetrag) berechnet das Programm nicht.");
    // The fallback gives every path a sentence, so a field the tests do not know is still listed
    // with a reason.
    return QStringLiteral("Diese Angabe berechnet das Programm nicht.");
}

namespace {

// What the steps table says of an entry the computation leaves aside: the
// form's and the field's titles with the value, the data path without them,
// and why it is left aside.
QString nichtBeruecksichtigtEintrag(const Steuer* fall, const QString& pfad);
// Joins the entry with its reason. The reason is looked up by the data path, not by the shown
// title, so a hook that changes the titles has no influence on it.
QString nichtBeruecksichtigtText(const Steuer* fall, const QString& pfad)
{
    return nichtBeruecksichtigtEintrag(fall, pfad) + QStringLiteral(" – ") + kx_nichtBeruecksichtigtGrund(pfad);
}

// The value is looked up in the case at the time of the call. A missing case, record or field
// leaves an empty value and the entry is still shown, which is needed for fields listed just
// because they are empty, such as the trade tax.
QString nichtBeruecksichtigtEintrag(const Steuer* fall, const QString& pfad)
{
    QString record, field;
    // Splits at the last part: "Aa_[M]\Aa0001_\aa1_Religion" becomes the record "Aa_[M]\Aa0001_"
    // and the field "aa1_Religion".
    Varlist::SeparatePath(pfad, record, field, QLatin1Char('\\'), true);
    const DatenBase* db = fall ? fall->findDB(record) : nullptr;
    const Variable* v = db ? db->getVar(field) : nullptr;
    const DatenTyp wert = v ? v->value() : DatenTyp();
    // An empty text from the hook means that it has no title for this path; the path and the value
    // are then better than a blank line in the table.
    if (feldTitelHook()) {
        const QString text = feldTitelHook()(pfad, wert);
        if (!text.isEmpty())
            return text;
    }
    return pfad + QStringLiteral(": ") + wert.toQString();
}

// Fields of tax records that name or date something and carry no amount of
// their own: the employer and the employment's dates of a wage certificate,
// the bank of capital income, the kind of an extraordinary burden.
bool istStammdatenfeld(const QString& record, const QString& feld)
{
    // A child's record: only its amounts are tax inputs; its names, dates,
    // identification number and the switches about it are master data.
    if (record == QLatin1String("Ki0001_") || record == QLatin1String("Ki0000_"))
        return feld != QLatin1String("ki1_Kinderbetreuungskosten") && feld != QLatin1String("ki1_Schulgeld")
            && feld != QLatin1String("ki1_SonderbedarfBerufsausbildung") && feld != QLatin1String("ki1_Kindergeld")
            && feld != QLatin1String("ki1_GradBehinderung");
    // Record and field must both match: "Art" is a mere label in Ab0001_ but would be listed in
    // another record. The record names stand without instance, as `getName` is compared with them.
    static const QList<QPair<QString, QString>> felder = {
        {QStringLiteral("Sts0003_"), QStringLiteral("Arbeitgeber")}, {QStringLiteral("Sts0003_"), QStringLiteral("BeschaeftigtVon")},
        {QStringLiteral("Sts0003_"), QStringLiteral("BeschaeftigtBis")}, {QStringLiteral("Kap0001_"), QStringLiteral("Institut")},
        {QStringLiteral("Ab0001_"), QStringLiteral("Art")}};
    return felder.contains({record, feld});
}

// Fields of the persons' and children's records the computation leaves
// aside although they may change a tax: listed when set (a mark only when
// it is set to yes).
bool istAusgelassenesPersonenfeld(const QString& feld)
{
    // The names are full field names with their prefix, and the mark at the spouse's remarriage
    // begins with an underscore. A new field here should get its sentence in
    // `kx_nichtBeruecksichtigtGrund` too, or it is shown with the general one.
    static const QSet<QString> felder = {
        QStringLiteral("aa1_MerkzeichenG"),  QStringLiteral("aa1_MerkzeichenaG"), QStringLiteral("aa1_MerkzeichenTBl"),
        QStringLiteral("aa6_MerkzeichenG"),  QStringLiteral("aa6_MerkzeichenaG"), QStringLiteral("aa6_MerkzeichenTBl"),
        QStringLiteral("aa1_hatWohnsitzImAusland"), QStringLiteral("ki1_MerkzeichenG"), QStringLiteral("ki1_MerkzeichenaG"),
        QStringLiteral("ki1_MerkzeichenH"),  QStringLiteral("ki1_MerkzeichenBl"), QStringLiteral("ki1_MerkzeichenTBl"),
        QStringLiteral("_aa1_EhefrauWiederVerheiratet"), QStringLiteral("ki1_darfAusbildungsfreibetrag")};
    return felder.contains(feld);
}

// Walks the tree from `db` downwards and appends each filled field that nobody has read. It
// compares with `benutzt`, so it must run after everything that reads inputs; a field read later
// would be reported as left aside.
void sammleUnbenutzte(const DatenBase* db, const QStringList& benutzt, QStringList& out)
{
    // The bank bookings are no entries of their own: they reach the return
    // through their categories, in the form lines those fill. Their table is
    // not walked (a case may hold hundreds of thousands of them).
    if (db->getName() == QLatin1String("Sks0001_"))
        return;
    // These marks are tested first because the part below passes them over: "Aa_" as a master-data
    // record, and Ki0001_ field by field in `istStammdatenfeld`. For the same reason no mark is
    // listed twice.
    if (db->GetPath(0).startsWith(QLatin1String("Aa_")) || db->getName() == QLatin1String("Ki0001_"))
        for (const Variable* v : db->variables())
            if (istAusgelassenesPersonenfeld(v->getFullName()) && v->toInt() == 1)
                out.append(db->GetPath(0) + QLatin1Char('\\') + v->getFullName());
    const QString path = db->GetPath(0);
    // The case itself is passed in as the root; a record with an empty path has no fields to
    // report, but its children are still visited.
    if (!path.isEmpty() && !istStammdatensatz(path)) {
        for (const Variable* v : db->variables()) {
            const QString full = path + QLatin1Char('\\') + v->getFullName();
            if (istStammdatenfeld(db->getName(), v->getFullName()))
                continue;
            // An exact text comparison: whoever marks a field as read has to build the path the
            // same way, from `GetPath(0)`, a backslash and the full field name.
            if (v->isNotEmptyValue() && !benutzt.contains(full))
                out.append(full);
        }
    }
    // Children are visited even where the record itself was skipped, and each is judged by its own
    // path. Only the bank bookings end the walk for their whole branch.
    for (const DatenBase* child : db->GetChildlist())
        sammleUnbenutzte(child, benutzt, out);
}

// Replaces the sheet in the case by the results in `t`. It is written right after a run, and its
// presence later tells `SteuerBerechnung` that this case has had one.
void schreibeBlatt(Steuer* fall, const TSteuer& t)
{
    // Taken before the first change to the tree. Only a case that had nothing to save is reset at
    // the end; one with unsaved entries of the user keeps its mark.
    const bool warMarkiert = fall->SichernNoetig();
    // The old sheet is dropped rather than overwritten: if the last run listed five entries left
    // aside and this one lists three, the fourth and fifth would otherwise stay.
    if (DatenBase* alt = fall->GetDB(QString::fromLatin1(kBlatt)))
        DatenBase::release(alt);
    DatenBase* blatt = fall->GetDB(QString::fromLatin1(kBlatt), true, true, false);
    if (!blatt)
        return;
    // The sheet is computed anew from the case: it never goes into the file.
    if (DatenBase* top = fall->GetDB(QStringLiteral("Stb_")))
        top->setFlags(top->getFlags() | DatenBase::FlagNichtSichern);
    // Values are read through members that are not const. The cast is well defined only while the
    // object behind `t` is not const itself, as with the calculator's `*m_steuer`, the one object
    // passed in.
    auto& mt = const_cast<TSteuer&>(t);
    // The first name is the line on the sheet, the second the variable of the computation. They
    // differ in many rows, so renaming a variable means changing the right-hand name here while
    // the sheet's line can stay.
    auto zeile = [&](const char* label, const char* var) {
        blatt->getVar(QString::fromLatin1(label), QString(), true)
            ->setValue(DatenTyp(mt.euro(QString::fromLatin1(var))));
    };
    // The order of the tests matters: 2 is joint and 4 separate assessment of spouses, and only
    // for the rest is the tariff looked at. There a splitting value of 2 means the widowed
    // person's splitting table, any other value the basic table. UTF-8 is needed for the umlauts
    // and the paragraph sign.
    blatt->getVar(QStringLiteral("Veranlagungsart"), QString(), true)
        ->setValue(DatenTyp(QString::fromUtf8(t.Grunddaten().getVeranlagungsart() == 2 ? "Zusammenveranlagung"
                                              : t.Grunddaten().getVeranlagungsart() == 4 ? "Einzelveranlagung"
                                              : mt.getVar(QStringLiteral("Tarif.Splitting"), QString(), true)->toInt() == 2
                                                  ? "Splittingtabelle für Verwitwete (§ 32a Abs. 6 Nr. 1 EStG)"
                                                  : "Grundtabelle")));
    // Index 0 is the taxpayer and 1 the spouse. The spouse's lines are written for a single person
    // as well, so the sheet has the same lines in each case.
    zeile("Bruttoarbeitslohn_Stpfl", "NichtselbstaendigeArbeit[0].Bruttoarbeitslohn");
    zeile("Werbungskosten_Stpfl", "NichtselbstaendigeArbeit[0].Werbungskosten.Abzug");
    zeile("Bruttoarbeitslohn_Ehegatte", "NichtselbstaendigeArbeit[1].Bruttoarbeitslohn");
    zeile("Werbungskosten_Ehegatte", "NichtselbstaendigeArbeit[1].Werbungskosten.Abzug");
    zeile("Renten_Stpfl", "SonstigeEinkuenfte[0].Renten.Einkuenfte");
    zeile("Renten_Ehegatte", "SonstigeEinkuenfte[1].Renten.Einkuenfte");
    zeile("Kapitalertraege_Stpfl", "Kapitalertraege[0].Einkuenfte");
    zeile("Kapitalertraege_Ehegatte", "Kapitalertraege[1].Einkuenfte");
    zeile("SummeDerEinkuenfte", "SummeDerEinkuenfte");
    zeile("Entlastungsbetrag_24b", "Par24b.Entlastungsbetrag");
    zeile("GesamtbetragDerEinkuenfte", "GesamtbetragDerEinkuenfte");
    zeile("Vorsorgeaufwendungen_Alter", "Sonderausgaben.Aktuell.BeguenstigteAltersvorsorgeaufwendungen");
    zeile("Vorsorgeaufwendungen_Versicherungen", "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege");
    zeile("Vorsorgeaufwendungen_AltesRecht", "Sonderausgaben.Aktuell.VorsorgeAltesRecht");
    zeile("Sonderausgaben", "Sonderausgaben.Summe");
    zeile("AussergewoehnlicheBelastungen", "AussergewoehnlicheBelastungen.Aktuell.Abzug");
    zeile("Einkommen", "Einkommen");
    zeile("Kinderfreibetraege", "Kinder.Freibetraege");
    zeile("ZuVersteuerndesEinkommen", "ZuVersteuerndesEinkommen");
    zeile("TariflicheEinkommensteuer", "TariflicheEinkommensteuer");
    zeile("Ermaessigung_34g", "Par34g.Ermaessigung");
    zeile("Ermaessigung_35a", "Par35a.Ermaessigung");
    zeile("Einkommensteuer_32d", "Par32d.Einkommensteuer");
    zeile("FestzusetzendeEinkommensteuer", "FestzusetzendeEinkommensteuer");
    zeile("Solidaritaetszuschlag", "Solidaritaetszuschlag");
    zeile("Kirchensteuer", "Kirchensteuer");
    zeile("Kirchensteuer_Stpfl", "Kirchensteuer.Person[0]");
    zeile("Kirchensteuer_Ehegatte", "Kirchensteuer.Person[1]");
    zeile("Einbehalten_Lohnsteuer", "Anrechnung.Lohnsteuer");
    zeile("Einbehalten_Kapitalertragsteuer", "Anrechnung.Kapitalertragsteuer");
    zeile("Einbehalten_Solidaritaetszuschlag", "Anrechnung.Solidaritaetszuschlag");
    zeile("Einbehalten_Kirchensteuer", "Anrechnung.Kirchensteuer");
    // The computation keeps three prepayments apart, the sheet shows one sum. It is added in whole
    // cents: 1,200.00 €, 66.00 € and 108.00 € are 120000 + 6600 + 10800 = 137400 cents, thus
    // 1,374.00 €.
    blatt->getVar(QStringLiteral("Vorauszahlungen"), QString(), true)
        ->setValue(DatenTyp(EuroType::fromCents(mt.euro(QStringLiteral("Anrechnung.VorauszahlungenEinkommensteuer")).cents()
                                                + mt.euro(QStringLiteral("Anrechnung.VorauszahlungenSolidaritaetszuschlag")).cents()
                                                + mt.euro(QStringLiteral("Anrechnung.VorauszahlungenKirchensteuer")).cents())));
    zeile("ZahlungErstattungAbschlusszahlung", "ZahlungErstattungAbschlusszahlung");
    const QStringList offen = t.nichtBeruecksichtigt();
    // All entries share one variable name and differ by their index, which follows the order in
    // which the computation lists them.
    for (int i = 0; i < offen.size(); ++i)
        blatt->addVar(QStringLiteral("NichtBeruecksichtigt"), DatenTyp(), i)
            ->setValue(DatenTyp(nichtBeruecksichtigtText(fall, offen.at(i))));
    // The sheet is derived from the case: writing it is no change of its own.
    if (!warMarkiert)
        fall->ClearSichernNoetig();
}

// Values of the association portal's income basis that the computation
// carries per person (docs/formats.md, "Association portal: income basis"):
// the rental properties, the foreign-income entries and a few single amounts.
void sammleBmgEingaben(Steuer* fall, TSteuer& t, QStringList& benutzt)
{
    // Reads one field into one variable. An empty or missing field is neither marked as read nor
    // set, so the variable stays as the computation has it.
    auto einzeln = [&](const QString& pfad, const QString& variable) {
        QString record, field;
        Varlist::SeparatePath(pfad, record, field, QLatin1Char('\\'), true);
        const DatenBase* db = fall->GetDB(record);
        const Variable* v = db ? db->getVar(field) : nullptr;
        if (v && v->isNotEmptyValue()) {
            benutzt.append(pfad);
            t.setWert(variable, v->value());
        }
    };
    // Reads the child records of one kind below `eltern` as a numbered list. The number counts
    // only children with the wanted name, so it has no gaps when other records lie between them.
    auto liste = [&](const QString& eltern, const QString& name, const QStringList& felder, const QString& ziel) {
        const DatenBase* db = fall->GetDB(eltern);
        int n = 0;
        // A missing parent gives an empty list: the loop does not run, `n` stays 0 and no count is
        // written.
        for (const DatenBase* kind : db ? db->GetChildlist() : QList<DatenBase*>()) {
            if (kind->getName() != name)
                continue;
            for (const QString& feld : felder) {
                const Variable* v = kind->getVar(feld);
                // Marked as read even when the field is empty; this does no harm, as only filled
                // fields are compared with the list.
                benutzt.append(kind->GetPath(0) + QLatin1Char('\\') + feld);
                // The name is built from target, number and field: the taxpayer's second property
                // has its depreciation in "Vermietung[0].Objekt[1].AfA". With a single field in
                // the list the field name is left out. A missing field is set to an empty value,
                // so each instance has the same variables.
                t.setWert(QStringLiteral("%1[%2]").arg(ziel).arg(n) + (felder.size() > 1 ? QLatin1Char('.') + feld : QString()),
                          v ? v->value() : DatenTyp());
            }
            ++n;
        }
        // The count belongs to the part before the first dot: "Vermietung[0].Objekt" is counted in
        // "Vermietung[0].Anzahl".
        if (n > 0)
            t.setWert(ziel.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".Anzahl"), n);
    };
    // Record paths name the person by letter, variables by number: M is 0 and F is 1. Both are
    // formed from `p`, so they cannot drift apart within one pass.
    for (int p = 0; p < 2; ++p) {
        const QString x = p == 0 ? QStringLiteral("M") : QStringLiteral("F");
        liste(QStringLiteral("V_[%1]\\V0000_").arg(x), QStringLiteral("V0001_"),
              {QStringLiteral("Einnahmen"), QStringLiteral("Werbungskosten"), QStringLiteral("AfA")},
              QStringLiteral("Vermietung[%1].Objekt").arg(p));
        const QString aus = QStringLiteral("Aus_[%1]\\Aus0000_\\").arg(x);
        einzeln(aus + QStringLiteral("Progressionsvorbehalt"), QStringLiteral("Ausland[%1].Progressionsvorbehalt").arg(p));
        einzeln(QStringLiteral("V_[%1]\\V0000_\\AndereEinkuenfte").arg(x), QStringLiteral("Vermietung[%1].AndereEinkuenfte").arg(p));
        const QString n = QStringLiteral("N_[%1]\\N0001_\\").arg(x);
        einzeln(n + QStringLiteral("Einkommensersatzleistungen"),
                QStringLiteral("Lohnersatzleistungen[%1].Einkommensersatzleistungen").arg(p));
        einzeln(n + QStringLiteral("AndereLohnersatzleistungen"),
                QStringLiteral("Lohnersatzleistungen[%1].AndereLohnersatzleistungen").arg(p));
        einzeln(QStringLiteral("N_[%1]\\N0001_\\ArbeitslohnAuslandDBA").arg(x),
                QStringLiteral("NichtselbstaendigeArbeit[%1].ArbeitslohnAuslandDBA").arg(p));
        const QString so = QStringLiteral("SO_[%1]\\Sos0002_\\").arg(x);
        einzeln(so + QStringLiteral("Abgeordnetenbezuege"), QStringLiteral("SonstigeEinkuenfte[%1].Abgeordnetenbezuege").arg(p));
        einzeln(so + QStringLiteral("Leistungen"), QStringLiteral("SonstigeEinkuenfte[%1].Leistungen").arg(p));
        const QString pv = QStringLiteral("Est1A_[%1]\\Est1A0001_\\").arg(x);
        einzeln(pv + QStringLiteral("AuslaendischeEinkuenfte"), QStringLiteral("Progressionsvorbehalt[%1].AuslaendischeEinkuenfte").arg(p));
    }
}

} // namespace

// The fields that go one to one into a variable. The table is read in both directions:
// `aufsammeln` goes from path to variable, `kx_mapSteuerVar2DataPath` from variable to path. Paths
// carry no instance; for wage certificates and bank records `aufsammeln` adds up the instances
// itself. Inputs that repeat instance by instance are written under numbered names by
// `TaxCalcEingaben::sammle`.
const QList<SteuerEingabe>& steuerEingaben()
{
    static const QList<SteuerEingabe> table = {
        {"Aa_[M]\\Aa0001_\\aa1_Familienstand", "Person[0].Familienstand"},
        {"Aa_[M]\\Aa0001_\\aa1_Religion", "Person[0].Religion"},
        {"Aa_[M]\\Aa0001_\\aa1_PLZ", "Person[0].PLZ"},
        {"Aa_[M]\\Aa0006_\\aa6_Vorname", "Person[1].Vorname"},
        {"Aa_[M]\\Aa0006_\\aa6_Religion", "Person[1].Religion"},
        {"Aa_[M]\\Aa0006_\\aa6_PLZ", "Person[1].PLZ"},
        {"Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", "Lohnsteuerkarte[0].Bruttolohn"},
        {"Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer", "Lohnsteuerkarte[0].Lohnsteuer"},
        {"Ad_[M]\\Sts0000_\\Sts0003_\\Solidaritaetszuschlag", "Lohnsteuerkarte[0].Solidaritaetszuschlag"},
        {"Ad_[M]\\Sts0000_\\Sts0003_\\Kirchensteuer", "Lohnsteuerkarte[0].Kirchensteuer"},
        {"Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", "Lohnsteuerkarte[1].Bruttolohn"},
        {"Ad_[F]\\Sts0000_\\Sts0003_\\Lohnsteuer", "Lohnsteuerkarte[1].Lohnsteuer"},
        {"Ad_[F]\\Sts0000_\\Sts0003_\\Solidaritaetszuschlag", "Lohnsteuerkarte[1].Solidaritaetszuschlag"},
        {"Ad_[F]\\Sts0000_\\Sts0003_\\Kirchensteuer", "Lohnsteuerkarte[1].Kirchensteuer"},
        {"Wk_[M]\\Wk0001_\\Entfernungskm", "NichtselbstaendigeArbeit[0].Werbungskosten.Entfernungskm"},
        {"Wk_[M]\\Wk0001_\\Arbeitstage", "NichtselbstaendigeArbeit[0].Werbungskosten.Arbeitstage"},
        {"Wk_[M]\\Wk0001_\\Arbeitsmittel", "NichtselbstaendigeArbeit[0].Werbungskosten.Arbeitsmittel"},
        {"Wk_[F]\\Wk0001_\\Entfernungskm", "NichtselbstaendigeArbeit[1].Werbungskosten.Entfernungskm"},
        {"Wk_[F]\\Wk0001_\\Arbeitstage", "NichtselbstaendigeArbeit[1].Werbungskosten.Arbeitstage"},
        {"Wk_[F]\\Wk0001_\\Arbeitsmittel", "NichtselbstaendigeArbeit[1].Werbungskosten.Arbeitsmittel"},
        {"So_[M]\\So0001_\\Spenden", "Sonderausgaben.Eingabe.Spenden"},
        {"So_[M]\\So0001_\\KirchensteuerGezahlt", "Sonderausgaben.Eingabe.KirchensteuerGezahlt"},
        {"So_[M]\\So0001_\\Krankenversicherung", "Sonderausgaben.Eingabe.Krankenversicherung"},
        {"Hh_[M]\\Hh0001_\\Handwerkerleistungen", "Par35a.Eingabe.Handwerkerleistungen"},
        {"Hh_[M]\\Hh0001_\\HaushaltsnaheDienste", "Par35a.Eingabe.HaushaltsnaheDienste"},
        {"Ab_[M]\\Ab0001_\\Aufwendungen", "AussergewoehnlicheBelastungen.Eingabe.Aufwendungen"},
        {"Ab_[M]\\Ab0001_\\Erstattungen", "AussergewoehnlicheBelastungen.Eingabe.Erstattungen"},
        {"Ad_[M]\\Sts0000_\\Sts0003_\\RentenversicherungAN", "Lohnsteuerkarte[0].RV_Arbeitnehmeranteil"},
        {"Ad_[M]\\Sts0000_\\Sts0003_\\RentenversicherungAG", "Lohnsteuerkarte[0].RV_Arbeitgeberanteil"},
        {"R_[M]\\R0001_\\Rentenbetrag", "Renten[0].Rentenbetrag"},
        {"R_[M]\\R0001_\\Rentenbeginn", "Renten[0].Rentenbeginn"},
        {"R_[M]\\R0001_\\Rentenanpassungsbetrag", "Renten[0].Anpassungsbetrag"},
        {"R_[M]\\R0001_\\ErsterVollerJahresbetrag", "Renten[0].ErsterVollerJahresbetrag"},
        {"R_[M]\\R0001_\\Krankenversicherung", "Renten[0].Krankenversicherung"},
        {"R_[M]\\R0001_\\Pflegeversicherung", "Renten[0].Pflegeversicherung"},
        {"Kap_[M]\\Kap0001_\\Kapitalertraege", "Kapitalertraege[0].Ertraege"},
        {"Kap_[M]\\Kap0001_\\Kapitalertragsteuer", "Kapitalertraege[0].Kapitalertragsteuer"},
        {"Kap_[M]\\Kap0001_\\Solidaritaetszuschlag", "Kapitalertraege[0].Solidaritaetszuschlag"},
        {"Kap_[M]\\Kap0001_\\Kirchensteuer", "Kapitalertraege[0].Kirchensteuer"},
        {"Kap_[M]\\Kap0001_\\Guenstigerpruefung", "Kapitalertraege[0].Guenstigerpruefung"},
        {"Ad_[F]\\Sts0000_\\Sts0003_\\RentenversicherungAN", "Lohnsteuerkarte[1].RV_Arbeitnehmeranteil"},
        {"Ad_[F]\\Sts0000_\\Sts0003_\\RentenversicherungAG", "Lohnsteuerkarte[1].RV_Arbeitgeberanteil"},
        {"R_[F]\\R0001_\\Rentenbetrag", "Renten[1].Rentenbetrag"},
        {"R_[F]\\R0001_\\Rentenbeginn", "Renten[1].Rentenbeginn"},
        {"R_[F]\\R0001_\\Rentenanpassungsbetrag", "Renten[1].Anpassungsbetrag"},
        {"R_[F]\\R0001_\\ErsterVollerJahresbetrag", "Renten[1].ErsterVollerJahresbetrag"},
        {"R_[F]\\R0001_\\Krankenversicherung", "Renten[1].Krankenversicherung"},
        {"R_[F]\\R0001_\\Pflegeversicherung", "Renten[1].Pflegeversicherung"},
        {"Kap_[F]\\Kap0001_\\Kapitalertraege", "Kapitalertraege[1].Ertraege"},
        {"Kap_[F]\\Kap0001_\\Kapitalertragsteuer", "Kapitalertraege[1].Kapitalertragsteuer"},
        {"Kap_[F]\\Kap0001_\\Solidaritaetszuschlag", "Kapitalertraege[1].Solidaritaetszuschlag"},
        {"Kap_[F]\\Kap0001_\\Kirchensteuer", "Kapitalertraege[1].Kirchensteuer"},
        {"Kap_[F]\\Kap0001_\\Guenstigerpruefung", "Kapitalertraege[1].Guenstigerpruefung"},
        {"So_[M]\\So0001_\\Parteispenden", "Sonderausgaben.Eingabe.Parteispenden"},
        {"So_[M]\\So0001_\\Altersvorsorgebeitraege", "Sonderausgaben.Eingabe.Altersvorsorgebeitraege"},
        {"So_[M]\\So0001_\\WeitereVersicherungen", "Sonderausgaben.Eingabe.WeitereVersicherungen"},
        {"Hh_[M]\\Hh0001_\\MiniJobs", "Par35a.Eingabe.MiniJobs"},
        {"Wk_[M]\\Wk0001_\\Fortbildungskosten", "NichtselbstaendigeArbeit[0].Werbungskosten.Fortbildungskosten"},
        {"Wk_[M]\\Wk0001_\\Kontofuehrung", "NichtselbstaendigeArbeit[0].Werbungskosten.Kontofuehrung"},
        {"Wk_[M]\\Wk0001_\\Berufsverbaende", "NichtselbstaendigeArbeit[0].Werbungskosten.Berufsverbaende"},
        {"Wk_[M]\\Wk0001_\\WeitereWerbungskosten", "NichtselbstaendigeArbeit[0].Werbungskosten.WeitereWerbungskosten"},
        {"Wk_[F]\\Wk0001_\\Fortbildungskosten", "NichtselbstaendigeArbeit[1].Werbungskosten.Fortbildungskosten"},
        {"Wk_[F]\\Wk0001_\\Kontofuehrung", "NichtselbstaendigeArbeit[1].Werbungskosten.Kontofuehrung"},
        {"Wk_[F]\\Wk0001_\\Berufsverbaende", "NichtselbstaendigeArbeit[1].Werbungskosten.Berufsverbaende"},
        {"Wk_[F]\\Wk0001_\\WeitereWerbungskosten", "NichtselbstaendigeArbeit[1].Werbungskosten.WeitereWerbungskosten"},
        {"Vs_[M]\\Vs0001_\\Rentenversicherung", "Vorsorge.Eingabe.Rentenversicherung"},
        {"Vs_[M]\\Vs0001_\\Ruerup", "Vorsorge.Eingabe.Ruerup"},
        {"Vs_[M]\\Vs0001_\\Pflegeversicherung", "Vorsorge.Eingabe.Pflegeversicherung"},
        {"Vs_[M]\\Vs0001_\\Arbeitslosenversicherung", "Vorsorge.Eingabe.Arbeitslosenversicherung"},
        {"Vs_[M]\\Vs0001_\\Haftpflichtversicherung", "Vorsorge.Eingabe.Haftpflichtversicherung"},
        {"Vs_[M]\\Vs0001_\\Unfallversicherung", "Vorsorge.Eingabe.Unfallversicherung"},
        {"Vs_[M]\\Vs0001_\\Lebensversicherung", "Vorsorge.Eingabe.Lebensversicherung"},
        {"Ad_[M]\\Sts0000_\\Sts0003_\\KrankenversicherungAN", "Lohnsteuerkarte[0].KV_Arbeitnehmeranteil"},
        {"Ad_[M]\\Sts0000_\\Sts0003_\\PflegeversicherungAN", "Lohnsteuerkarte[0].PV_Arbeitnehmeranteil"},
        {"Ad_[M]\\Sts0000_\\Sts0003_\\ArbeitslosenversicherungAN", "Lohnsteuerkarte[0].AV_Arbeitnehmeranteil"},
        {"Ad_[F]\\Sts0000_\\Sts0003_\\KrankenversicherungAN", "Lohnsteuerkarte[1].KV_Arbeitnehmeranteil"},
        {"Ad_[F]\\Sts0000_\\Sts0003_\\PflegeversicherungAN", "Lohnsteuerkarte[1].PV_Arbeitnehmeranteil"},
        {"Ad_[F]\\Sts0000_\\Sts0003_\\ArbeitslosenversicherungAN", "Lohnsteuerkarte[1].AV_Arbeitnehmeranteil"},
        {"So_[M]\\So0001_\\KirchensteuerErstattet", "Sonderausgaben.Eingabe.KirchensteuerErstattet"},
        {"Ad_[M]\\Sts0000_\\Sts0003_\\Lohnersatzleistungen", "Lohnsteuerkarte[0].Lohnersatzleistungen"},
        {"Ad_[F]\\Sts0000_\\Sts0003_\\Lohnersatzleistungen", "Lohnsteuerkarte[1].Lohnersatzleistungen"},
        {"Vs_[M]\\Vs0001_\\MitversichertStpfl", "Vorsorge.Eingabe.Mitversichert[0]"},
        {"Vs_[M]\\Vs0001_\\MitversichertEhegatte", "Vorsorge.Eingabe.Mitversichert[1]"},
        {"Aa_[M]\\Aa0001_\\aa1_Geburtsdatum", "Person[0].Geburtsdatum"},
        {"Aa_[M]\\Aa0006_\\aa6_Geburtsdatum", "Person[1].Geburtsdatum"},
        {"Aa_[M]\\Aa0001_\\aa1_Veranlagungsart", "Person[0].Veranlagungsart"},
        {"Aa_[M]\\Aa0001_\\aa1_GradBehinderung", "Person[0].GradBehinderung"},
        {"Aa_[M]\\Aa0001_\\aa1_MerkzeichenH", "Person[0].MerkzeichenH"},
        {"Aa_[M]\\Aa0001_\\aa1_MerkzeichenBl", "Person[0].MerkzeichenBl"},
        {"Aa_[M]\\Aa0006_\\aa6_GradBehinderung", "Person[1].GradBehinderung"},
        {"Aa_[M]\\Aa0006_\\aa6_MerkzeichenH", "Person[1].MerkzeichenH"},
        {"Aa_[M]\\Aa0006_\\aa6_MerkzeichenBl", "Person[1].MerkzeichenBl"},
        {"Aa_[M]\\Aa0001_\\aa1_VerwitwetSeit", "Person[0].VerwitwetSeit"},
        {"Aa_[M]\\Aa0001_\\aa1_VorauszahlungenESt", "Vorauszahlungen.Einkommensteuer"},
        {"Aa_[M]\\Aa0001_\\aa1_VorauszahlungenSolZ", "Vorauszahlungen.Solidaritaetszuschlag"},
        {"Aa_[M]\\Aa0001_\\aa1_VorauszahlungenKiSt", "Vorauszahlungen.Kirchensteuer"},
    };
    return table;
}

// Finds the entry behind a variable. The name is normalized first, because the comparison with the
// table is exact; the first matching row wins, and an unknown variable gives an empty string.
QString kx_mapSteuerVar2DataPath(const QString& variable)
{
    const QString key = TSteuer::normalizeName(variable);
    for (const SteuerEingabe& row : steuerEingaben())
        if (key == QLatin1String(row.variable))
            return QString::fromLatin1(row.datenpfad);
    // The number of children is counted and not entered, so it has no row; the record that holds
    // the children is named instead.
    if (key == QLatin1String("Kinder.Anzahl"))
        return QStringLiteral("Ki_[M]\\Ki0000_");
    return QString();
}

// The texts for the slot's case, in the order of the computation. Without a case or calculator the
// list is empty, which looks the same to the caller as nothing left aside.
QStringList kx_nichtBeruecksichtigtTexte(ProjektIndex slot)
{
    ZeigeSteuer* zs = ZeigeSteuer::fuerSlot(slot);
    Steuer* fall = GetSteuerPtr(slot);
    // Asks with `true`, so that the inputs are collected again and the list fits the present
    // entries. This can set off a run and a new sheet.
    TSteuer* t = zs && fall ? zs->SteuerBerechnung(true) : nullptr;
    QStringList out;
    for (const QString& pfad : t ? t->nichtBeruecksichtigt() : QStringList())
        out << nichtBeruecksichtigtText(fall, pfad);
    return out;
}

QString kx_steuerberechnungBlattPfad()
{
    return QString::fromLatin1(kBlatt);
}

// Passing the slot is what lets ELSTER values in; `merkeVorjahresergebnis` calls `aufsammeln`
// without one and so works from the case's own entries alone.
void ZeigeSteuer::SteuerDatenAufsammeln(TSteuer& t) const
{
    aufsammeln(GetSteuerPtr(m_slot), &m_slot, t);
}

// Fills `t` with all inputs of the case. The order is binding: the year comes first because ages
// are measured against it, then the table with status and dates, then the choice of assessment
// that rests on them. The walk over unused fields follows once every reader has noted its paths,
// and the list of entries left aside is stored last.
void ZeigeSteuer::aufsammeln(Steuer* fall, const ProjektIndex* slot, TSteuer& t)
{
    // A case without a year, or no case at all, is worked with 2018, so `t` has a year even when
    // the method returns at once.
    t.Grunddaten().setJahr(fall && fall->getSteuerjahr() ? fall->getSteuerjahr() : 2018);
    if (!fall)
        return;
    // `benutzt` gathers the paths read by all steps below, for the comparison in
    // `sammleUnbenutzte`. `leer` turns false at the first filled input of the table, the ELSTER
    // data or the repeating records.
    QStringList benutzt;
    bool leer = true;
    // "UseEDC" 1: the inputs the ELSTER data set carries come from it.
    QMap<QString, DatenTyp> elster;
    const bool useEdc = kxOptionsGlobal::getOptionData(QStringLiteral("UseEDC"), QStringLiteral("Private")).toInt() == 1;
    // Three conditions must hold: the option is on, a hook is set and the slot is known. Otherwise
    // the map stays empty and every row below is read from the case.
    if (useEdc && elsterWerteHook() && slot)
        elster = elsterWerteHook()(*slot);
    for (const SteuerEingabe& row : steuerEingaben()) {
        const QString path = QString::fromUtf8(row.datenpfad);
        // Noted before the value is known, so a field of the table is not listed as left aside
        // even when the ELSTER value replaces what the user entered.
        benutzt.append(path);
        // A path present in the ELSTER data decides, even with a null value: the case's own entry
        // is then not read at all. Only a path missing there falls through to the case.
        const auto fromElster = elster.constFind(path);
        if (fromElster != elster.constEnd()) {
            if (!fromElster->isNull())
                leer = false;
            t.setWert(QString::fromLatin1(row.variable), *fromElster);
            continue;
        }
        QString record, field;
        Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
        // Employers and banks repeat by index: the amounts of every instance
        // add up, whichever indexes the case holds (with the first one
        // removed only [1], [2], ... are left).
        const bool repeated = record.endsWith(QLatin1String("\\Sts0003_")) || record.endsWith(QLatin1String("\\Kap0001_"));
        // For a record that does not repeat, the list has one element or none. With none the loop
        // does not run and the variable is set to an empty value.
        QList<DatenBase*> instances;
        if (repeated)
            instances = kxFormPaths::instancesOf(fall, record, kxRepeat::Index);
        else if (DatenBase* db = fall->GetDB(record))
            instances << db;
        DatenTyp wert;
        for (const DatenBase* db : instances) {
            const Variable* v = db->getVar(field);
            if (!v)
                continue;
            if (v->isNotEmptyValue())
                leer = false;
            if (!repeated) {
                wert = v->value();
                continue;
            }
            // The path in the table has no index, so the path of each instance is noted as well;
            // otherwise the second employer's wage would be added up and still be listed as left
            // aside.
            benutzt.append(db->GetPath(0) + QLatin1Char('\\') + v->getFullName());
            // The first value is taken as it is, and an empty one gives way to the first filled
            // one. After that only two euro amounts add up: wages of 30,000 € and 12,500 € give
            // 42,500 €. Of anything else, such as a mark, the first filled value stays.
            if (wert.isNull() || (!wert.isNotEmptyValue() && v->isNotEmptyValue()))
                wert = v->value();
            else if (v->isNotEmptyValue() && wert.getTyp() == DatenTyp::EURO_TYPE
                     && v->value().getTyp() == DatenTyp::EURO_TYPE)
                wert = DatenTyp(wert.toEuro() + v->value().toEuro());
        }
        // Set even when nothing was found, so each row of the table has its variable. The marital
        // status is read further down without a null check and relies on this.
        t.setWert(QString::fromLatin1(row.variable), wert);
    }
    // Children: how many, and for the relief of single parents (§24b) whether
    // each lives in the household and for how many months.
    int kinder = 0;
    // Kept apart until the unused fields have been collected, so that the hints on children stand
    // after them in the list.
    QStringList kindHinweise;
    if (DatenBase* ki = fall->GetDB(QStringLiteral("Ki_[M]\\Ki0000_")))
        for (const DatenBase* kind : ki->GetChildlist())
            if (kind->getName() == QLatin1String("Ki0001_") && !kind->isAllEmpty()) {
                // Only a child with some entry gets this far, so `kinder` numbers the children
                // without gaps, and an empty page in between shifts no index.
                const Variable* haushalt = kind->getVar(QStringLiteral("ki1_KindHaushaltzuhoerig"));
                const Variable* monate = kind->getVar(QStringLiteral("ki1_EntlastungsbetragBeruecksichtigungsmonate"));
                // A missing answer counts as no: the child is taken to live in the household only
                // when that has been said.
                t.setWert(QStringLiteral("Kinder.Kind[%1].Haushalt").arg(kinder), int(haushalt && haushalt->toBool() ? 1 : 0));
                // Missing months are passed on as an empty value rather than as 0, which keeps
                // "not entered" apart from an entered zero.
                t.setWert(QStringLiteral("Kinder.Kind[%1].Monate24b").arg(kinder), monate ? monate->value() : DatenTyp());
                // "Nein" to "Alleinerziehend" or to the relief itself claims no
                // relief for the child (§24b is granted on application).
                bool kein24b = false;
                // One "no" is enough to give up the relief, whichever of the two questions it
                // answers. An unanswered question is no refusal and leaves the flag as it is.
                for (const char* frage : {"ki1_istAlleinerziehender", "ki1_darfEntlastungsbetragAlleinerziehende"}) {
                    const Variable* v = kind->getVar(QString::fromLatin1(frage));
                    if (v && v->isNotEmptyValue()) {
                        benutzt.append(kind->GetPath(0) + QLatin1Char('\\') + QString::fromLatin1(frage));
                        kein24b = kein24b || !v->toBool();
                    }
                }
                t.setWert(QStringLiteral("Kinder.Kind[%1].Kein24b").arg(kinder), int(kein24b ? 1 : 0));
                // Childcare costs count for a child under 14 at the start of
                // the year: without a date of birth they stay aside (listed).
                const Variable* geburt = kind->getVar(QStringLiteral("ki1_Geburtsdatum"));
                // A missing field gives an invalid date, and then neither the age nor the
                // childcare costs are handed over.
                const zDate g = geburt ? geburt->value().toZDate() : zDate();
                const QString pfad = kind->GetPath(0) + QLatin1Char('\\');
                if (g.isValid()) {
                    // Under 14 means that the 14th birthday lies after 1 January of the tax year.
                    // For 2018, a child born on 2 January 2004 counts and one born on 1 January
                    // 2004 does not. A birthday on 29 February is moved to the 28th, since the
                    // year 14 after a leap year is not one and the date would be invalid.
                    const bool unter14 = QDate(g.year() + 14, g.month(), g.day() == 29 && g.month() == 2 ? 28 : g.day())
                        > QDate(t.Grunddaten().getJahr(), 1, 1);
                    t.setWert(QStringLiteral("Kinder.Kind[%1].Unter14").arg(kinder), int(unter14 ? 1 : 0));
                    // Of age before the year's last month: the conditions of
                    // §32(4) count from the month after, and are not asked.
                    if (QDate(g.year() + 18, g.month(), 1) < QDate(t.Grunddaten().getJahr(), 12, 1))
                        kindHinweise << pfad + QStringLiteral("ki1_Geburtsdatum");
                    // The costs are handed over at any age, together with the flag "Unter14". Only
                    // for a child under 14 are they marked as read; for an older one they remain
                    // unused and are listed with the reason.
                    if (const Variable* kosten = kind->getVar(QStringLiteral("ki1_Kinderbetreuungskosten"))) {
                        t.setWert(QStringLiteral("Kinder.Kind[%1].Betreuungskosten").arg(kinder), kosten->value());
                        if (unter14)
                            benutzt.append(pfad + QStringLiteral("ki1_Kinderbetreuungskosten"));
                    }
                }
                // A grandchild's or stepchild's allowances are its parents',
                // transferred only on application: not computed.
                if (const Variable* kv = kind->getVar(QStringLiteral("ki1_Kindschaftsverhaeltnis")); kv && kv->toInt() == 3)
                    kindHinweise << kind->GetPath(0) + QStringLiteral("\\ki1_Kindschaftsverhaeltnis");
                // Does not depend on the date of birth, so school fees are handed over even for a
                // child without one.
                if (const Variable* schulgeld = kind->getVar(QStringLiteral("ki1_Schulgeld"))) {
                    t.setWert(QStringLiteral("Kinder.Kind[%1].Schulgeld").arg(kinder), schulgeld->value());
                    benutzt.append(pfad + QStringLiteral("ki1_Schulgeld"));
                }
                // Raised only after the last variable of this child, because every name above is
                // formed with the old number.
                ++kinder;
            }
    // Written even when it is 0, unlike the counts of the repeating records, which are set only
    // where there is at least one.
    t.setWert(QStringLiteral("Kinder.Anzahl"), kinder);
    if (DatenBase* aa = fall->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))) {
        const Variable* hg = aa->getVar(QStringLiteral("aa1_HaushaltsgemeinschaftVolljaehrige"));
        // Only a set "yes" gives 1; an unanswered question about other adults in the household
        // counts as no.
        t.setWert(QStringLiteral("Person[0].HaushaltsgemeinschaftVolljaehrige"), int(hg && hg->toBool() ? 1 : 0));
    }
    // The couple's choice (§26): married, in a registered partnership or
    // widowed in the year, with the spouse's data in the case.
    const int familienstand = t.getVar(QStringLiteral("Person[0].Familienstand"))->toInt();
    const int jahr = t.Grunddaten().getJahr();
    // The value 0 stands for no known date of death, as the test for the widowed below reads it.
    const int todesjahr = TaxCalc::todesjahrDesEhegatten(t);
    const DatenBase* ehegatte = fall->GetDB(QStringLiteral("Aa_[M]\\Aa0006_"));
    // A spouse's page that was opened and left empty does not count as data of the spouse.
    const bool mitEhegatte = ehegatte && !ehegatte->isAllEmpty();
    // Needs the year, the marital status and the date of death in `t`, so it has to stay behind
    // the loop over the table.
    TaxCalc::waehleVeranlagung(t, mitEhegatte);
    // Pensions, civil-servant pensions, persons supported and freelance
    // activities: each instance of its own (a pension begun after the tax
    // year is listed there).
    QStringList offen;
    // Adds its own paths to `benutzt` and its remarks to `offen`, and therefore has to come before
    // the walk over unused fields. A filled field in any of these records makes the case count as
    // not empty.
    if (TaxCalcEingaben::sammle(fall, t, benutzt, offen))
        leer = false;
    // `merkeVorjahresergebnis` and `TSteuerListe` look at this flag and give no result for an
    // empty case.
    t.Grunddaten().setLeer(leer);
    sammleBmgEingaben(fall, t, benutzt);
    // Starts at the case itself and so covers the whole tree. By now every reader above has noted
    // its paths.
    sammleUnbenutzte(fall, benutzt, offen);
    offen << kindHinweise;
    // Widowhood the computation does not cover is listed: widowed without
    // the date of death (the tariff of §32a(6) cannot be told), a death
    // after the tax year, and a death in the tax year without the spouse's
    // data (no joint assessment can be computed).
    if (familienstand == 2 && (todesjahr == 0 || todesjahr > jahr || (todesjahr == jahr && !mitEhegatte)))
        offen.append(QStringLiteral("Aa_[M]\\Aa0001_\\aa1_VerwitwetSeit"));
    // A divorce in the tax year: a joint assessment may still be chosen for
    // it where the spouses lived together at some time of the year (§26(1)),
    // which the computation, following the status, does not weigh; spouses
    // separated before the year have none.
    if (const DatenBase* aa = fall->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))) {
        const Variable* geschieden = aa->getVar(QStringLiteral("aa1_GeschiedenSeit"));
        const Variable* vorher = aa->getVar(QStringLiteral("aa1_dauerndGetrenntVorher"));
        const Variable* getrenntSeit = aa->getVar(QStringLiteral("aa1_dauerndGetrenntSeit"));
        // A missing or unreadable date becomes an invalid one, and each comparison of years below
        // is guarded by `isValid`.
        const zDate am = geschieden ? geschieden->value().toZDate() : zDate();
        const zDate getrennt = getrenntSeit ? getrenntSeit->value().toZDate() : zDate();
        // Either sign is enough: the mark, or a date of separation in an earlier year. For 2018, a
        // divorce in May 2018 after a separation in 2017 is not listed, while one after a
        // separation in February 2018 is.
        const bool schonGetrennt = (vorher && vorher->toInt() == 1) || (getrennt.isValid() && getrennt.year() < jahr);
        if (am.isValid() && am.year() == jahr && !schonGetrennt)
            offen.append(QStringLiteral("Aa_[M]\\Aa0001_\\aa1_GeschiedenSeit"));
    }
    // A permanent separation the status does not follow: separated before
    // the year yet assessed as a couple, or separated in the year (a joint
    // assessment could be chosen) yet assessed alone.
    if (const DatenBase* aa = fall->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))) {
        const Variable* seit = aa->getVar(QStringLiteral("aa1_dauerndGetrenntSeit"));
        const Variable* vorher = aa->getVar(QStringLiteral("aa1_dauerndGetrenntVorher"));
        const zDate getrennt = seit ? seit->value().toZDate() : zDate();
        // The status values 1 and 5 are the ones treated as a couple here; 2 is the widowed person
        // and 4 the one assessed alone.
        const bool paar = familienstand == 1 || familienstand == 5;
        // For 2018, a couple separated since 2017 is listed, and so is a person of status 4
        // separated in 2018. A couple separated in 2018 fits its status and is not listed.
        if (getrennt.isValid() && ((paar && getrennt.year() < jahr) || (familienstand == 4 && getrennt.year() == jahr)))
            offen.append(QStringLiteral("Aa_[M]\\Aa0001_\\aa1_dauerndGetrenntSeit"));
        // Tested on its own, because the mark can be set without a date. With both entered, both
        // fields are listed, each under its own path.
        if (paar && vorher && vorher->toInt() == 1)
            offen.append(QStringLiteral("Aa_[M]\\Aa0001_\\aa1_dauerndGetrenntVorher"));
    }
    // A degree of disability below 50 gives the lump sum of §33b only under
    // further conditions the forms do not ask: the degree is listed.
    for (int p = 0; p < 2; ++p) {
        const QString pre = QStringLiteral("Person[%1].").arg(p);
        // Asked for with creation, so a degree that was not entered reads as 0 instead of giving a
        // null pointer.
        const int grad = t.getVar(pre + QStringLiteral("GradBehinderung"), QString(), true)->toInt();
        // A degree of 30 is listed, one of 50 is not. With mark H or Bl the remark is dropped
        // whatever the degree, so both marks are read before anything is listed.
        if (grad > 0 && grad < 50 && t.getVar(pre + QStringLiteral("MerkzeichenH"), QString(), true)->toInt() != 1
            && t.getVar(pre + QStringLiteral("MerkzeichenBl"), QString(), true)->toInt() != 1)
            offen.append(QString::fromLatin1(p == 0 ? "Aa_[M]\\Aa0001_\\aa1_GradBehinderung" : "Aa_[M]\\Aa0006_\\aa6_GradBehinderung"));
    }
    // Three digits with leading zeros, "NichtBeruecksichtigt.000" onwards, so that up to 1,000
    // entries the names sort as text in the same order as the list.
    for (int i = 0; i < offen.size(); ++i)
        t.setWert(QStringLiteral("NichtBeruecksichtigt.%1").arg(i, 3, 10, QLatin1Char('0')), offen.at(i));
}

// Returns the slot's result and computes only where needed. With `berechnen` false an existing
// result is returned unchecked, even if the inputs have changed since; with none there yet it is
// computed all the same. With true the inputs are collected each time and compared with those of
// the last run.
TSteuer* ZeigeSteuer::SteuerBerechnung(bool berechnen)
{
    Steuer* fall = GetSteuerPtr(m_slot);
    // Without a case the old result is dropped, so that the figures of a closed case are not shown
    // for the slot.
    if (!fall) {
        m_steuer.reset();
        return nullptr;
    }
    if (!berechnen && m_steuer)
        return m_steuer.get();
    // Collected into a new object, so the last result stays untouched if the comparison shows that
    // it still holds.
    auto neu = std::make_unique<TSteuer>();
    SteuerDatenAufsammeln(*neu);
    // Taken before the computation, while `neu` holds inputs only. Taken afterwards it would
    // contain results as well and could not be compared with the next collection.
    const QString stand = neu->writeDOMTree(false);
    // A case without the sheet (another case opened in the slot, even with
    // the same inputs) needs its own run: the sheet goes into that case.
    const bool blattDa = fall->GetDB(QString::fromLatin1(kBlatt)) != nullptr;
    // The old result is kept only if there is one, no run has been asked for, the inputs are the
    // same and the sheet is in the open case. If one of these fails, everything is computed again.
    if (m_steuer && !m_noetig && stand == m_eingabenStand && blattDa)
        return m_steuer.get();
    m_eingabenStand = stand;
    neu->Steuerberechnung();
    // This case under next year's law.
    auto next = std::make_unique<TSteuer>();
    *next = *neu;
    // The copy brings along the inputs and this year's results; the year is raised by one and the
    // computation run again on the same inputs. A case of 2018 so carries its 2019 figures, which
    // `neu` owns from the next call on.
    next->Grunddaten().setJahr(neu->Grunddaten().getJahr() + 1);
    next->Steuerberechnung();
    neu->setNaechstesJahr(std::move(next));
    // Destroys the former result. A pointer returned by an earlier call is invalid from here on,
    // so callers should ask again rather than keep it.
    m_steuer = std::move(neu);
    // The request for a run is met only now that the new result is in place. The counter beside it
    // rises with real runs, not with calls that returned the kept result.
    m_noetig = false;
    ++m_runs;
    // Comes after the result is stored, since the sheet is written from `*m_steuer`. It also makes
    // `blattDa` true for the next call.
    schreibeBlatt(fall, *m_steuer);
    return m_steuer.get();
}

// Replaces the source of ELSTER values for all slots. It starts no run itself: the next call with
// `berechnen` true collects other inputs, if there are any, and computes because of that.
void ZeigeSteuer::setElsterWerteHook(ElsterWerteHook hook)
{
    elsterWerteHook() = std::move(hook);
}

// Serves all slots alike. It changes only how entries are worded, not the inputs, so a sheet
// already written keeps its old wording until the next run.
void ZeigeSteuer::setFeldTitelHook(FeldTitelHook hook)
{
    feldTitelHook() = std::move(hook);
}

// Computes a case on its own, without slot or calculator, and stores its key figures in it. It
// returns false and writes nothing when the case is missing, has no year, holds no inputs or
// cannot take the record.
bool ZeigeSteuer::merkeVorjahresergebnis(Steuer* fall)
{
    if (!fall || !fall->getSteuerjahr())
        return false;
    TSteuer t;
    // The null slot keeps the ELSTER hook out, since the case need not be the one open in any
    // slot.
    aufsammeln(fall, nullptr, t);
    if (t.Grunddaten().IstLeer())
        return false;
    t.Steuerberechnung();
    // As with the sheet, the stored figures alone do not make the case one to be saved, but
    // unsaved entries made before keep their mark.
    const bool warMarkiert = fall->SichernNoetig();
    DatenBase* vj = fall->GetDB(QString::fromLatin1(kVorjahr), true, true, false);
    if (!vj)
        return false;
    // The year is stored beside the figures, so that a reader can tell whether they belong to the
    // year it asks for.
    vj->getVar(QStringLiteral("Jahr"), QString(), true)->setValue(DatenTyp(fall->getSteuerjahr()));
    // The fields of the record bear the same names as the variables of the computation, so one
    // list serves for both reading and writing.
    for (const char* name : {"ZahlungErstattungAbschlusszahlung", "FestzusetzendeEinkommensteuer", "ZuVersteuerndesEinkommen"})
        vj->getVar(QString::fromLatin1(name), QString(), true)->setValue(DatenTyp(t.euro(QString::fromLatin1(name))));
    if (!warMarkiert)
        fall->ClearSichernNoetig();
    return true;
}

// Looks up a stored key figure. The pointer leads into the case's own record, so it must not be
// used after that record is gone.
const Variable* kx_vorjahresergebnis(const Steuer* fall, int jahr, const QString& variable)
{
    const DatenBase* vj = fall ? fall->findDB(QString::fromLatin1(kVorjahr)) : nullptr;
    const Variable* j = vj ? vj->getVar(QStringLiteral("Jahr")) : nullptr;
    // Figures of another year are refused: if the record holds 2018 and 2017 is asked for, the
    // answer is null, as if nothing were stored.
    if (!j || j->toInt() != jahr)
        return nullptr;
    const Variable* v = vj->getVar(variable);
    // An empty field counts as not stored, so a caller has only to test for null.
    return v && v->isNotEmptyValue() ? v : nullptr;
}

// The list keeps ownership of the result. A year outside it gives null and adds no entry, because
// `find` is used and not the index operator.
TSteuer* TSteuerListe_::getJahr(int year) const
{
    const auto it = m_jahre.find(year);
    return it == m_jahre.end() ? nullptr : it->second.get();
}

// The years come in ascending order, because the map is sorted by its key.
QList<int> TSteuerListe_::jahre() const
{
    QList<int> years;
    for (const auto& entry : m_jahre)
        years << entry.first;
    return years;
}

// Prepares the present inputs for the law of each earlier year. The entries hold inputs only:
// nothing is computed here, so the caller has to run the computation on the year it wants.
TSteuerListe_* ZeigeSteuer::TSteuerListe()
{
    // Dropped before anything else, so a list from an earlier call is invalid even when this call
    // returns null.
    m_liste.reset();
    if (!GetSteuerPtr(m_slot))
        return nullptr;
    // Collected once and copied for each year. Values that depend on the tax year, such as a child
    // being under 14, are therefore those of the case's own year in every copy.
    TSteuer inputs;
    SteuerDatenAufsammeln(inputs);
    if (inputs.Grunddaten().IstLeer())
        return nullptr;
    m_liste = std::make_unique<TSteuerListe_>();
    const int programmjahr = GlobalInst::instance().getSteuerjahr_4(0);
    // The program's own year is left out, and the range also ends with the last year that has a
    // tariff. With tariffs from 2010 to 2020 and the program year 2018 the list would run from
    // 2010 to 2017.
    for (int year = Tarif::ersterTarifjahr(); year < programmjahr && year <= Tarif::letztesTarifjahr(); ++year) {
        auto t = std::make_unique<TSteuer>();
        *t = inputs;
        // The copy still bears the year of the case, in the basic data as well as in the tree, so
        // both are set.
        t->Grunddaten().setJahr(year);
        t->setTreeJahr(year);
        m_liste->m_jahre[year] = std::move(t);
    }
    return m_liste.get();
}

// Gives the one calculator of a slot and makes it at the first call. As everyone gets the same
// object, the kept result and the comparison of inputs serve all callers.
ZeigeSteuer* ZeigeSteuer::fuerSlot(ProjektIndex slot)
{
    // Tested before the map is touched, since the index operator below would add an entry for an
    // invalid slot.
    if (!slot.isValid())
        return nullptr;
    auto& entry = rechnungen()[slot.slot()];
    if (!entry)
        entry = std::make_unique<ZeigeSteuer>(slot);
    return entry.get();
}

// Hands the core a way to the calculator of a slot without the core having to know this class. The
// function captures nothing, so it does not depend on the life of any object.
void ZeigeSteuer::install()
{
    ProjektIndex::setSteuerberechnungHook([](ProjektIndex slot) { return fuerSlot(slot); });
}

// Returns the copy taken by `kx_merkeSteuerberechnung`, or null if there is none. The map keeps
// ownership, and the pointer ends with the next remembering or discarding for this slot.
TSteuer* kx_getGemerkteSteuerberechnung(ProjektIndex slot)
{
    auto it = gemerkt().find(slot.slot());
    return it == gemerkt().end() ? nullptr : it->second.get();
}

// Brings the result up to date first and then keeps a copy of it, to be compared with later states
// of the case. If there is no result, it returns false and an older copy stays as it was.
bool kx_merkeSteuerberechnung(ProjektIndex slot)
{
    ZeigeSteuer* zs = ZeigeSteuer::fuerSlot(slot);
    TSteuer* t = zs ? zs->SteuerBerechnung(true) : nullptr;
    if (!t)
        return false;
    // A deep copy is needed because the calculator destroys its own result at the next run. An
    // older copy for the slot is freed by the assignment.
    gemerkt()[slot.slot()] = t->deepCopy();
    return true;
}

// Does nothing for a slot without a copy. A pointer obtained from `kx_getGemerkteSteuerberechnung`
// for this slot is invalid afterwards.
void kx_verwerfeGemerkteSteuerberechnung(ProjektIndex slot)
{
    gemerkt().erase(slot.slot());
}
