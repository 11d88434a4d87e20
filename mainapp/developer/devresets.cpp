/*
 * Each command acts on the active case: the deletions ask first and then empty the stored lists,
 * while the sending-service data is overwritten through Prt_. Both deletions end in refresh(),
 * because open views could otherwise go on showing records that are gone. registerAll() binds the
 * functions to their command numbers and installs the hook that rebuilds the main window's views
 * for a changed case.
 */
#include <mainapp/developer/devresets.h>

#include <mainapp/developer/debugcommands.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/projektindex.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/belegabruf.h>
#include <platform/elster/elsterbds.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/dialogbutton.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/widgets/radiochoicedialog.h>

#include <QInputDialog>
#include <QMetaEnum>

namespace DevResets {

namespace {

// Anything but a clear yes counts as no, so callers can return at once with nothing changed.
bool ask(kxQvkMainWindow& window, const QString& text)
{
    return kxError(&window, text, false, QStringLiteral("Frage"), 0x2004).isYes();
}

// The views show the open case anew, the help page too.
void refresh()
{
    // Without an open case this step is skipped, yet the help page below is still reloaded.
    if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
        steuer->datenNeuAnzeigen();
    if (kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory())
        factory->reloadHelpPage();
}

} // namespace

void deleteAbgabelisten(kxQvkMainWindow& window)
{
    if (!ask(window, QStringLiteral("Sollen alle Abgabelisten gelöscht werden? Alle Daten gehen unwiderruflich verloren.")))
        return;
    AbgabeContainer container;
    DocumentContainer documents(ProjektIndex::activeIndex());
    // The document kinds come from the enum's meta-object, so a kind added to Dokumenttyp is
    // covered here without a change, as long as the enum stays registered with it.
    const QMetaEnum kinds =
        kltAbgabeDaten::staticMetaObject.enumerator(kltAbgabeDaten::staticMetaObject.indexOfEnumerator("Dokumenttyp"));
    // The documents go before the list, since their UUIDs are taken from its records. For each
    // kind the index counts up until hasFile() says no: with files 0 and 1, both are removed and
    // the loop ends at 2. This relies on indices without gaps.
    for (const kltAbgabeDaten& record : container.getAbgabeList())
        for (int k = 0; k < kinds.keyCount(); ++k)
            for (int i = 0; record.hasFile(kinds.value(k), i); ++i)
                documents.remove(record.getDocumentContainerUUID(kinds.value(k), i));
    container.setAbgabeList({});
    refresh();
}

void deleteBescheide(kxQvkMainWindow& window, bool vorjahr)
{
    if (!ask(window, vorjahr ? QStringLiteral("Sollen alle Steuerbescheide des Vorjahres gelöscht werden? Alle Daten "
                                              "gehen unwiderruflich verloren.")
                             : QStringLiteral("Sollen alle Steuerbescheide des aktuellen Jahres gelöscht werden? Alle "
                                              "Daten gehen unwiderruflich verloren.")))
        return;
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return;
    bool released = false;
    // Index 0 and 1 are the two persons; one without a list is passed over.
    for (int person = 0; person < 2; ++person) {
        DatenBase* list = steuer->GetDB(vorjahr ? ElsterBDSListe_::pathVorjahr(person) : ElsterBDSListe_::path(person));
        // release() stands left of the || on purpose: the other way round, a success for person 0
        // would short-circuit the call for person 1 and leave that list in place.
        if (list)
            released = DatenBase::release(list) || released;
    }
    // Views on a released list must not keep showing it, whichever went.
    if (released)
        refresh();
}

// Default-constructed data replaces what both persons had; no question is asked.
void resetABADaten()
{
    Prt_ prt;
    prt.setABAVersandData(KLT::ABADaten(), BESITZER_STPFL);
    prt.setABAVersandData(KLT::ABADaten(), BESITZER_EHEGATTE);
}

void editABADaten(kxQvkMainWindow& window)
{
    KLT::RadioChoiceDialog choice(QStringLiteral("Besitzer für ABADaten"), QStringLiteral("Besitzer für ABADaten auswählen."),
                                  QStringLiteral("Besitzer?"), {QStringLiteral("Mann"), QStringLiteral("Frau")}, QString(),
                                  0, true, &window);
    KltServices::Interaction::execDialog(&choice);
    if (choice.pressedButton() != KLT::DialogButton::Next)
        return;
    // The choice counts from 0: "Frau" is 1, and any other value falls to the taxpayer.
    const BesitzerType person = choice.getSelection() == 1 ? BESITZER_EHEGATTE : BESITZER_STPFL;
    Prt_ prt;
    KLT::ABADaten data = prt.getABAVersandData(person);
    QInputDialog editor(&window);
    editor.setObjectName(QStringLiteral("ABADatenJSON"));
    editor.setWindowTitle(QStringLiteral("ABADaten-JSON"));
    editor.setLabelText(QStringLiteral("JSON:"));
    editor.setOption(QInputDialog::UsePlainTextEditForTextInput);
    editor.setTextValue(data.toJSON());
    editor.resize(640, 480);
    if (KltServices::Interaction::execDialog(&editor) != QDialog::Accepted)
        return;
    const QString text = editor.textValue();
    // Parsing changes only the local copy, so empty or unreadable text leaves the stored data as
    // it was.
    if (text.isEmpty() || !data.fromJSON(text))
        return;
    prt.setABAVersandData(data, person);
}

void registerAll()
{
    DebugCommands::add(136, [](kxQvkMainWindow& w, int) { deleteAbgabelisten(w); });
    DebugCommands::add(137, [](kxQvkMainWindow& w, int) { deleteBescheide(w, false); });
    DebugCommands::add(139, [](kxQvkMainWindow& w, int) { deleteBescheide(w, true); });
    DebugCommands::add(138, [](kxQvkMainWindow&, int) { resetABADaten(); });
    DebugCommands::add(68, [](kxQvkMainWindow& w, int) { editABADaten(w); });
    // The open case's views after data went behind their back.
    Steuer::setDatenNeuAnzeigenHook([](Steuer* steuer) {
        // The cast gives null when the main widget is missing or of another class. A case that is
        // not the active one is ignored too, as the window does not show it.
        auto* window = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
        if (!window || steuer != GetSteuerPtr(ProjektIndex::activeIndex()))
            return;
        // As after a load, without what a load starts besides (bookings).
        emit window->signal_rebuildNaviView();
        if (window->viewController())
            window->viewController()->reset(true);
        kxQvkMainWindow::updateGui(0x28);
    });
}

} // namespace DevResets
