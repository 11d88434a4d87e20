#pragma once
// The program modes and the project object that keeps the current mode and
// the set of modes this run offers.
#include <QtGlobal>

// One bit per program mode; a set of modes is the sum of their bits. The
// names the program's own texts use are kept (EUE, GEF_ONLY, MANDVERW,
// EST_MODUL, FREIBETRAG, STEUERPLANUNG); the others are ours.
enum PROGRAM_MODE : quint32 {
    KEIN_MODUS = 0,
    EST = 0x1,                  // Einkommensteuererklärung
    FREIBETRAG = 0x2,           // Lohnsteuer-Ermäßigung
    STEUER = 0x4,               // "Steuer %1" (income tax, other edition)
    GEF_ONLY = 0x8,             // Feststellungserklärung
    UST = 0x80,                 // Umsatzsteuererklärung
    GEWST = 0x100,              // Gewerbesteuererklärung
    EUE = 0x200,                // Einnahmen-Überschuss-Rechnung
    STEUERPLANUNG = 0x400,      // offered in test runs only
    // A tax mode without a set-up of its own in this program. Where it is
    // current the tax computation is always brought up to date, and the
    // client's field comparison filters its rows by it.
    STEUER_2048 = 0x800,
    // A declaration mode beside GEF_ONLY without a set-up of its own: like
    // GEF_ONLY it takes no person data from the client database.
    ERKLAERUNG_4096 = 0x1000,
    MANDANTEN = 0x2000,         // Mandantenverwaltung (program mode)
    GEHALT = 0x4000,            // Gehaltsrechner
    PROGNOSE = 0x10000,         // Einkommensteuer-Prognose
    USTVA = 0x20000,            // Umsatzsteuer-Voranmeldung und weitere Anmeldungen
    ZUZAHLUNG = 0x80000,        // Zuzahlungsbefreiung Krankenkasse
    MINIJOB = 0x100000,         // Minijobs im Privathaushalt
    MANDVERW = 0x2000000,       // running under the client-management program
    FAHRTENBUCH = 0x4000000,    // Fahrtenbuch
    // The income-surplus accounting's own forms (EUR); with EUE it makes the
    // cash-accounting set, as the trade-tax and VAT bits below do for theirs.
    EUE_EUR = 0x40000000,
    EUE_GST = 0x10000000,       // the income-surplus accounting's trade-tax forms
    EUE_UST = 0x8000000,        // the income-surplus accounting's VAT forms
    ALLE_DATEITYPEN = 0x80000000u, // request for every file type; also "no mode" of a tax mode

    // Masks the program's texts name.
    EST_MODUL = 0x10035,        // 1, 4, 0x10, 0x20, 0x10000
};

namespace KLT {

// The current program mode and the modes available in this run. The state is
// program-wide and lives on the GUI thread.
class Project {
public:
    static PROGRAM_MODE getCurrentModi();
    static void setCurrentModi(quint32 mode);

    // True when the current mode has a bit in the mask (so a mask of several
    // modes asks "one of these"). No current mode or an empty mask: false.
    static bool isModiActive(quint32 mask);

    // True when every bit of the given mode is available; 0 is never available.
    static bool isModiAvailible(quint32 mode);
    static quint32 getAvailibleModi();
    static void setAvailibleModi(quint32 modes);
    static void addAvailibleModi(quint32 modes);

    // Back to the start state (no mode, nothing available); for tests.
    static void reset();
};

} // namespace KLT
