#pragma once
// Standard buttons of the platform's dialogs and messages. The values are
// flags, so a button set is an OR of them; messages answer with one value.
#include <QString>

namespace KLT {
namespace DialogButton {

enum ButtonType : unsigned int {
    NoButton = 0x0,
    Ok = 0x1,
    Cancel = 0x2,
    Abort = 0x4,
    Yes = 0x8,
    No = 0x10,
    Retry = 0x20,
    Close = 0x40,
    Help = 0x80,
    Save = 0x100,
    Discard = 0x200,
    Replace = 0x400,
    Next = 0x800,
    Back = 0x1000,
    Finish = 0x2000,
    Apply = 0x4000,
    // Buttons with a caller's meaning; their labels come with the message.
    Custom1 = 0x8000000,
    Custom2 = 0x10000000,
};

// The German label of one standard button ("OK", "Ja", "Nein", "Abbrechen", ...).
QString text(unsigned int button);

// The single buttons of a set, in the order they stand in a message.
QList<unsigned int> split(unsigned int buttonSet);

} // namespace DialogButton
} // namespace KLT
