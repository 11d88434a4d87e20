#pragma once
// Identifikator: names a form page, an annex or a data object: form number,
// instance, person, kind of id and sub-number, with an optional title, page
// use and name (the text form). Lists of them are declSlist<Identifikator>.
#include <QMetaType>
#include <QString>

#include <memory>
#include <vector>

// The person a record or page belongs to.
enum BesitzerType : int {
    BESITZER_KEINER = 0,
    BESITZER_STPFL = 1,      // taxpayer
    BESITZER_EHEGATTE = 2,   // spouse
    BESITZER_BEIDE = 3,      // both
};

class Identifikator
{
public:
    Identifikator() = default;
    Identifikator(int formNr, int instanz, int besitzer, int idType, int subNr);
    // A text: a plain number is taken as the form number (kind 1, both
    // persons); any other text is kept as the name.
    explicit Identifikator(const QString& text);

    int getFormNr() const { return m_formNr; }
    int getInstanz() const { return m_instanz; }
    BesitzerType getBesitzer() const { return m_besitzer; }
    int getIdType() const { return m_idType; }
    int getSubNr() const { return m_subNr; }
    const QString& getName() const { return m_name; }

    void setFormNr(int v) { m_formNr = v; }
    void setInstanz(int v) { m_instanz = v; }
    void setBesitzer(int v);
    void setIdType(int v) { m_idType = v; }
    void setSubNr(int v) { m_subNr = v; }
    void setName(const QString& name) { m_name = name; }

    const QString& getTitel() const { return m_titel; }
    void setTitel(const QString& titel) { m_titel = titel; }
    int getFuer() const { return m_fuer; }
    void setFuer(int fuer) { m_fuer = fuer; }

    // "formNr/instanz/besitzer/idType/subNr" or the name, for logs.
    QString toString() const;

    // Same page: number, instance, person, kind, sub-number and name.
    // Title and page use do not take part.
    bool operator==(const Identifikator& o) const;
    bool operator!=(const Identifikator& o) const { return !(*this == o); }

private:
    int m_formNr = 0;
    int m_instanz = 0;
    BesitzerType m_besitzer = BESITZER_BEIDE;
    int m_idType = 0;
    int m_subNr = 0;
    int m_fuer = 0;
    QString m_name;
    QString m_titel;
};

// A list of heap objects; the owner deletes the elements (deleteAll).
template <typename T>
class declSlist : public std::vector<T*>
{
public:
    void append(T* p) { this->push_back(p); }
    void deleteAll()
    {
        for (T* p : *this)
            delete p;
        this->clear();
    }
};

Q_DECLARE_METATYPE(Identifikator)
