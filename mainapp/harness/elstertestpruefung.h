#pragma once
// The checks after an ELSTER test transmission: the filing record of the
// transmission against what the transport returned, and the print packages
// of the case's filing list against their size limits. Every finding is a
// line of the test log; nothing is returned.
#include <platform/core/projektindex.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elstertaxcore.h>

#include <QByteArray>
#include <QList>
#include <QMap>

class kxFviewTreeNode;

namespace ElsterTest {

// A document measured against a limit: its bytes compressed with qCompress
// (with the length prefix), in whole KB rounded down.
struct DruckpaketGroesse {
    DruckpaketGroesse(const QByteArray& data, quint64 limitKb);
    bool innerhalb;
    quint64 limit;
    quint64 groesse;
};

// The limits in KB by document type: of the ELSTER package and of the
// paper-forms package.
QMap<int, quint64> elsterLimits();
QMap<int, quint64> formularLimits();

} // namespace ElsterTest

// The record of a test transmission (its kind 1 or 8 record) and the items
// of the sent data object.
void checkAbgabeDatenNachVersand(kltAbgabeDaten& abgabeDaten, const QList<kltElsterJahressteuerItem>& items);

// The ELSTER package (the person's last ELSTER record, when a page tree is
// given) and the paper-forms package (kind 2) of the person after a test
// transmission and print.
void checkDruckpakete(const kxFviewTreeNode* tree, BesitzerType besitzer, const QList<kltElsterJahressteuerItem>& items);
