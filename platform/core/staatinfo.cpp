/*
 * Answers a country code with its name from a table built once, at the first lookup. staaten()
 * reads the English list, passes each name through the catalogue that readCatalogue() loads and
 * adds the entry for Kosovo; GetStaatInfoFromKuerzel() then only searches the finished table.
 */
#include "staatinfo.h"

#include <platform/system/log.h>

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace {

const char* const IsoTabelle = "/usr/share/iso-codes/json/iso_3166-1.json";
const char* const DeutscherKatalog = "/usr/share/locale/de/LC_MESSAGES/iso_3166-1.mo";

// The translations of a gettext catalogue (.mo): original -> translation.
QHash<QString, QString> readCatalogue(const QString& path)
{
    QHash<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray d = f.readAll();
    if (d.size() < 28)
        return out;
    const auto u32 = [&](int at, bool le) -> quint32 {
        if (at < 0 || at + 4 > d.size())
            return 0;
        return le ? qFromLittleEndian<quint32>(d.constData() + at) : qFromBigEndian<quint32>(d.constData() + at);
    };
    // The file may be in either byte order. The order in which the first four bytes give the magic
    // number is used for every later field; if neither does, the result stays empty.
    const bool le = qFromLittleEndian<quint32>(d.constData()) == 0x950412deu;
    if (!le && qFromBigEndian<quint32>(d.constData()) != 0x950412deu)
        return out;
    const quint32 n = u32(8, le), originals = u32(12, le), translations = u32(16, le);
    // Both tables hold eight bytes per entry, length then offset, and one index pairs original and
    // translation. With originals at 28, entry 2 has its length at 44 and its offset at 48.
    for (quint32 i = 0; i < n; ++i) {
        const int oLen = int(u32(int(originals + 8 * i), le)), oAt = int(u32(int(originals + 8 * i + 4), le));
        const int tLen = int(u32(int(translations + 8 * i), le)), tAt = int(u32(int(translations + 8 * i + 4), le));
        if (oAt < 0 || tAt < 0 || oAt + oLen > d.size() || tAt + tLen > d.size())
            break;
        out.insert(QString::fromUtf8(d.constData() + oAt, oLen), QString::fromUtf8(d.constData() + tAt, tLen));
    }
    return out;
}

const QHash<QString, QString>& staaten()
{
    static const QHash<QString, QString> s = [] {
        QHash<QString, QString> names;
        QFile f(QString::fromLatin1(IsoTabelle));
        // Without the list the table stays empty, Kosovo included, and the static result means no
        // second attempt in this run.
        if (!f.open(QIODevice::ReadOnly)) {
            kx_logWarning(QStringLiteral("Die Staatentabelle fehlt: %1").arg(f.fileName()));
            return names;
        }
        const QHash<QString, QString> deutsch = readCatalogue(QString::fromLatin1(DeutscherKatalog));
        const QJsonArray list = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("3166-1")).toArray();
        for (const QJsonValue& v : list) {
            const QJsonObject o = v.toObject();
            const QString name = o.value(QStringLiteral("name")).toString();
            // The English name is both the catalogue key and the fallback, so a missing catalogue
            // leaves English names.
            names.insert(o.value(QStringLiteral("alpha_2")).toString(), deutsch.value(name, name));
        }
        names.insert(QStringLiteral("RS_KM"), QStringLiteral("Kosovo"));
        return names;
    }();
    return s;
}

} // namespace

kxStaatInfo kxStaatInfoList::GetStaatInfoFromKuerzel(const QString& kuerzel)
{
    const auto it = staaten().constFind(kuerzel.toUpper() == QLatin1String("RS_KM") ? QStringLiteral("RS_KM")
                                                                                   : kuerzel.toUpper());
    return it == staaten().constEnd() ? kxStaatInfo() : kxStaatInfo(it.key(), it.value());
}
