#pragma once
// The developer commands on the certificates the tax office delivered
// (debugHistory 87, 89 to 91, 106, 132, 133): the export of a year's
// certificates as XML files with a rights list, the sample files of the
// eleven kinds, emptying a year's list and showing last year's.
#include <platform/elster/belegabruf.h>

#include <QList>
#include <QString>

#include <functional>

class kxQvkMainWindow;

namespace DevReceipts {

// A certificate as exported: once, whatever number of deliveries hold it,
// with its person's tax identification number and its running number,
// counted 1, 2, 3 ... per kind and person in the order of the list.
struct Export {
    kltVaStDaten beleg;
    QString steuerIdNr;
    int lfdNr = 0;
};
using IdNrOf = std::function<QString(const kltVaStDaten&)>;
QList<Export> uniqueBelege(const QList<kltVaStDaten>& list, const IdNrOf& idNrOf);

// The rights list "rechteliste.xml": one approved retrieval right per
// tax identification number, in the order given.
QString rechteliste(const QStringList& steuerIdNrn);

// The tax identification number of a certificate's person in the open case.
QString steuerIdNrOf(const kltVaStDaten& beleg);

// 87 (previous year) and 90 (this year).
void exportBelege(kxQvkMainWindow& window, bool vorjahr);
// 91.
void writeSamples(kxQvkMainWindow& window);
// 89 and 133.
void deleteBelege(kxQvkMainWindow& window);
void deleteBelegeVorjahr(kxQvkMainWindow& window);
// 132, and 106 with the previous year's hashes of the case.
void showBelegeVorjahr(kxQvkMainWindow& window, bool withHashes);

// Registers the commands with DebugCommands (program start-up).
void registerAll();

} // namespace DevReceipts
