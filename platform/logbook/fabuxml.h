#pragma once
// The logbook's exchange file of a mobile logbook (docs/formats.md,
// "Logbook XML"): vehicles, drivers, trips and receipts in one UTF-8 XML
// document. The reader checks the whole file before anything is taken:
// every trip names a vehicle of the file, readings and times run forward.
#include "fabuglobal.h"

#include <QList>
#include <QString>

namespace FabuXml {

// Files above this size are refused unread.
constexpr qint64 MaxFileSize = 32 * 1024 * 1024;
// More entries than this in one file are refused.
constexpr int MaxEntries = 200000;

struct Fahrzeug {
    QString ref;               // the file's id of the vehicle
    FabuGlobal::Fahrzeug daten;
};
struct Fahrer {
    QString ref;
    FabuGlobal::Fahrer daten;
};
struct Fahrt {
    QString fahrzeugRef;
    QString fahrerRef;         // empty: no driver
    FabuGlobal::Fahrt daten;   // without ids
    QString start;             // place names
    QString ziel;
};
struct Beleg {
    QString fahrzeugRef;
    QDate datum;
    QString bezeichnung;
    qint64 cents = 0;
};
struct Inhalt {
    QList<Fahrzeug> fahrzeuge;
    QList<Fahrer> fahrer;
    QList<Fahrt> fahrten;
    QList<Beleg> belege;
};

// Reads the file; false with a German reason (naming the line) when the
// file cannot be read or breaks a rule; *out is then empty.
bool read(const QString& path, Inhalt* out, QString* error);
// The same on bytes (the file's content).
bool parse(const QByteArray& bytes, Inhalt* out, QString* error);

// A plate compared without blanks, hyphens and case.
QString plateKey(const QString& kennzeichen);

} // namespace FabuXml
