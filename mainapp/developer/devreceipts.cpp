/*
 * Exports, samples, deletes and shows the electronic receipts of the open case for developers. The
 * export is the longest path: it takes the receipts of this or the previous year, drops duplicates
 * and numbers the rest in uniqueBelege, writes one file each into a subfolder, and adds a rights
 * list for the persons whose receipts were written. Export and samples count their successes and
 * choose between a note, a warning and an error from that count. Both deletions ask first and then
 * have the case redraw its data.
 */
#include <mainapp/developer/devreceipts.h>

#include <mainapp/developer/debugcommands.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>
#include <platform/elster/vastbelegxml.h>
#include <platform/elstergui/belegabrufassistent.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>

namespace DevReceipts {

namespace {

constexpr unsigned int TaskModal = 0x2000;
// The same value as above plus 0x4, which is what turns the message into a question that ask can
// evaluate.
constexpr unsigned int TaskModalYesNo = 0x2004;

void notice(kxQvkMainWindow& window, const QString& text)
{
    kxError(&window, text, false, QStringLiteral("Achtung"), TaskModal);
}

void error(kxQvkMainWindow& window, const QString& text)
{
    kxError(&window, text, false, QStringLiteral("Fehler"), TaskModal);
}

void note(kxQvkMainWindow& window, const QString& text)
{
    Hinweis(&window, text, QStringLiteral("Hinweis"));
}

bool ask(kxQvkMainWindow& window, const QString& text)
{
    return kxError(&window, text, false, QStringLiteral("Achtung"), TaskModalYesNo).isYes();
}

// Called after the receipt lists were emptied, so that the display does not go on showing deleted
// entries; does nothing without an open case.
void refresh()
{
    if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
        steuer->datenNeuAnzeigen();
}

// The rights list's text as one string; written in UTF-8.
bool writeText(const QString& path, const QString& text)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. If opening or
    // writing fails, an existing list keeps its old content.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit();
}

} // namespace

// Keeps the first of equal receipts and the order of the list. The lookup of the tax number is
// passed in as a function, so this step does not depend on the open case.
QList<Export> uniqueBelege(const QList<kltVaStDaten>& list, const IdNrOf& idNrOf)
{
    QList<Export> unique;
    QStringList hashes;
    QHash<QString, int> counter;
    for (const kltVaStDaten& beleg : list) {
        if (std::any_of(unique.cbegin(), unique.cend(), [&](const Export& e) { return e.beleg == beleg; }))
            continue;
        // A second test after the comparison: receipts that differ as objects but give the same
        // hash count as one.
        const QString hash = beleg.hash();
        if (hashes.contains(hash))
            continue;
        Export e{beleg, idNrOf(beleg), 0};
        // Numbers run separately for each kind and tax number and start at 1, because a missing
        // counter begins at 0. Two receipts of one kind for one person get 1 and 2; a receipt of
        // another kind gets 1 again. Dropped duplicates use up no number.
        e.lfdNr = ++counter[VaStBelegXml::kindCode(beleg.art) + e.steuerIdNr];
        unique << e;
        hashes << hash;
    }
    return unique;
}

// Builds the XML by hand, one entry for each tax number, all with the same approved status and end
// date. An empty list gives the outer element with nothing in it.
QString rechteliste(const QStringList& steuerIdNrn)
{
    QString text = QStringLiteral("<SpezRechtListe version=\"%1\">").arg(QStringLiteral("2"));
    for (const QString& id : steuerIdNrn) {
        text += QLatin1Char('\n');
        text += QStringLiteral("<Antrag xsi:type=\"DatenabruferAntragCType\" "
                               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">");
        // A new identifier for each entry and each call, so two exports of the same persons never
        // give identical files.
        text += QStringLiteral("<AntragsID>%1</AntragsID>").arg(QUuid::createUuid().toString());
        text += QStringLiteral("<AntragsDatum>%1</AntragsDatum>")
                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss.zzz")));
        text += QStringLiteral("<GueltigBis>9999-12-31</GueltigBis>");
        text += QStringLiteral("<AntragsStatus>genehmigt</AntragsStatus>");
        text += QStringLiteral("<Recht>AbrufEBelege</Recht>");
        // Escaped because the number comes from the case's data: a stray & or < would otherwise
        // break the XML.
        text += QStringLiteral("<DateninhaberIdNr>%1</DateninhaberIdNr>").arg(id.toHtmlEscaped());
        text += QStringLiteral("</Antrag>");
        text += QLatin1Char('\n');
    }
    text += QStringLiteral("</SpezRechtListe>");
    return text;
}

// Looks in the case that is active at the time of the call. The spouse is person 1 and every other
// owner value falls to person 0; a missing person gives an empty number.
QString steuerIdNrOf(const kltVaStDaten& beleg)
{
    const PersonenList persons(ProjektIndex::activeIndex());
    const Person* p = persons.getPerson(beleg.besitzer == BESITZER_EHEGATTE ? 1 : 0);
    return p ? p->getIdNr() : QString();
}

void exportBelege(kxQvkMainWindow& window, bool vorjahr)
{
    // An empty file name stands for no open file; the name is also needed below as the starting
    // folder of the directory dialog.
    if (window.getFName(0).isEmpty()) {
        notice(window, QStringLiteral("Bitte zunächst eine Datei öffnen."));
        return;
    }
    const Prt_ prt;
    const QList<kltVaStDaten> list = vorjahr ? prt.getVaStDatenVorjahr() : prt.getVaStDaten();
    if (list.isEmpty()) {
        notice(window, QStringLiteral("Es wurden keine Belegdaten in der aktuellen Datei gefunden."));
        return;
    }
    const QString folder = KltServices::Interaction::getExistingDirectory(
        &window, QStringLiteral("Verzeichnis auswählen"), QFileInfo(window.getFName(0)).absolutePath());
    if (folder.isEmpty())
        return;
    const QString belege = folder + QDir::separator() + QStringLiteral("belege");
    if (!QFileInfo::exists(folder))
        return;
    // An existing subfolder is used again. It is created only when absent, and a failure ends the
    // export before anything is written.
    if (!QFileInfo::exists(belege) && !QDir(folder).mkdir(QStringLiteral("belege"))) {
        error(window, QStringLiteral("Das Unterverzeichnis belege konnte nicht erzeugt werden. Bitte Zugriffrechte "
                                     "prüfen.\n\nVerzeichnis: %1")
                          .arg(folder));
        return;
    }
    const QList<Export> unique = uniqueBelege(list, steuerIdNrOf);
    int exported = 0;
    QStringList persons;
    for (const Export& e : unique) {
        // One failed receipt does not stop the others. It is left out of the count, and its person
        // enters the rights list only through another receipt that succeeds.
        if (!VaStBelegXml::exportBeleg(e.beleg, e.steuerIdNr, e.lfdNr, belege))
            continue;
        ++exported;
        if (!persons.contains(e.steuerIdNr))
            persons << e.steuerIdNr;
    }
    // Written only after the receipts, since it may name just those persons for whom a file
    // exists; with no receipt exported there is no list either.
    if (exported > 0) {
        const QString path = KLT::global::kx_toNativeSeparators(folder + QDir::separator() + QStringLiteral("rechteliste.xml"));
        // A failure here returns at once, so the user gets this error and not a success note for
        // an incomplete export.
        if (!writeText(path, rechteliste(persons)) || !QFileInfo::exists(path)) {
            error(window, QStringLiteral("Es wurden Belege erzeugt, die Rechteliste konnte allerdings nicht erstellt "
                                         "werden. Bitte Zugriffrechte prüfen.\n\nRechteliste: %1")
                              .arg(path));
            return;
        }
    }
    // Measured against the receipts left after removing duplicates, not against the list read. Of
    // five receipts with one duplicate four remain: four written is a success, three gives the
    // partial message "3 von 4".
    if (exported == unique.size())
        note(window, QStringLiteral("Es wurden %1 Beleg(e) erfolgreich exportiert.\n\nVerzeichnis: %2").arg(exported).arg(folder));
    else if (exported == 0)
        error(window, QStringLiteral("Es konnte kein Beleg exportiert werden. Bitte Zugriffrechte prüfen.\n\nVerzeichnis: %1")
                          .arg(folder));
    else
        notice(window, QStringLiteral("Es wurde(n) nur %1 von %2 Beleg-Vorlagen erstellt.\n\nVerzeichnis: %3")
                           .arg(exported)
                           .arg(unique.size())
                           .arg(folder));
}

void writeSamples(kxQvkMainWindow& window)
{
    const QString folder =
        KltServices::Interaction::getExistingDirectory(&window, QStringLiteral("Verzeichnis auswählen"), QString());
    if (folder.isEmpty())
        return;
    const QStringList& kinds = VaStBelegXml::kinds();
    int written = 0;
    // Each kind is tried even if an earlier one failed; the sum then tells full, partial and no
    // success apart.
    for (const QString& kind : kinds)
        written += VaStBelegXml::createSample(kind, folder) ? 1 : 0;
    if (written == kinds.size())
        note(window, QStringLiteral("%1 Beleg-Vorlagen wurden erfolgreich erstellt.").arg(written));
    else if (written == 0)
        error(window, QStringLiteral("Es wurde keine Beleg-Vorlagen erzeugt. Bitte Zugriffrechte prüfen."));
    else
        notice(window, QStringLiteral("Es wurde(n) nur %1 von %2 Beleg-Vorlagen erstellt.").arg(written).arg(kinds.size()));
}

void deleteBelege(kxQvkMainWindow& window)
{
    Prt_ prt;
    // Counted before the list is emptied, because the closing note needs the number of receipts
    // removed.
    const int n = prt.getVaStDaten().size();
    if (n > 0 && ask(window, QStringLiteral("Sollen jetzt wirklich alle Belege gelöscht werden?"))) {
        prt.setVastDataList({});
        refresh();
        note(window, QStringLiteral("Es wurden %1 Beleg(e) gelöscht.").arg(n));
        return;
    }
    note(window, QStringLiteral("Keine Daten zum Löschen vorhanden"));
}

void deleteBelegeVorjahr(kxQvkMainWindow& window)
{
    // Asks without looking whether there are any receipts, and ends without a closing note; a
    // refusal leaves everything as it was.
    if (!ask(window, QStringLiteral("Sollen jetzt wirklich alle Belege des Vorjahres gelöscht werden?")))
        return;
    Prt_().setVastDataVorjahrList({});
    refresh();
}

void showBelegeVorjahr(kxQvkMainWindow& window, bool withHashes)
{
    const QList<kltVaStDaten> list = Prt_().getVaStDatenVorjahr();
    if (!withHashes) {
        kltBelegabrufAssistent::showAllBelege(&window, list);
        return;
    }
    // Without an open case the hash list stays empty, but the view is still called in its form
    // with hashes.
    QStringList hashes;
    if (const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
        steuer->collectVaStBelegHashesVorjahr(hashes);
    kltBelegabrufAssistent::showAllBelege(&window, list, hashes);
}

void registerAll()
{
    // 87 exports the previous year and 90 the current one. The same kind of flag separates 132,
    // the plain view, from 106, the view with hashes.
    DebugCommands::add(87, [](kxQvkMainWindow& w, int) { exportBelege(w, true); });
    DebugCommands::add(90, [](kxQvkMainWindow& w, int) { exportBelege(w, false); });
    DebugCommands::add(91, [](kxQvkMainWindow& w, int) { writeSamples(w); });
    DebugCommands::add(89, [](kxQvkMainWindow& w, int) { deleteBelege(w); });
    DebugCommands::add(133, [](kxQvkMainWindow& w, int) { deleteBelegeVorjahr(w); });
    DebugCommands::add(132, [](kxQvkMainWindow& w, int) { showBelegeVorjahr(w, false); });
    DebugCommands::add(106, [](kxQvkMainWindow& w, int) { showBelegeVorjahr(w, true); });
}

} // namespace DevReceipts
