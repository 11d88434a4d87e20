/*
 * Lists the values of a case as sorted text lines filtered by where they came from, and feeds test
 * certificates from a folder into the case. The listing walks the tree from the root and hands
 * each node's origin down to its children, because plain groups and some records take theirs from
 * above. The takeover reads every file before it hands over the first certificate, so unreadable
 * files are logged ahead of any refusal.
 */
#include "vastlisting.h"

#include "belegabruf.h"

#include <platform/core/datenbase.h>
#include <platform/core/incomekindrecords.h>
#include <platform/core/jsonreader.h>
#include <platform/core/projektindex.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

// With no bit set, no selection mask can match it; such values show up only when the caller passes
// 0.
constexpr quint32 Computed = 0;

QString joinPath(const QString& path, const QString& name)
{
    return path.isEmpty() ? name : path + QLatin1Char('\\') + name;
}

// The origin flags of a record's values; plain groups take their record's.
quint32 originOf(const Varlist& list, quint32 inherited, bool topLevel)
{
    const auto* record = dynamic_cast<const DatenBase*>(&list);
    if (!record)
        return inherited;
    // This test comes first, so an unsaved record counts as computed even below the kept
    // certificates. The next test passes that on to everything beneath it.
    if (record->hasFlag(DatenBase::FlagNichtSichern))
        return Computed;
    if (inherited == Computed)
        return Computed;
    // Only a direct child of the root can start the internal branch; the test after this one then
    // keeps all saved records below it internal, even those with receipt marks.
    if (topLevel && list.key().toString() == Prt_::Path)
        return kltVaStStatus::Intern | kltVaStStatus::Gesichert;
    if (inherited & kltVaStStatus::Intern)
        return inherited;
    // The receipt marks live while the case is open; the pre-filled marker
    // of a certificate record travels in the case file.
    if (!record->getVaStBelegHashList().isEmpty() || record->hasFlag(Sts0003_::FlagAusVorausgefuellterErklaerung))
        return kltVaStStatus::Beleg | kltVaStStatus::Gesichert;
    // The certificate origin is not inherited by records: an unmarked record below a marked one
    // ends here as user data.
    return kltVaStStatus::Benutzer | kltVaStStatus::Gesichert;
}

// The flags filter only the variables of the list itself, and the descent goes on regardless, so a
// matching record is found below one that does not match. One common bit is enough: the mask
// 0x2000 selects user data, whose origin is 0x800 | 0x2000.
void listTree(const Varlist& list, const QString& path, quint32 origin, quint32 flags, QStringList& lines)
{
    if (flags == 0 || (origin & flags) != 0)
        for (const Variable* v : list.variables())
            if (!v->isEmptyValue())
                lines << joinPath(path, v->getFullName()) + QStringLiteral(" = ") + v->value().toStorageText();
    // Only the root of the case has no parent.
    const bool top = list.getParentList() == nullptr;
    for (int i = 0; i < list.childCount(); ++i) {
        const Varlist* child = list.childAt(i);
        listTree(*child, joinPath(path, child->key().toString()), originOf(*child, origin, top), flags, lines);
    }
}

} // namespace

QStringList kx_listCaseData(const Steuer* steuer, quint32 statusFlags, const QString& rootName)
{
    QStringList lines;
    if (!steuer)
        return lines;
    // The root is never passed to originOf, so its own variables count as saved user data.
    listTree(*steuer, rootName, kltVaStStatus::Benutzer | kltVaStStatus::Gesichert, statusFlags, lines);
    // QString compares by character code and not by locale, which keeps the order the same on
    // every machine.
    std::sort(lines.begin(), lines.end());
    return lines;
}

int kltBelegabrufAssistent_::testCalcVaSt(const QString& caseFolder)
{
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(caseFolder + QLatin1Char('/') + testFolderName()));
    QList<kltVaStDaten> belege;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        QJsonParseError error{};
        // A file that cannot be opened gives a null document, leaves the sets empty and is thus
        // reported like broken JSON or an empty array.
        const QJsonDocument doc = f.open(QIODevice::ReadOnly) ? KLT::JsonReader::document(f.readAll(), &error)
                                                              : QJsonDocument();
        QJsonArray sets;
        if (doc.isObject())
            sets << doc.object();
        else if (doc.isArray())
            sets = doc.array();
        bool readable = !sets.isEmpty();
        for (const QJsonValue& v : sets) {
            bool ok = false;
            const kltVaStDaten d = kltVaStDaten::fromJsonObject(v.toObject(), &ok);
            if (ok)
                belege << d;
            // One bad set marks the whole file for the warning, but its good sets stay: of three
            // sets with one bad, two are taken on and one warning is logged.
            readable = readable && ok;
        }
        if (!readable)
            kx_logWarning(QStringLiteral("VaSt-Beleg nicht lesbar (Datei: %1)")
                              .arg(QDir::toNativeSeparators(dir.filePath(name))));
    }
    if (belege.isEmpty()) {
        kx_logWarning(QStringLiteral("Keine VaSt-Belege vorhanden (Ordner: %1)").arg(folder));
        return 0;
    }
    Prt_ prt;
    int taken = 0;
    // A refused certificate is logged with its reason and the loop goes on, so the result may lie
    // below the number read.
    for (kltVaStDaten& d : belege) {
        QString why;
        if (prt.uebernehmen(d, &why))
            ++taken;
        else
            kx_logError(QStringLiteral("VaSt-Beleg nicht übernommen: %1 von %2 (%3)").arg(d.art, d.datenuebermittler, why));
    }
    return taken;
}
