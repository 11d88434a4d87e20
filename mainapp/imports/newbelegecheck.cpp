/*
 * Runs the inquiry as a chain of steps, each ending the run when it cannot go on: open case,
 * certificate, PIN, retrieval, comparison by id, storing, question. Storing comes before the
 * question, so a No still leaves the new certificates in the case. One year serves the retrieval
 * and the messages alike.
 */
#include <mainapp/imports/newbelegecheck.h>

#include <mainapp/commands/commandids.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/projektindex.h>
#include <platform/elster/belegabruf.h>
#include <platform/elster/elsterkrypto.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QStringList>

namespace NewBelegeCheck {

namespace {
const QString Title = QStringLiteral("Neue Bescheinigungen");
} // namespace

int run(QWidget* parent)
{
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return 1;
    kltElsterCertificate cert = kltElsterCertificateInfo::getCertificate(false, -1, false);
    if (cert.isEmpty()) {
        kltMessageHinweis(parent,
                          QStringLiteral("Um beim Finanzamt nach neuen Bescheinigungen zu fragen, richten Sie bitte zuerst "
                                         "Ihr ELSTER-Zertifikat ein (Extras > ELSTER-Zertifikate)."),
                          false, Title);
        return 1;
    }
    if (!kltElsterTaxGui::askPin(parent, cert))
        return 1;
    // A case year of 0 counts as not set, and the program-wide year takes its place.
    const int jahr = steuer->getSteuerjahr() ? steuer->getSteuerjahr() : GlobalInst::instance().getSteuerjahr();
    kltBelegabrufCore core;
    QList<kltVaStDaten> belege;
    const bool ok = core.abrufen(BESITZER_STPFL, jahr, cert, belege);
    // The error list is shown whatever ok says; if ok is true, the run goes on with what was
    // received.
    if (!core.getErrorList().isEmpty())
        kltMessageError(parent,
                        QStringLiteral("Bei der Nachfrage beim Finanzamt sind Fehler aufgetreten:")
                            + kx_elsterErrorListHtml(core.getErrorList()),
                        false, QStringLiteral("ELSTER-Fehler"));
    if (!ok)
        return 1;
    Prt_ prt;
    QStringList imFall;
    for (const kltVaStDaten& b : prt.getVaStDaten())
        imFall << b.id;
    QList<kltVaStDaten> neue;
    // Only the id decides: with A and B in the case and A and C received, neue holds just C.
    for (const kltVaStDaten& b : belege)
        if (!imFall.contains(b.id))
            neue << b;
    kx_logInfo(QStringLiteral("Neue Bescheinigungen: %1 von %2").arg(neue.size()).arg(belege.size()));
    if (neue.isEmpty()) {
        kltMessageHinweis(parent,
                          QStringLiteral("Beim Finanzamt liegen für das Jahr %1 keine neuen Bescheinigungen vor.").arg(jahr),
                          false, Title);
        return 1;
    }
    // Kept as retrieved, so that the list of all certificates shows them
    // even when the user takes them over later.
    QString liste;
    for (const kltVaStDaten& b : neue) {
        // The first failure ends the run before the question is asked.
        if (!prt.store(b)) {
            kltMessageError(parent, QStringLiteral("Die neuen Bescheinigungen konnten nicht im Fall abgelegt werden."), false,
                            QStringLiteral("Fehler"));
            return 1;
        }
        // The message is HTML, so both texts are escaped before they enter the list.
        liste += QStringLiteral("<li>%1 (%2)</li>").arg(b.art.toHtmlEscaped(), b.datenuebermittler.toHtmlEscaped());
    }
    // liste is filled in last, so a percent sign with a digit in a certificate's text is not taken
    // for a placeholder by a later arg.
    const int answer = KltServices::Message::yesNoQuestion(
        parent, Title,
        QStringLiteral("Beim Finanzamt liegen %1 neue Bescheinigung(en) für das Jahr %2 vor:<ul>%3</ul>Sie sind jetzt im Fall "
                       "abgelegt. Möchten Sie sie ansehen und in Ihre Steuererklärung übernehmen?")
            .arg(neue.size())
            .arg(jahr)
            .arg(liste));
    // Yes just sends a command to the main widget, if there is one; the takeover itself is not
    // done here.
    if (answer == KLT::DialogButton::Yes)
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            KLT::global::PostQtWmCommand(*main, 1431, 0u);
    return 1;
}

} // namespace NewBelegeCheck
