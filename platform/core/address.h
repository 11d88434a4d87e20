#pragma once
// Federal states and the postcode lookup of addresses.
#include "bundesland.h"

#include <QString>

// The federal states, numbered as the personal records keep them.
enum bundeslandTYPE {
    BADENWUERTTEMBERG = 1,
    BAYERN = 2,
    BERLIN = 3,
    BRANDENBURG = 4,
    BREMEN = 5,
    HAMBURG = 6,
    HESSEN = 7,
    MECKLENBURGVORPOMMERN = 8,
    NIEDERSACHSEN = 9,
    NORDRHEINWESTFALEN = 10,
    RHEINLANDPFALZ = 11,
    SAARLAND = 12,
    SACHSEN = 13,
    SACHSENANHALT = 14,
    SCHLESWIGHOLSTEIN = 15,
    THUERINGEN = 16,
    KEINBUNDESLAND = 17,
};

namespace KLT {

class Address
{
public:
    // The state of a German postcode, from the table of postcode regions
    // (resource plzregionen.tsv). Answers false for a postcode that is not
    // five digits or whose region is not in use. A region whose codes lie
    // in more than one state answers true with KEINBUNDESLAND: the postcode
    // alone does not tell the state, and no guess is made. `ort` is kept;
    // when empty it receives the town of the postcode where the postcode
    // belongs to one town alone (ortDerPlz), else it stays empty.
    static bool getOrtUndLandFromPlz(const QString& plz, QString& ort, bundeslandTYPE& land);
    // The town of a postcode that belongs to one town alone (resource
    // plzorte.tsv: the delivery areas of the larger towns); empty for any
    // other postcode, whose area may span several places.
    static QString ortDerPlz(const QString& plz);
    // The state of a postcode where some state must be taken by the
    // postcode alone: its region's state, on a mixed region the state of
    // the region's main town (the few codes of the other states are not
    // told apart). KEINBUNDESLAND for a postcode that is not in use.
    static bundeslandTYPE landDerRegion(const QString& plz);

    // A street as one line ("Hauptstr. 12a, Hinterhaus") into street, house
    // number, its suffix and an address addition (after a comma); a line
    // without a house number keeps the whole line as the street.
    static void splitFullStreet(const QString& full, QString& strasse, QString& hausnummer, QString& zusatz,
                                QString& ergaenzung);
    // The line again from its parts ("Hauptstr. 12a, Hinterhaus").
    static QString mergeFullStreet(const QString& strasse, const QString& hausnummer, const QString& zusatz,
                                   const QString& ergaenzung);
    // House number and suffix ("12a", "12 - 14").
    static QString mergeFullStreetNo(const QString& hausnummer, const QString& zusatz);
};

} // namespace KLT
