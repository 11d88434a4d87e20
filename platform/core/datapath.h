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
#include <QStringList>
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

// kxPath: a data or dialog path as a value, compared component-wise.
// Components are the texts between backslashes; a component that reads as
// a record segment compares in its canonical form ("Sts0000_[0]" equals
// "Sts0000_"), any other component as written. Dialog paths ("AA[M]\AA0001",
// "ZMM_PRIVAT[M]\ZMM0001(16)") are paths like any other.
class kxPath
{
public:
    kxPath() = default;
    explicit kxPath(const QString& path);

    bool isEmpty() const { return m_parts.isEmpty(); }
    int count() const { return m_parts.size(); }
    int length() const { return m_parts.size(); }
    QString at(int i) const { return m_parts.value(i); }
    const QStringList& components() const { return m_parts; }

    kxPath left(int n) const;
    void truncate(int n);
    kxPath& append(const QString& component);
    kxPath& append(const kxPath& tail);
    // Removes n components from pos on; n < 0 removes to the end.
    kxPath& remove(int pos, int n);

    // Path-wise prefix: "A_[M]\B_" starts with "A_[M]", not with "A_".
    bool startsWith(const kxPath& prefix) const;
    // A component whose name (without its qualifiers) is `name`.
    bool containsName(const QString& name) const;
    // The person of the first component that names one: 1 taxpayer ("[M]"),
    // 2 spouse ("[F]"), 3 both ("[B]"), 0 none.
    int getBesitzer() const;
    // A data path that ends in a variable: at least two components, every
    // component but the last a record ("..._"), the last one not.
    bool isVariableDataPath() const;

    QString toString() const { return m_parts.join(QLatin1Char('\\')); }
    bool operator==(const kxPath& o) const;
    bool operator!=(const kxPath& o) const { return !(*this == o); }

private:
    static QString canonical(const QString& component);
    QStringList m_parts;
};
