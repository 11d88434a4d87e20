/*
 * Tries out the ELSTER dialogs with data that need not come from the open case: a built-in sample
 * objection, or an objection or annual tax data from a JSON file. The command number travels from
 * registerAtStartup down to the functions that act, where it selects check, preview or sending.
 * Every sending path ends in sendenUndDrucken, which picks the certificate and prints only after a
 * successful transmission. Command 150 stands apart and gives the filing agent two form models.
 */
#include <mainapp/developer/develstertrials.h>

#include <mainapp/developer/debugcommands.h>
#include <mainapp/views/viewcontroller.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/elster/abgabeagent.h>
#include <platform/elster/druckauftrag.h>
#include <platform/elster/einspruchdata.h>
#include <platform/elster/elsterkrypto.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/elster/jahressteuerdata.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>
#include <QTextStream>

#include <memory>

namespace DevElsterTrials {

namespace {

// Shared long text for the three sample reasons, far longer than their headings, so that the
// dialogs and the printout have to deal with wrapped text.
const QString Lang = QStringLiteral(
    "Lorem ipsum dolor sit amet, consetetur sadipscing elitr, sed diam nonumy eirmod tempor invidunt ut labore et "
    "dolore magna aliquyam erat, sed diam voluptua. At vero eos et accusam et justo duo dolores et ea rebum. Stet "
    "clita kasd gubergren, no sea takimata sanctus est Lorem ipsum dolor sit amet. Lorem ipsum dolor sit amet, "
    "consetetur sadipscing elitr, sed diam nonumy eirmod tempor invidunt ut labore et dolore magna aliquyam erat, "
    "sed diam voluptua. At vero eos et accusam et");

QWidget* dialogParent()
{
    return kxCommonApplication::appMainWidget(false);
}

// Common route for the file and parse errors below; the callers show the message first and then
// give up.
void fehler(const QString& text)
{
    kltMessageError(kxCommonApplication::commonMainWidget(), text, false, QStringLiteral("Fehler"));
}

// The print job of the trials: the copy of the transmission for person 1.
kltPrintJobOptions druckauftrag()
{
    return kltPrintJobOptions(BESITZER_STPFL, kltPrintJobOptions::KopieUebermittlung, true, 1, QString());
}

// Sends signed with the user's certificate (its PIN is asked), as the
// office takes only signed returns and objections; prints only what was sent.
void sendenUndDrucken(kltElsterTaxGui& gui, kltElsterTaxData& data, const kltPrintJobOptions& job)
{
    kltElsterCertificate zertifikat = kltElsterCertificateInfo::getCertificate(false, -1, false);
    // An empty certificate marks the data as not authenticated, and the send is still attempted
    // with it. Any value set earlier on the data is overwritten here.
    data.setAuthentifiziert(!zertifikat.isEmpty());
    // The result of send guards the print, so a failed or cancelled transmission leaves no copy
    // that looks like proof of one.
    if (gui.send(data, zertifikat, true, false, true))
        gui.print(data, job);
}

// The chosen JSON file's text; empty (and the user told) when there is none.
bool leseJsonDatei(const QString& caption, QString& text)
{
    const QString datei = KltServices::Interaction::getOpenFileName(kxCommonApplication::commonMainWidget(), caption,
                                                                    QString(), QStringLiteral("*.json"));
    // A cancelled file dialog gives an empty path, which counts as not existing, so a cancel also
    // ends in this message with an empty file name.
    if (!QFileInfo::exists(datei)) {
        fehler(QStringLiteral("Datei ist nicht vorhanden. [Datei:%1]").arg(datei));
        return false;
    }
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fehler(QStringLiteral("Datei konnte leider nicht lesend geladen werden. [Datei:%1]").arg(datei));
        return false;
    }
    QTextStream in(&f);
    // Set before the first read, since the stream would otherwise decode with the system's locale
    // and spoil umlauts on some machines.
    in.setCodec("UTF-8");
    text = in.readAll();
    f.close();
    return true;
}

// Answers true when there was an error, already reported, so callers can return at once.
bool parseFehler(const QJsonParseError& e)
{
    if (e.error == QJsonParseError::NoError)
        return false;
    fehler(QStringLiteral("Beim Lesen der JSON-Daten ist ein Fehler aufgetreten: %1").arg(e.errorString()));
    return true;
}

void einspruchAusJson(int id)
{
    QString text;
    if (!leseJsonDatei(QStringLiteral("Einspruch-Daten öffnen ..."), text))
        return;
    QJsonParseError e;
    const ElsterAPI::EinspruchData einspruch = ElsterAPI::EinspruchData::fromJson(text, &e);
    // Checked before the data object is built, so half-read content never reaches a dialog.
    if (parseFehler(e))
        return;
    kltElsterEinspruchData data(einspruch);
    kltElsterTaxGui gui(dialogParent());
    // 124 previews; the only other number that arrives here, 125, sends and prints.
    if (id == 124)
        gui.preview(data, 18);
    else
        sendenUndDrucken(gui, data, druckauftrag());
}

// Serves 126 to 128: check, preview, or send and print. The file holds one year's data, wrapped in
// a list of one element because the data class takes several.
void jahressteuerAusJson(int id)
{
    QString text;
    if (!leseJsonDatei(QStringLiteral("Jahressteuer-Daten öffnen ..."), text))
        return;
    QJsonParseError e;
    const ElsterAPI::JahressteuerData jahr = ElsterAPI::JahressteuerData::fromJson(text, &e);
    if (parseFehler(e))
        return;
    auto data = std::make_unique<kltElsterJahressteuerData>(QList<ElsterAPI::JahressteuerData>{jahr},
                                                            ProjektIndex::activeIndex(), BESITZER_BEIDE);
    data->setAuthentifiziert(false);
    // Set ahead of the switch, so it holds for all three operations and not just for sending.
    data->setTestmerker(true);
    kltElsterTaxGui gui(dialogParent());
    switch (id) {
    case 126:
        gui.validate(*data, true);
        break;
    case 127:
        gui.preview(*data, 18);
        break;
    // Reached by 128. The job differs from that of the objections only in its printer, which is
    // looked up under a name of its own.
    default: {
        kltPrintJobOptions job = druckauftrag();
        job.setPrinter(kxPrinterList::getPrivatePrinter(QStringLiteral("JSON-TestPrinter"), QString()));
        sendenUndDrucken(gui, *data, job);
    }
    }
    // Runs after whichever operation was chosen. The early returns above need no such call, as the
    // data object does not exist yet at that point.
    data->handler()->beenden();
}

} // namespace

// The headings differ only in their leading number, "1. Lorem ipsum" to "3. Lorem ipsum", so the
// order of the reasons can be followed on screen and on paper.
QList<ElsterAPI::BegruendungItem> musterBegruendungen()
{
    const QString kurz = QStringLiteral(". Lorem ipsum dolor sit amet, consetetur sadipscing elitr, sed diam nonumy");
    return {{QStringLiteral("1") + kurz, Lang, false},
            {QStringLiteral("2") + kurz, Lang, false},
            {QStringLiteral("3") + kurz, Lang, false}};
}

void musterEinspruch(int id)
{
    // The form content of the case is made afresh, as a filing would.
    auto* window = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
    // Each link may be missing: no main window of this type, no such controller, no print
    // information. The refresh is then skipped and the sample is built all the same.
    if (auto* controller = window ? dynamic_cast<ViewController*>(window->viewController()) : nullptr)
        if (EPA_* epa = controller->printInfo())
            epa->getFInhalt(true);
    // Dated today and filled with the three sample reasons, so two runs on the same day start from
    // the same content.
    kltElsterEinspruchData data(BESITZER_STPFL, QString(), QDate::currentDate(), musterBegruendungen(), false);
    kltElsterTaxGui gui(dialogParent());
    if (id == 122)
        gui.preview(data, 18);
    else
        sendenUndDrucken(gui, data, druckauftrag());
}

// Sorts the numbers by kind of data: 124 and 125 are objections, the rest annual tax data. Which
// operation runs is decided in the function called.
void ausJsonDatei(int id)
{
    if (id == 124 || id == 125)
        einspruchAusJson(id);
    else
        jahressteuerAusJson(id);
}

void druckvorlagen()
{
    KLT::AbgabeAgent* agent = KLT::AbgabeAgent::instance(true);
    if (!agent)
        return;
    // Set first, because both models below are built with the owner read back from the agent.
    agent->setBesitzer(BESITZER_BEIDE);
    agent->setVorlage(QStringLiteral("formular_ausdruck_finanzamt"));
    // Both models share the bridge; the agent keeps them.
    auto* bridge = new KLT::SteuerFormModelGuiBridge;
    declSlist<Identifikator> seiten;
    agent->setFormModel(new KLT::AbgabeFormModel(bridge, &seiten, agent->getBesitzer(), nullptr));
    agent->setVorlage(QStringLiteral("formular_ausdruck_kopie"));
    agent->setCopyFormModel(new KLT::AbgabeFormModel(bridge, &seiten, agent->getBesitzer(), nullptr));
}

void registerAtStartup()
{
    // The handlers pass their number on, so one function can serve a whole group; a new number
    // also needs a branch where it is evaluated.
    for (int id : {122, 123})
        DebugCommands::add(id, [](kxQvkMainWindow&, int which) { musterEinspruch(which); });
    for (int id : {124, 125, 126, 127, 128})
        DebugCommands::add(id, [](kxQvkMainWindow&, int which) { ausJsonDatei(which); });
    DebugCommands::add(150, [](kxQvkMainWindow&, int) { druckvorlagen(); });
}

} // namespace DevElsterTrials
