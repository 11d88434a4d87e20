#pragma once
// The user's ELSTER certificates: a list of certificate files kept in the
// options (section "Printer", array option "ElsterSigArray", items numbered
// from 1), one of them chosen ("ElsterSigSelection"). Each item keeps its
// file ("ElsterSigPath"), its medium ("ElsterSigArt", 2 a certificate file)
// and what was read from the certificate when it was added or edited: the
// holder ("ElsterSigInhaber"), the kind ("ElsterSigTyp") and the end of its
// validity ("ElsterSigGueltigBis"). The PIN opens the file for that read
// and is never kept.
//
// Before the list existed one file stood in the option "ElsterSigPath";
// while the array is empty that file is item 1. The chosen file is also
// written to "ElsterSigPath", which older readers take.
#include <QDate>
#include <QList>
#include <QString>

struct kltElsterCertificateInfoItem {
    int registryIndex = 0;  // the item's number in the array, from 1
    QString text;           // the certificate file
    QString holder;         // the holder's name from the certificate
    QString kind;           // "Persönliches Zertifikat" or "Organisationszertifikat"
    QDate validUntil;
    QString error;          // why the file cannot be used now; empty when it can
};

namespace KLT {

class ElsterSignatureList
{
public:
    static const QString GroupName;  // "ElsterSigArray"

    // Reads the list again from the options and looks at each file.
    void update();
    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<kltElsterCertificateInfoItem>& list() const { return m_items; }
    // The item of that number, or null.
    const kltElsterCertificateInfoItem* item(int registryIndex) const;

    // The chosen certificate's number as the certificate box shows it: 0
    // when the objection goes without one ("Abgabeart" not 4).
    int currentRegistryIndex() const;
    // The chosen certificate's number, 0 for none.
    static int chosenIndex();
    // Chooses the item (kept for later runs); 0 leaves the last choice.
    void updateRegistryCurrentArrayIndex(int registryIndex);

    // Holder and note of an item for the certificate box, with its error.
    static QString getNameWithErrorAsHTML(const kltElsterCertificateInfoItem& item);

    // Reads holder, kind and validity from the file with the PIN (which the
    // caller wipes). False with a German error.
    static bool readFile(const QString& path, const QString& pin, kltElsterCertificateInfoItem& item, QString& error);
    // Adds the certificate read before (readFile) at the end of the list;
    // its number, 0 when the options could not be written.
    static int add(const kltElsterCertificateInfoItem& item);
    // Puts the certificate read before in place of item registryIndex.
    static bool replace(int registryIndex, const kltElsterCertificateInfoItem& item);
    // Removes an item; the choice follows the items after it, and falls to
    // none when the chosen one goes.
    static bool remove(int registryIndex);

private:
    QList<kltElsterCertificateInfoItem> m_items;
};

} // namespace KLT
