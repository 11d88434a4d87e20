// The two user commands of the portal: the member import (portal -> case)
// and the member export (case -> portal).
#include "yrmwebportal.h"
#include "yrmwebportalauswahl.h"
#include "yrmwebportalcase.h"

#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/projektindex.h>
#include <platform/core/translation.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/zwindialog.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QInputDialog>
#include <QUuid>

#include <memory>

namespace Ia = KltServices::Interaction;

namespace {

const QString KeineMitglieder = QStringLiteral("Es wurden keine Mitglieder zu Ihrer Anfrage übermittelt.");
const QString KeineUnterschiede =
    QStringLiteral("Es wurden keine Unterschiede zwischen den Stammdaten im YRM WebPortal und den Stammdaten im "
                   "$TR(PROGNAMEJAHR) festgestellt.");
const QString Caption = QStringLiteral("Stammdaten im YRM WebPortal");
using YrmCase::PfadPerson;

QWidget* eltern()
{
    return kxCommonApplication::appMainWidget(false);
}

void fehler(const QString& text)
{
    kxError(eltern(), text, false, QStringLiteral("Fehler"), 0x2000);
}

void hinweis(const QString& text)
{
    Hinweis(eltern(), text, QStringLiteral("Hinweis"));
}

// Looks the case up anew on each call. The result can be null, so callers test it before they use
// it as a pointer.
Steuer* offenerFall()
{
    return GetSteuerPtr(ProjektIndex::activeIndex());
}

// The selection over the members; the chosen one, empty when none was.
KLT_YrmWebPortalMitglied auswaehlen(const QList<KLT_YrmWebPortalMitglied>& mitglieder, bool neuAnbieten,
                                    bool* neuGewaehlt)
{
    KltServices::DarkenWidgetRAII dunkel(kxCommonApplication::commonMainWidget());
    // The dialog gets a pointer to this flag, so the copy has to live as long as the dialog does.
    bool anbieten = neuAnbieten;
    auto dialog = std::make_unique<KLT_YrmWebPortalMitgliedAuswahl>(mitglieder, &anbieten, eltern());
    KLT_YrmWebPortalMitglied gewaehlt;
    if (Ia::execDialog(dialog.get()) == QDialog::Accepted) {
        // Choosing a new member sets the flag and leaves the returned record empty, just as a
        // cancel does. A caller that offers new members has to look at the flag before it takes an
        // empty record for a cancel.
        if (dialog->isNeuanlegen() && neuGewaehlt)
            *neuGewaehlt = true;
        else
            gewaehlt = dialog->getSelectedMitglied();
    }
    return gewaehlt;
}

// An amount for the portal: two decimals, a decimal comma, no grouping.
QString bmgText(double betrag)
{
    // 1234.5 becomes "1234,50". QString::number ignores the user's locale, so the point is always
    // there to be replaced.
    return QString::number(betrag, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// exportMitglied() takes this element as the sign that the portal stored the data. Text that is
// not XML gives false.
bool hatMGListe(const QString& antwort)
{
    QDomDocument doc;
    return doc.setContent(antwort) && !doc.elementsByTagName(QStringLiteral("MGListe")).isEmpty();
}

// The portal's member number into the case, once: a number the case holds
// is never replaced.
void mitgliedsnummerUebernehmen(const QString& antwort)
{
    Steuer* fall = offenerFall();
    DatenBase* person = fall ? fall->GetDB(PfadPerson, true, true, false) : nullptr;
    // Stops when there is no case or person, or when a portal number is already there; the general
    // member number below is then left alone too.
    if (!person || !YrmCase::text(person, YrmCase::YrmMandantennummer).isEmpty())
        return;
    const QList<KLT_YrmWebPortalMitglied> mitglieder = KLT_YrmWebPortal::readMitglieder(antwort);
    if (mitglieder.isEmpty())
        return;
    // Only the first member of the answer is used, which suits the answer to storing a single
    // record.
    const QString nummer = mitglieder.first().getValue(YrmKey::MGNr);
    person->getVar(QStringLiteral("aa1_YRMWebPortalMandantennummer"), QString(), true)->setValue(DatenTyp(nummer));
    // The general number is filled only when empty: a case with its own number "17" keeps it and
    // gains just the portal number.
    if (YrmCase::text(person, YrmCase::Mandantennummer).isEmpty())
        person->getVar(QStringLiteral("aa1_Mandantennummer"), QString(), true)->setValue(DatenTyp(nummer));
    // The case now differs from its saved state, which exportMitglied() tests before it asks for
    // the login.
    fall->SetSichernNoetig();
    // The person dialog, when it is open on top, shows the new number.
    if (kxFensterStack* stack = GetFensterStack(1))
        if (auto* top = qobject_cast<zWinDialog*>(stack->GetTop()))
            if (top->GetEditDaten() && top->GetEditDaten()->getName() == QLatin1String("Aa0001_"))
                top->refreshControls();
}

} // namespace

// ---------------------------------------------------------------- import

// True when the differences dialog was shown and closed; false when the
// import stopped before.
bool KLT_YrmWebPortal::importMitglied()
{
    if (!login())
        return false;
    QString antwort, fehlertext;
    bool neu = false;
    // First question: which members fit the numbers of the open case. The outcome decides whether
    // a second request is needed.
    if (!sendRequest(QStringLiteral("MGExport"), mgListeRequestForCase(offenerFall()), &antwort, &fehlertext, neu)) {
        fehler(fehlertext);
        return false;
    }
    QList<KLT_YrmWebPortalMitglied> mitglieder = readMitglieder(antwort);
    if (mitglieder.isEmpty()) {
        hinweis(KeineMitglieder);
        return false;
    }
    KLT_YrmWebPortalMitglied portal;
    // A single member is used straight from this answer. With several, the user picks one and a
    // second request asks for that member alone, its answer replacing the list.
    if (mitglieder.size() == 1) {
        portal = mitglieder.first();
    } else {
        const KLT_YrmWebPortalMitglied gewaehlt = auswaehlen(mitglieder, false, nullptr);
        if (gewaehlt.isEmpty())
            return false;
        antwort.clear();
        fehlertext.clear();
        if (!sendRequest(QStringLiteral("MGExport"), gewaehlt.mgListeRequest(), &antwort, &fehlertext, neu)) {
            fehler(fehlertext);
            return false;
        }
        mitglieder = readMitglieder(antwort);
        if (mitglieder.isEmpty()) {
            hinweis(KeineMitglieder);
            return false;
        }
        // The second answer has to name exactly one member; anything else stops the import before
        // the case is touched.
        if (mitglieder.size() > 1) {
            hinweis(QStringLiteral("Es konnte kein eindeutiges Mitglied zu Ihrer Anfrage gefunden werden."));
            return false;
        }
        portal = mitglieder.first();
    }
    if (portal.isEmpty())
        return false;
    Steuer* fall = offenerFall();
    // The case record is built after the exchanges, so it reflects the case as it is at the
    // comparison. It also carries out the import further down.
    KLT_YrmWebPortalMitglied fallDaten(fall);
    QMap<QString, DIFFDATA> unterschiede = getUnterschiede(portal, fallDaten);
    // Bank name and tax office never come from the portal: they go before
    // the check, so that a list holding only them counts as no difference.
    unterschiede.remove(YrmKey::BInst);
    unterschiede.remove(YrmKey::FAmt);
    if (unterschiede.isEmpty()) {
        hinweis(KeineUnterschiede);
        return false;
    }
    int ergebnis = 0;
    {
        // The dialog works on the same map that importInFall() receives later, so the map has to
        // outlive the dialog. The block destroys the dialog before the other windows are closed.
        EkvImportDialog dialog(kxCommonApplication::commonMainWidget(), &unterschiede, Caption, true, true);
        dialog.setWindowTitle(QStringLiteral("Unterschiede beim Importieren in ")
                              + kx_replaceMacroText(kx_translate(QStringLiteral("PROGNAMEJAHR")), nullptr, nullptr));
        dialog.modal();
        ergebnis = dialog.getResult();
    }
    // Declining still returns true, because the differences were shown; nothing has been written
    // to the case at this point.
    if (ergebnis <= 0)
        return true;
    // Open windows are closed before the values go in, so none of them stays open on data that
    // changes beneath it.
    if (kxFensterStack* stack = GetFensterStack(1))
        if (stack->GetTop())
            stack->KillAll(nullptr);
    QString meldung;
    // Fetched again instead of reusing the pointer from before the dialog and the closing of the
    // windows.
    fall = offenerFall();
    fallDaten.importInFall(fall, &unterschiede, &meldung);
    if (fall)
        fall->UpdateAll();
    kx_rebuildNaviTree();
    GlobalInst::instance().SetRebuildGUI();
    if (QWidget* main = kxCommonApplication::commonMainWidget()) {
        // Qt's event queue owns the posted event and deletes it, so it must be on the heap and not
        // be deleted here. It is handled only once control is back in the event loop.
        auto* event = new kxUpdateGuiEvent(0);
        event->setFlag(0, 0);
        QCoreApplication::postEvent(main, event, 0);
    }
    if (!meldung.isEmpty())
        hinweis(meldung);
    return true;
}

// ---------------------------------------------------------------- export

namespace {

// Shows the differences of the portal's record and the case's; true when
// the export goes on (the user confirmed them).
bool vergleichen(const KLT_YrmWebPortalMitglied& portal, const KLT_YrmWebPortalMitglied& eigene)
{
    // The portal's record goes first, as getUnterschiede() expects. Unlike the import, bank name
    // and tax office stay in the list here.
    QMap<QString, DIFFDATA> unterschiede = KLT_YrmWebPortal::getUnterschiede(portal, eigene);
    // No differences also returns false, so the export ends with the hint and sends nothing.
    if (unterschiede.isEmpty()) {
        hinweis(KeineUnterschiede);
        return false;
    }
    EkvImportDialog dialog(kxCommonApplication::commonMainWidget(), &unterschiede, Caption, false, false);
    dialog.setWindowTitle(QStringLiteral("Unterschiede beim Exportieren in das YRM WebPortal"));
    dialog.modal();
    return dialog.getResult() > 0;
}

} // namespace

// True when the portal stored the member's data; every message is shown here.
bool KLT_YrmWebPortal::exportMitglied()
{
    Steuer* fall = offenerFall();
    if (DatenBase* person = fall ? fall->GetDB(PfadPerson, false, true, false) : nullptr) {
        // The reference id is made once and then kept. This comes before the check for unsaved
        // data, so that a new id is saved with the case before the portal ever sees it.
        if (YrmCase::text(person, QStringLiteral("aa1_YRMWebPortalReferenzID")).isEmpty()) {
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            person->getVar(QStringLiteral("aa1_YRMWebPortalReferenzID"), QString(), true)->setValue(DatenTyp(uuid));
            person->SetSichernNoetig();
        }
    }
    if (fall && fall->SichernNoetig()) {
        fehler(QStringLiteral("Bitte speichern Sie ihre Daten vor dem Export in das YRM Webportal."));
        return false;
    }
    if (!login())
        return false;
    KLT_YrmWebPortalMitglied eigene(fall);
    if (eigene.isEmpty()) {
        hinweis(QStringLiteral("Sie haben noch keine Stammdaten eingegeben, die ans Portal übermittelt werden können."));
        return false;
    }
    QString fehlt;
    // A trial run: an empty request means that data is missing, and fehlt says what. The text is
    // thrown away, as amount and rental flag are not set yet; the point is to stop before the user
    // is asked for an amount.
    if (eigene.exportRequest(&fehlt).isEmpty()) {
        fehler(fehlt);
        return false;
    }
    bool vermietung = false;
    QList<KLT_YrmWebPortalBmgZeile> zeilen;
    const EuroType bmg = berechneBMG(vermietung, zeilen);
    bool ok = false;
    // The calculated amount is only a proposal; the user may change it between 0 and 10,000,000
    // with two decimals. Cancelling ends the export before anything is sent.
    const double betrag = Ia::getDouble(eltern(), QStringLiteral("BMG eingeben"), QStringLiteral("BMG:"),
                                        bmg.toDouble(), 0, 10000000, 2, &ok);
    if (!ok)
        return false;
    // Amount and rental flag are set before the comparison, so they take part in it and are in the
    // request built afterwards.
    eigene.setValue(YrmKey::BMG, bmgText(betrag));
    eigene.setValue(YrmKey::VV, vermietung ? QStringLiteral("-1") : QStringLiteral("0"));

    QString antwort, fehlertext;
    bool neu = false;
    // Despite its name this asks the portal for the record it holds, as the import does; MGExport
    // reads and MGImport stores.
    if (!sendRequest(QStringLiteral("MGExport"), mgListeRequestForCase(fall), &antwort, &fehlertext, neu)) {
        fehler(fehlertext);
        return false;
    }
    const QList<KLT_YrmWebPortalMitglied> gefunden = readMitglieder(antwort);
    // Only a single hit can be compared. With none or several the export goes on, and the portal's
    // answer to the store request settles which member is meant.
    if (gefunden.size() == 1 && !vergleichen(gefunden.first(), eigene))
        return false;

    // Stores the own record; the request is built anew unless a new member
    // repeats the last one. False (the user told why) when it failed.
    QString request;
    auto speichern = [&](bool anlegen) {
        if (!anlegen) {
            // Built on each call because eigene can change in between, by the member number of a
            // chosen candidate.
            request = eigene.exportRequest(&fehlt);
            if (request.isEmpty()) {
                fehler(fehlt);
                return false;
            }
        }
        antwort.clear();
        // anlegen becomes the component's -n switch, so a new member gets the same request text as
        // the attempt before, plus that switch.
        if (!sendRequest(QStringLiteral("MGImport"), request, &antwort, &fehlertext, anlegen)) {
            fehler(fehlertext);
            return false;
        }
        return true;
    };
    // The first attempt never creates a member. It also fills request, which a later
    // speichern(true) depends on.
    if (!speichern(false))
        return false;
    // Three outcomes from here: MGListe means stored, MG elements without it are candidates to
    // choose from, and neither means that no member was found.
    if (hatMGListe(antwort)) {
        mitgliedsnummerUebernehmen(antwort);
        hinweis(QStringLiteral("Die Daten des Mitgliedes wurden aktualisiert."));
        return true;
    }
    const QList<KLT_YrmWebPortalMitglied> kandidaten = readMitglieder(antwort);
    bool neuesMitglied = false;
    if (kandidaten.isEmpty()) {
        kxError frage(eltern(),
                      QStringLiteral("Es wurde im YRM WebPortal kein Mitglied gefunden, dass zu den in dieser Datei "
                                     "eingetragenen Daten passt.<br>Wollen Sie ein neues Mitglied anlegen?"),
                      false, QStringLiteral("Frage"), 0x2004);
        if (!frage.isYes())
            return false;
        neuesMitglied = true;
    } else {
        // Offers creating a new member next to the candidates. The flag is tested first, because
        // the returned record is empty for a new member and for a cancel alike.
        const KLT_YrmWebPortalMitglied gewaehlt = auswaehlen(kandidaten, true, &neuesMitglied);
        if (!neuesMitglied) {
            if (gewaehlt.isEmpty())
                return false;
            // Set before the comparison and the second attempt: the number then does not show as a
            // difference, and the rebuilt request names the chosen member.
            eigene.setValue(YrmKey::MGNr, gewaehlt.getValue(YrmKey::MGNr));
            if (!vergleichen(gewaehlt, eigene) || !speichern(false))
                return false;
        }
    }
    if (neuesMitglied && !speichern(true))
        return false;
    // Checks the answer of the second attempt, whether it updated a candidate or created a member.
    // A reply without the list counts as a failure even though sendRequest() reported no error.
    if (!hatMGListe(antwort)) {
        fehler(QStringLiteral("Die Daten des Mitgliedes konnten nicht in das YRM WebPortal exportiert werden."));
        return false;
    }
    // Runs only after a confirmed store, so a failed export leaves the case without a portal
    // number.
    mitgliedsnummerUebernehmen(antwort);
    hinweis(neuesMitglied ? QStringLiteral("Das Mitglied wurde neu im YRM WebPortal angelegt.")
                          : QStringLiteral("Die Daten des Mitgliedes wurden aktualisiert."));
    return true;
}
