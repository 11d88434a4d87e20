/*
 * Reads the open case into one Sources value and turns that into the captioned entries of the
 * variable window. ofActiveCase() does the reading from the case; collect() works from the Sources
 * it is given and picks by art. Tax objects and computations go into the entries as borrowed
 * pointers, while assessments, filing data and documents are first written into display lists that
 * the caller's owned vector keeps alive. showVarListDlg() runs both steps and must hand entries
 * and owned lists to the dialog together, since the entries point into those lists.
 */
#include <mainapp/views/varlistcollect.h>

#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/elster/belegabruf.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/services/message.h>
#include <platform/system/testflags.h>
#include <platform/taxcalc/lohnsteuerbeide.h>
#include <platform/taxcalc/zeigesteuer.h>

#include <QMetaProperty>
#include <QPointer>

#include <algorithm>

namespace VarListCollect {

namespace {

// The list lives on the heap, so the returned pointer stays valid when owned grows and when owned
// is later moved into the dialog.
Varlist* displayList(VarlistHtmlDlg::OwnedLists& owned, const QString& name)
{
    owned.push_back(std::make_unique<Varlist>(name));
    return owned.back().get();
}

void addValue(Varlist* list, const QString& name, const QString& value)
{
    // Names may repeat in a display list (each one a variable of its own).
    int index = 0;
    // The index is the number of variables already listed under this name: the first gets 0, a
    // second one of the same name gets 1, so both remain.
    for (const Variable* v : list->variables())
        if (v->getName() == name)
            ++index;
    list->addVar(name, DatenTyp(value), index);
}

// The computation and its set alternative computations.
void addComputation(VarlistHtmlDlg::Entries& out, TSteuer* t, const QString& caption, const QString& slotCaption)
{
    // A missing computation adds nothing, not even a caption, so callers may pass null.
    if (!t)
        return;
    out.append({t, caption, true});
    // Empty slots are left out but the others keep their numbers: with only slots 0 and 3 set, the
    // captions end in [0] and [3].
    for (int i = 0; i < 5; ++i)
        if (TSteuer* slot = t->MultiSteuerPtr[size_t(i)])
            out.append({slot, slotCaption.arg(i), true});
}

// Adds one entry per assessment. The caption takes label, index and note in that order, so the
// second of two assessments, when it is the current one, reads "Steuerbescheid[Mann, 1]
// (ausgewählt)".
void addAssessments(VarlistHtmlDlg::Entries& out, VarlistHtmlDlg::OwnedLists& owned,
                    const std::optional<Assessments>& a, const QString& caption, const QString& label)
{
    if (!a || a->list.isEmpty())
        return;
    const int count = a->list.size();
    for (int i = 0; i < count; ++i) {
        const ElsterBDS& bds = a->list.at(i);
        // Only an assessment with neither content nor an error is skipped; one that has just an
        // error still gets its entry. The index in the caption is the place in the full list, so a
        // skipped one leaves a gap.
        if (bds.isEmpty() && bds.getError().isEmpty())
            continue;
        // With a single assessment there is nothing to tell apart, so the note is left empty.
        const QString noteText = (i == a->current && count > 1) ? QStringLiteral("(ausgewählt)") : QString();
        Varlist* list = displayList(owned, QStringLiteral("Steuerbescheid"));
        const QString json = QString::fromUtf8(bds.getSteuerbescheid().toJson(QJsonDocument::Indented));
        addValue(list, QStringLiteral("JSON"), assessmentHtml(json));
        // The last argument is false because assessmentHtml() has already escaped the value;
        // escaping it again would show each "<br>" as text.
        out.append({list, caption.arg(label).arg(i).arg(noteText), false});
    }
}

// A submission record's fields by their property names.
Varlist* submissionList(VarlistHtmlDlg::OwnedLists& owned, const kltAbgabeDaten& record)
{
    Varlist* list = displayList(owned, QStringLiteral("Abgabe"));
    const QMetaObject& meta = kltAbgabeDaten::staticMetaObject;
    // Starting at propertyOffset() leaves out properties inherited from a base gadget, if there is
    // one.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        // The value goes through QVariant, so a property whose type has no conversion to a string
        // appears with an empty value.
        addValue(list, QString::fromLatin1(p.name()), p.readOnGadget(&record).toString());
    }
    return list;
}

QList<kltAbgabeDaten> ascending(QList<kltAbgabeDaten> records)
{
    // The stable sort keeps records of the same time in the order they came in. The parameter is a
    // copy, so the caller's list is untouched.
    std::stable_sort(records.begin(), records.end(),
                     [](const kltAbgabeDaten& a, const kltAbgabeDaten& b) { return a.getZeitpunkt() < b.getZeitpunkt(); });
    return records;
}

} // namespace

QString assessmentHtml(const QString& json)
{
    const QString marker = QStringLiteral("---rrrrnnnn---");
    // Escaping comes first, as it would otherwise turn the "<br>" inserted below into visible
    // text.
    QString text = json.toHtmlEscaped();
    // Pairs are parked under a marker so that the next step meets only lone line feeds, then put
    // back: "a\r\nb\nc" becomes "a\r\nb<br>c".
    text.replace(QStringLiteral("\r\n"), marker);
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    text.replace(marker, QStringLiteral("\r\n"));
    return text;
}

QString personText(BesitzerType person)
{
    switch (person) {
    case BESITZER_STPFL: return QStringLiteral("Steuerpflichtiger");
    case BESITZER_EHEGATTE: return QStringLiteral("Ehegatte");
    case BESITZER_BEIDE: return QStringLiteral("Beide");
    default: return QStringLiteral("Keiner");
    }
}

QString vorgangText(int vorgang)
{
    switch (vorgang) {
    case kltAbgabeDaten::VorgangElster: return QStringLiteral("ELSTER");
    case kltAbgabeDaten::VorgangFormular: return QStringLiteral("Formular");
    case kltAbgabeDaten::VorgangBescheidabruf: return QStringLiteral("Bescheidabruf");
    case kltAbgabeDaten::VorgangStapel: return QStringLiteral("Stapel");
    case kltAbgabeDaten::VorgangEinspruch: return QStringLiteral("Einspruch");
    case kltAbgabeDaten::VorgangEinspruchFormular: return QStringLiteral("Einspruch (Formular)");
    case kltAbgabeDaten::VorgangElsterAuthentifiziert: return QStringLiteral("ELSTER (authentifiziert)");
    case kltAbgabeDaten::VorgangEinspruchAuthentifiziert: return QStringLiteral("Einspruch (authentifiziert)");
    case kltAbgabeDaten::VorgangSendedienst: return QStringLiteral("Sendedienst");
    // An unlisted value keeps its number in the text, so the entry can still be told apart.
    default: return QStringLiteral("Vorgang %1").arg(vorgang);
    }
}

// Fills the sources from the active case. The pointers in the result still belong to the case's
// objects, so it is meant to be used at once and not stored.
Sources ofActiveCase()
{
    Sources s;
    const ProjektIndex active = ProjektIndex::activeIndex();
    Steuer* steuer = GetSteuerPtr(active);
    // Without a tax object the sources stay empty and withFiling stays false, so collect() returns
    // no entries for any art.
    if (!steuer)
        return s;
    s.steuer = steuer;
    if (KLT::Project::isModiActive(FREIBETRAG))
        if (ZeigeLohnsteuer* lohn = KLT::global::getLohnsteuerberechnungPtr_global(false, active))
            s.wageTax = lohn->LohnsteuerBerechnung();
    if (ZeigeSteuer* calc = active.getSteuerberechnungPtr()) {
        s.current = calc->SteuerBerechnung(true);
        // Last year's computation is looked up by year: for tax year 2023 the list is asked for
        // 2022.
        if (TSteuerListe_* years = calc->TSteuerListe())
            s.previous = years->getJahr(steuer->getSteuerjahr() - 1);
    }
    for (int person = 0; person < 2; ++person) {
        const ElsterBDSListe_ list(*steuer, person);
        // A person without a valid list leaves the optional unset, which addAssessments() skips.
        if (!list.isValid())
            continue;
        s.currentYear[person] = Assessments{list.GetListe(), list.GetAktuellerBescheidNr()};
    }
    // Set even when the case has no submissions or documents, so that art 12 still reports an
    // empty document container.
    s.withFiling = true;
    const Prt_ prt(active);
    for (int person = 0; person < 2; ++person) {
        const KLT::ABADaten aba = prt.getABAVersandData(person == 1 ? BESITZER_EHEGATTE : BESITZER_STPFL);
        if (!aba.isEmpty())
            s.abaJson[person] = aba.toJSON();
    }
    const AbgabeContainer filings(active);
    s.submissions = ascending(filings.getSortedAbgabeList({}));
    s.submissionsPreviousYear = ascending(filings.getVorjahrList());
    const DocumentContainer documents(active);
    // The names are fetched in the order of the ids, because collect() pairs the two lists by
    // index.
    s.documentUuids = documents.getUUIDList();
    for (const QString& uuid : s.documentUuids)
        s.documentNames << documents.getName(uuid);
    return s;
}

// Arts 0 to 11 and 13 give at most one entry; 12 gives everything in a fixed order. An art outside
// 0 to 13, or one whose object is missing, gives an empty result, which showVarListDlg() reports
// as an error.
VarlistHtmlDlg::Entries collect(int art, const Sources& s, VarlistHtmlDlg::OwnedLists& owned)
{
    VarlistHtmlDlg::Entries out;
    // Allows for a missing computation but does not check i, so the ranges below must keep it
    // within 0 to 4.
    const auto slotOf = [](TSteuer* t, int i) { return t ? t->MultiSteuerPtr[size_t(i)] : nullptr; };
    if (art >= 0 && art <= 4) {
        if (TSteuer* t = slotOf(s.current, art))
            out.append({t, QStringLiteral("Aktuelles Jahr MultiSteuerPtr[%1]").arg(art), true});
        return out;
    }
    // Last year's slots follow this year's, shifted by five: art 7 shows slot 2 of last year.
    if (art >= 5 && art <= 9) {
        if (TSteuer* t = slotOf(s.previous, art - 5))
            out.append({t, QStringLiteral("Vorjahr MultiSteuerPtr[%1]").arg(art - 5), true});
        return out;
    }
    if (art == 10 && s.steuer)
        out.append({s.steuer, QStringLiteral("GetSteuerPtr"), true});
    if (art == 11 && s.current)
        out.append({s.current, QStringLiteral("Aktuelles Jahr Steuerberechnung"), true});
    if (art == 13 && s.previous)
        out.append({s.previous, QStringLiteral("Vorjahr Steuerberechnung"), true});
    // The single arts end here; what follows is for art 12 alone.
    if (art != 12)
        return out;

    if (s.wageTax)
        out.append({s.wageTax, QStringLiteral("Lohnsteuerberechnung"), true});
    if (s.steuer)
        out.append({s.steuer, QStringLiteral("GetSteuerPtr"), true});
    addComputation(out, s.current, QStringLiteral("Aktuelles Jahr Steuerberechnung"),
                   QStringLiteral("Aktuelles Jahr MultiSteuerPtr[%1]"));
    addComputation(out, s.previous, QStringLiteral("Vorjahr Steuerberechnung"), QStringLiteral("Vorjahr MultiSteuerPtr[%1]"));
    if (s.current)
        addComputation(out, s.current->naechstesJahr(), QStringLiteral("Neujahr Steuerberechnung"),
                       QStringLiteral("Neujahr MultiSteuerPtr[%1]"));
    // The ELSTER data container and the pre-filled-return downloads belong to
    // internal runs only, which this program does not have.
    const QString labels[2] = {QStringLiteral("Mann"), QStringLiteral("Frau")};
    // Grouped by person, and for each person last year before this year.
    for (int p = 0; p < 2; ++p) {
        addAssessments(out, owned, s.previousYear[p], QStringLiteral("Vorjahr Steuerbescheid[%1, %2]  %3"), labels[p]);
        addAssessments(out, owned, s.currentYear[p], QStringLiteral("Steuerbescheid[%1, %2]  %3"), labels[p]);
    }
    if (s.withFiling) {
        for (int p = 0; p < 2; ++p) {
            if (s.abaJson[p].isEmpty())
                continue;
            Varlist* list = displayList(owned, QStringLiteral("ABADaten"));
            // Shown as the assessments are: escaped, one line a line.
            addValue(list, QStringLiteral("JSON"), assessmentHtml(s.abaJson[p]));
            out.append({list,
                        QStringLiteral("ABA-Daten-JSON (%1)").arg(personText(p == 1 ? BESITZER_EHEGATTE : BESITZER_STPFL)),
                        false});
        }
        int m = 1;
        // Numbered from 1 in ascending time. The person fills %1 although it stands last in the
        // text, so the first record may read "1. ELSTER (Steuerpflichtiger)".
        for (const kltAbgabeDaten& record : s.submissions)
            out.append({submissionList(owned, record),
                        QStringLiteral("%2. %3 (%1)")
                            .arg(personText(record.getBesitzer()))
                            .arg(m++)
                            .arg(vorgangText(record.getVorgang())),
                        true});
        for (const kltAbgabeDaten& record : s.submissionsPreviousYear)
            out.append({submissionList(owned, record),
                        QStringLiteral("Vorjahr Abgabe %2 (%1)")
                            .arg(personText(record.getBesitzer()), vorgangText(record.getVorgang())),
                        true});
        Varlist* docs = displayList(owned, QStringLiteral("DocumentContainer"));
        // The list is added even without documents; the status then says 0 and the caption says
        // that the container is empty.
        addValue(docs, QStringLiteral("Status"), QStringLiteral("%1 Dokument(e)").arg(s.documentUuids.size()));
        // value(i) gives an empty name where the names are fewer than the ids, while at(i)
        // requires a valid index.
        for (int i = 0; i < s.documentUuids.size(); ++i)
            addValue(docs, QStringLiteral("UUID:%1").arg(s.documentUuids.at(i)), s.documentNames.value(i));
        out.append({docs,
                    s.documentUuids.isEmpty() ? QStringLiteral("DocumentContainer ist leer")
                                              : QStringLiteral("DocumentContainer"),
                    true});
    }
    return out;
}

} // namespace VarListCollect

namespace {
// The one window of the process; made on the first call with entries.
QPointer<VarlistHtmlDlg> g_varlistDialog;
} // namespace

void kxQvkMainWindow::showVarListDlg(int art)
{
    VarlistHtmlDlg::OwnedLists owned;
    // The case is read before the window's state is looked at, so a call that finds no entries
    // shows the error and leaves a visible window as it is.
    const VarlistHtmlDlg::Entries entries = VarListCollect::collect(art, VarListCollect::ofActiveCase(), owned);
    if (entries.isEmpty()) {
        kxError(this, QStringLiteral("Der gewünschte SteuerPtr existiert in diesem Fall nicht."), false,
                QStringLiteral("Fehler"), 0x2000);
        return;
    }
    // The QPointer turns null when the dialog is destroyed, for instance with its parent, and the
    // next call makes a new one. The constructor builds and shows the page itself.
    if (!g_varlistDialog) {
        g_varlistDialog = new VarlistHtmlDlg(entries, kxCommonApplication::appMainWidget(false), false, std::move(owned));
        return;
    }
    // A call while the window is visible only hides it, whatever the art; the lists just collected
    // are dropped and the dialog keeps its earlier ones.
    if (g_varlistDialog->isVisible()) {
        g_varlistDialog->hide();
        return;
    }
    g_varlistDialog->show();
    // setRoot() must come before build(), which renders the entries the dialog holds and would
    // otherwise repeat the earlier collection.
    g_varlistDialog->setRoot(entries, std::move(owned));
    g_varlistDialog->build();
}
