#pragma once
// A member of the association's portal: its master data as a map from
// member key to text, ordered by key. A key may be held with an empty value;
// the record is empty only without any key. Built from the open case, from
// a node of a portal answer, or field by field; written back into the case
// by importInFall. The keys and tables: docs/formats.md, "Association portal".
#include <platform/gui/ekvimportdialog.h>

#include <QMap>
#include <QString>

class DatenBase;
class QDomNode;

namespace YrmKey {
extern const QString MGNr, RNr, Anrede, Titel, NName, VName, Geb, Str, PLZ, Ort, Land, Tel, EMail, BInh, BKto,
    BInst, BBLZ, BIBAN, BBIC, StID, StNr, FAmt, AnredeP, TitelP, NNameP, VNameP, GebP, StIDP, StNrP, BMG, VV;
} // namespace YrmKey

class KLT_YrmWebPortalMitglied
{
public:
    KLT_YrmWebPortalMitglied() = default;
    // The member as the case describes it; empty without a case.
    explicit KLT_YrmWebPortalMitglied(DatenBase* fall);
    // The member of an "MG" element of a portal answer.
    explicit KLT_YrmWebPortalMitglied(const QDomNode& node);

    // False, and nothing stored, for a key outside the label table.
    bool setValue(const QString& key, const QString& value);
    QString getValue(const QString& key) const { return m_werte.value(key); }
    bool contains(const QString& key) const { return m_werte.contains(key); }
    bool isEmpty() const { return m_werte.isEmpty(); }
    const QMap<QString, QString>& werte() const { return m_werte; }

    // Member number and name for a list: "<leer>" without a number; compact
    // "4711 Meier Jana", else "4711 - Meier, Jana".
    QString getAnzeigeText(bool compact) const;

    // The member-list request naming this record's number.
    QString mgListeRequest() const;
    // The export request; empty, with the missing fields in *fehlt, when a
    // required field is missing (empty without fehlt).
    QString exportRequest(QString* fehlt) const;

    // Takes the entries of state 2 into the case; false, writing nothing,
    // without a case, without differences or without a message output.
    bool importInFall(DatenBase* fall, QMap<QString, DIFFDATA>* unterschiede, QString* meldung);
    bool importFeld(DatenBase* fall, const QString& key, QMap<QString, DIFFDATA>* angenommen);

    // key -> data path (27), key -> variable (27), key -> label (31).
    static QMap<QString, QString> getDatenPfade();
    static QMap<QString, QString> getVariablen(DatenBase* fall, bool ausland);
    static QMap<QString, QString> getBezeichnungen();
    // The 29 keys an export request may carry, in key order.
    static QStringList exportierbareKeys();

private:
    QMap<QString, QString> m_werte;
};
