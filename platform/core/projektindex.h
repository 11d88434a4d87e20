#pragma once
// Case slots. The platform keeps several cases at once, each in a slot
// addressed by a ProjektIndex: the active slot holds the case the user works
// on; takeovers and batch runs load further cases into free slots and free
// them again. A slot's case is a Steuer: the root record of the case's data
// tree, with what the case file's header says about it.
#include <platform/core/caseprotocol.h>
#include <platform/core/datenbase.h>
#include <platform/core/datentyp.h>
#include <platform/core/zdate.h>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class ZeigeSteuer;

// The properties of a case that travel inside its file ("FileProperties").
using FilePropertiesDict = QMap<QString, DatenTyp>;

struct CasePerson {
    QString name;          // display name
    zDate verstorben;      // date of death, badDate when alive
    bool operator==(const CasePerson& o) const { return name == o.name && verstorben == o.verstorben; }
};

// A document the case keeps (filing documents, reports): it travels
// inside the case file, in the data section.
struct CaseDocument {
    QString uuid;
    QString name;
    QByteArray data;
    bool operator==(const CaseDocument& o) const { return uuid == o.uuid && name == o.name && data == o.data; }
};

class Steuer : public DatenBase
{
public:
    Steuer();
    QString getClassName() const override { return QStringLiteral("Steuer"); }

    // The program mode and tax year the case belongs to; a new case takes
    // the current ones.
    quint32 getModi() const { return m_modi; }
    void setModi(quint32 mode) { m_modi = mode; }
    int getSteuerjahr() const { return m_steuerjahr; }
    void setSteuerjahr(int year) { m_steuerjahr = year; }

    // The persons of the case in order (taxpayer, spouse, further persons),
    // as the header of its file shows them.
    const QList<CasePerson>& personen() const { return m_personen; }
    void setPersonen(const QList<CasePerson>& persons) { m_personen = persons; }

    // Set when the case was loaded as previous-year data (a takeover source).
    bool isVorjahresdaten() const { return m_vorjahr; }
    void setVorjahresdaten(bool on) { m_vorjahr = on; }

    // FileProperties of this case. For the active case the program's
    // options section "FileProperties" is the live copy; see FallInfo.
    FilePropertiesDict& fileProperties() { return m_fileProperties; }
    const FilePropertiesDict& fileProperties() const { return m_fileProperties; }

    // The theme filter: bit n set means tax topic n (children, employment,
    // rental, ...) belongs to this return. Its companion flag word carries
    // the bit 0x2 the wage-tax reduction mode asks for (the full
    // application). Both travel in the case file. All bits set is "no
    // filter" (no topic hidden): a new case starts so, and so does a case
    // from a file written before the words were kept.
    static constexpr quint32 KeinThemenfilter = 0xFFFFFFFFu;
    quint32 getThemenfilter() const { return m_themenfilter; }
    void setThemenfilter(quint32 word) { m_themenfilter = word; }
    quint32 getThemenfilterFlags() const { return m_themenfilterFlags; }
    void setThemenfilterFlags(quint32 word) { m_themenfilterFlags = word; }

    // Completes the case's filter of tax topics; the filter code registers
    // how (nothing happens without it).
    void ensureFilter();
    using FilterHook = std::function<void(Steuer*)>;
    static void setEnsureFilterHook(FilterHook hook);

    // After data the views show were replaced or removed behind their back
    // (receipts, filing lists, assessments): the program's views show the
    // case anew. The program registers how; without it nothing happens.
    virtual void datenNeuAnzeigen();
    using AnzeigeHook = std::function<void(Steuer*)>;
    static void setDatenNeuAnzeigenHook(AnzeigeHook hook);

    // A deep copy with header values and properties.
    std::unique_ptr<Steuer> cloneCase() const;

    // Whether the user marked the hint `name` of the page or record `path`
    // as read; the marks travel in the case (casehintstate.cpp).
    bool getPlausiIgnoreState(const QString& name, const QString& path) const;
    // Sets the mark (false removes it) and marks the case changed.
    void setPlausiIgnoreState(const QString& name, const QString& path, bool read);

    // The documents of the case (see DocumentContainer).
    QList<CaseDocument>& documents() { return m_documents; }
    const QList<CaseDocument>& documents() const { return m_documents; }

    // The case's protocol (see Protokoll_).
    Protokoll_& protokoll() { return m_protokoll; }
    const Protokoll_& protokoll() const { return m_protokoll; }

    // A number no other case of this run carries (a copy gets its own), so
    // a new case in a slot is told from the one before it.
    quint64 serial() const { return m_serial; }

    // The tax year the case's data were taken over from; 0 when the case
    // was not made by a takeover.
    int getDatenuebernahmeVeranlagungsjahr() const { return m_dueJahr; }
    void setDatenuebernahmeVeranlagungsjahr(int year) { m_dueJahr = year; }

    // When the case was last worked on: the time its file was last saved
    // (read from the file, stamped when it is written); invalid for a case
    // never saved.
    QDateTime getLetzteBearbeitung() const { return m_letzteBearbeitung; }
    void setLetzteBearbeitung(const QDateTime& when) const { m_letzteBearbeitung = when; }

private:
    quint32 m_modi = 0;
    int m_steuerjahr = 0;
    QList<CasePerson> m_personen;
    bool m_vorjahr = false;
    FilePropertiesDict m_fileProperties;
    QList<CaseDocument> m_documents;
    Protokoll_ m_protokoll;
    int m_dueJahr = 0;
    quint32 m_themenfilter = KeinThemenfilter;
    quint32 m_themenfilterFlags = KeinThemenfilter;
    quint64 m_serial = 0;
    // Stamped by the case writer, which takes the case as const.
    mutable QDateTime m_letzteBearbeitung;
};

class ProjektIndex
{
public:
    static constexpr int SlotCount = 16;

    ProjektIndex() = default;                    // the default slot 0
    ProjektIndex(int slot) : m_slot(slot) {}     // NOLINT: slots are handed around as numbers
    int slot() const { return m_slot; }
    operator int() const { return m_slot; }      // NOLINT
    bool isValid() const { return m_slot >= 0 && m_slot < SlotCount; }

    static ProjektIndex activeIndex();
    // The protocol of the slot's case; null for an empty slot.
    Protokoll_* GetProtokoll() const;
    // The income-tax computation of this slot; null until the computation
    // library registers itself at start-up (and for an invalid slot).
    ZeigeSteuer* getSteuerberechnungPtr() const;
    using SteuerberechnungHook = std::function<ZeigeSteuer*(ProjektIndex)>;
    static void setSteuerberechnungHook(SteuerberechnungHook hook);
    static void setActiveIndex(ProjektIndex index);
    static ProjektIndex invalid() { return ProjektIndex(-1); }
    static ProjektIndex defaultIndex() { return ProjektIndex(); }
    static bool isDefaultIndexValue(ProjektIndex index) { return index.slot() == 0; }

private:
    int m_slot = 0;
};

// The case of a slot, null when it is empty (or the index is invalid).
Steuer* GetSteuerPtr(ProjektIndex slot);
// Puts a new, empty case into the slot (the old one is deleted) and answers it.
Steuer* kx_neuesProjekt(ProjektIndex slot);
// A free slot other than the active one; invalid when all are taken.
ProjektIndex kx_getNextFreeSteuerPtrIndex();
// Empties the slot: with deleteCase the case is deleted, without it the
// slot keeps an empty case.
void DeleteSteuerPtr(bool deleteCase, ProjektIndex slot);
// Copies the whole case of source into target (replacing it); with
// withProperties the FileProperties go along. False for an empty source or
// an invalid slot.
bool KopiereSteuerPtr(ProjektIndex source, ProjektIndex target, bool withProperties);
// Hands a case to a slot (the old one is deleted); the loader uses it.
void kx_setSteuerPtr(ProjektIndex slot, std::unique_ptr<Steuer> steuer);
// Takes the case out of the slot, which is empty afterwards; null for an
// empty or invalid slot. Moving a case this way costs no copy.
std::unique_ptr<Steuer> kx_takeSteuerPtr(ProjektIndex slot);
// Empties every slot; for tests and at shutdown.
void kx_deleteAllSteuerPtr();
