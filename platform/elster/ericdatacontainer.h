#pragma once
// The ELSTER data container: the fields of a return's data set (number,
// case field, instance, value) as the field table fills them from the case
// (kltElsterCore::buildDatensatz), readable by case field and writable as
// XML. The computation takes its inputs from it while "UseEDC" is 1.
#include <platform/core/datentyp.h>
#include <platform/core/projektindex.h>

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

class kltERiCDataContainer
{
public:
    struct Feld {
        QString kennzahl;
        QString pfad;
        int nr = 0;
        DatenTyp wert;
        bool operator==(const Feld& o) const
        {
            return kennzahl == o.kennzahl && pfad == o.pfad && nr == o.nr && wert == o.wert;
        }
    };

    kltERiCDataContainer() = default;
    // The fields of a data set of kltElsterCore::buildDatensatz.
    static kltERiCDataContainer fromDatensatz(const QJsonObject& datensatz);
    // The data set of both persons of the case, for the program's tax year.
    static kltERiCDataContainer ofCase(ProjektIndex caseIndex);

    const QList<Feld>& felder() const { return m_felder; }
    void append(const Feld& f) { m_felder.append(f); }
    // The values by case field: the instances of a field add up when they
    // are amounts, otherwise the first instance counts.
    QMap<QString, DatenTyp> werteNachPfad() const;

    QByteArray toXml() const;
    // False for a text that is no container.
    static bool fromXml(const QByteArray& xml, kltERiCDataContainer& out);

    // The container's own test: field table, sums and the XML round trip;
    // each failed check is an error line, a passed run one info line.
    void unittest() const;

private:
    QList<Feld> m_felder;
};
