#pragma once
// Data paths: record names joined by backslashes, each optionally followed by
// a person "[M]" (taxpayer), "[F]" (spouse) or "[B]" (both), or an index
// "[n]", then an instance number "{n}" and a variant "(n)", in this order:
//   "Ad_[M]\Sts0000_\Sts0003_", "Gef_[M]\Gef0050_[2]",
//   "Losst_[M]\Bds003_[1](1)", "Ki_[M]\Ki0000_\Ki0001_{2}".
// A variable path ends in a variable name with an optional index:
//   "Aa_[M]\Aa0001_\aa1_Vorname", "KiSt\KIST_Monatszahl[1]".
// Names start with a letter or "_" and hold letters, digits, "_" and ".".
// Anything else (empty segments, unknown qualifiers, signs, spaces) is
// malformed and resolves to nothing.
#include <QString>
#include <QVector>

struct DataPathSegment
{
    QString name;
    QChar person;          // 'M', 'F', 'B' or null
    int index = 0;         // "[n]"; no index means 0
    int nummer = -1;       // "{n}"; -1 when not given
    int variante = 0;      // "(n)"

    bool operator==(const DataPathSegment& o) const
    {
        return name == o.name && person == o.person && index == o.index && nummer == o.nummer
            && variante == o.variante;
    }
    bool operator!=(const DataPathSegment& o) const { return !(*this == o); }

    // Canonical text: qualifiers with their default value are left out.
    QString toString() const;
    // The segment without index, instance number and variant.
    QString kindString() const;
};

class DataPath
{
public:
    // Parses a record path. An empty text gives an empty path (valid).
    static bool parse(const QString& text, QVector<DataPathSegment>* out);
    // Parses one segment; returns false when malformed.
    static bool parseSegment(const QString& text, DataPathSegment* out);
    // A variable name "name" or "name[n]".
    static bool parseVariable(const QString& text, QString* name, int* index);
    static QString join(const QVector<DataPathSegment>& segments);
    static bool isValidName(const QString& name);
};
