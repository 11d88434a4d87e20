#pragma once
// The field table of the annual income-tax return: each field's number
// (Kennzahl), the case field it is taken from, its label, and its limits.
// validate builds the return's data set from the case by this table.
#include "elsterapi.h"

#include <platform/core/projektindex.h>

#include <QJsonObject>
#include <QList>
#include <QString>

struct ElsterFeldInfo {
    QString kennzahl;
    QString datenpfad;      // record path (repeated records by their kind), "\" and the field
    QString bezeichnung;
    int besitzer = 1;       // 1 taxpayer, 2 spouse
    bool pflicht = false;   // required when the person takes part
    int maxLaenge = 0;      // characters of the value's text, 0 no limit
    int maxWiederholungen = 1;
    bool isValid() const { return !kennzahl.isEmpty(); }
};

class kltElsterCore
{
public:
    static const QList<ElsterFeldInfo>& feldTabelle();
    // The field of a number; an invalid info when there is none.
    static ElsterFeldInfo getRecordInfo(const QString& kennzahl);
    // The data set of the person's return (1, 2 or 3 both) from the case,
    // with an error line for each missing required field, each value over
    // its length and each field given too often.
    static QJsonObject buildDatensatz(ProjektIndex caseIndex, BesitzerType besitzer, int datenart, int jahr,
                                      ElsterErrorList& errors);
};
