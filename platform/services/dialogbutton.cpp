/*
 * Turns single button flags into German labels and breaks an OR-ed set into its buttons in display
 * order; text takes one flag at a time, so a set goes through split first.
 */
#include "dialogbutton.h"

#include <QList>

namespace KLT {
namespace DialogButton {

// A combined value such as Ok | Cancel (0x3) matches no case and gives a null string. Cancel and
// Abort share a label, so a label cannot be turned back into its flag.
QString text(unsigned int button)
{
    switch (button) {
    case Ok: return QStringLiteral("OK");
    case Cancel: return QStringLiteral("Abbrechen");
    case Abort: return QStringLiteral("Abbrechen");
    case Yes: return QStringLiteral("Ja");
    case No: return QStringLiteral("Nein");
    case Retry: return QStringLiteral("Wiederholen");
    case Close: return QStringLiteral("Schließen");
    case Help: return QStringLiteral("Hilfe");
    case Save: return QStringLiteral("Speichern");
    case Discard: return QStringLiteral("Nicht speichern");
    case Replace: return QStringLiteral("Ersetzen");
    case Next: return QStringLiteral("Weiter");
    case Back: return QStringLiteral("Zurück");
    case Finish: return QStringLiteral("Fertig");
    case Apply: return QStringLiteral("Übernehmen");
    case Custom1: return QStringLiteral("Weiter");
    case Custom2: return QStringLiteral("Löschen");
    default: return QString();
    }
}

QList<unsigned int> split(unsigned int buttonSet)
{
    // Affirmative answers first, the way out last.
    static const unsigned int order[] = {Custom1, Custom2, Ok, Yes, Save, Replace, Next, Finish, Apply,
                                         Retry, No, Discard, Back, Help, Close, Abort, Cancel};
    // Yes | No | Cancel is 0x1a and gives Yes, No, Cancel. A flag missing from the table above is
    // left out; NoButton gives an empty list.
    QList<unsigned int> buttons;
    for (unsigned int b : order)
        if (buttonSet & b)
            buttons << b;
    return buttons;
}

} // namespace DialogButton
} // namespace KLT
