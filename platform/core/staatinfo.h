#pragma once
// The states of the world by their two-letter code (ISO 3166-1) with their
// German names, read from the files of Debian's iso-codes package (its
// English list and German catalogue). Kosovo, which
// has no ISO code, is kept as "RS_KM".
#include <QString>

class kxStaatInfo
{
public:
    kxStaatInfo() = default;
    kxStaatInfo(const QString& kuerzel, const QString& name) : m_kuerzel(kuerzel), m_name(name) {}
    bool isEmpty() const { return m_kuerzel.isEmpty(); }
    QString getKuerzel() const { return m_kuerzel; }
    QString getStaatName() const { return m_name; }

private:
    QString m_kuerzel;
    QString m_name;
};

class kxStaatInfoList
{
public:
    // Empty for an unknown code.
    static kxStaatInfo GetStaatInfoFromKuerzel(const QString& kuerzel);
};
