#include "elsterstapel.h"

#include "elsterspool.h"

#include <platform/core/jsonreader.h>
#include <platform/core/optionsglobal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
constexpr int Format = 1;
}

QJsonObject kltElsterStapelZeile::toJson() const
{
    return QJsonObject{{QStringLiteral("datei"), datei},
                       {QStringLiteral("besitzer"), besitzer},
                       {QStringLiteral("jahr"), jahr},
                       {QStringLiteral("datenart"), datenart},
                       {QStringLiteral("authentifiziert"), authentifiziert},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("gespeichert"), gespeichert.toString(Qt::ISODate)},
                       {QStringLiteral("datensatz"), datensatz}};
}

kltElsterStapelZeile kltElsterStapelZeile::fromJson(const QJsonObject& o)
{
    kltElsterStapelZeile z;
    z.datei = o.value(QStringLiteral("datei")).toString();
    z.besitzer = o.value(QStringLiteral("besitzer")).toInt();
    z.jahr = o.value(QStringLiteral("jahr")).toInt();
    z.datenart = o.value(QStringLiteral("datenart")).toInt();
    z.authentifiziert = o.value(QStringLiteral("authentifiziert")).toBool();
    z.email = o.value(QStringLiteral("email")).toString();
    z.gespeichert = QDateTime::fromString(o.value(QStringLiteral("gespeichert")).toString(), Qt::ISODate);
    z.datensatz = o.value(QStringLiteral("datensatz")).toObject();
    return z;
}

int kltElsterStapelTabelle::appendZeilen(int n)
{
    const int first = m_rows.size();
    for (int i = 0; i < n; ++i)
        m_rows.append(kltElsterStapelZeile());
    return first;
}

QString kltElsterStapelData::tablePath()
{
    const QString opt = kxOptionsGlobal::getOptionData(QStringLiteral("ElsterStapel"), QStringLiteral("Printer")).toQString();
    if (!opt.isEmpty())
        return opt;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/elster-stapel.json");
}

kltElsterStapelData::kltElsterStapelData(const QString& path) : m_path(path.isEmpty() ? tablePath() : path)
{
    if (!QFileInfo::exists(m_path))
        return;
    QByteArray bytes;
    const auto refuse = [this](const QString& why) {
        m_readable = false;
        m_error = m_readError = QStringLiteral("Die Stapeltabelle %1 %2 Sie wird nicht überschrieben.").arg(m_path, why);
    };
    if (!ElsterSpool::readBounded(m_path, MaxFile, bytes)) {
        refuse(QStringLiteral("kann nicht gelesen werden oder ist zu groß."));
        return;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = KLT::JsonReader::document(bytes, &parse);
    const QJsonObject root = doc.object();
    if (parse.error != QJsonParseError::NoError || !doc.isObject() || !root.value(QStringLiteral("zeilen")).isArray()) {
        refuse(QStringLiteral("ist beschädigt oder keine Stapeltabelle dieses Programms."));
        return;
    }
    if (root.value(QStringLiteral("format")).toInt() != Format) {
        refuse(QStringLiteral("hat ein Format, das dieses Programm nicht kennt."));
        return;
    }
    for (const QJsonValue& v : root.value(QStringLiteral("zeilen")).toArray())
        m_table.m_rows.append(kltElsterStapelZeile::fromJson(v.toObject()));
}

int kltElsterStapelData::storeProjekt(const kltElsterTaxData& data, int row, kltElsterStapelZeile& zeile,
                                      const QString& datei)
{
    m_error.clear();
    if (!m_readable) {
        m_error = m_readError;
        return 1;
    }
    if (row < 0 || row >= m_table.rowCount()) {
        m_error = QStringLiteral("Die Zeile %1 der Stapeltabelle gibt es nicht.").arg(row);
        return 1;
    }
    if (data.getDatensatz().isEmpty()) {
        m_error = QStringLiteral("Die ELSTER-Daten wurden nicht geprüft.");
        return 1;
    }
    kltElsterStapelZeile z;
    z.datei = QFileInfo(datei).absoluteFilePath();
    z.besitzer = int(data.getBesitzer());
    z.jahr = data.getJahr();
    z.datenart = data.getDatenart();
    z.authentifiziert = data.isAuthentifiziert();
    z.email = data.getEmail();
    z.gespeichert = QDateTime::currentDateTime();
    z.datensatz = data.getDatensatz();

    const QList<kltElsterStapelZeile> before = m_table.m_rows;
    m_table.m_rows[row] = z;
    // The row's own place counts; an earlier row of the same return goes.
    QList<kltElsterStapelZeile> kept;
    for (int i = 0; i < m_table.m_rows.size(); ++i) {
        const kltElsterStapelZeile& r = m_table.m_rows.at(i);
        if (i != row && r.datei == z.datei && r.besitzer == z.besitzer)
            continue;
        kept.append(r);
    }
    m_table.m_rows = kept;
    if (!write()) {
        m_table.m_rows = before;
        return 1;
    }
    zeile = z;
    return 0;
}

bool kltElsterStapelData::write()
{
    QJsonArray rows;
    for (const kltElsterStapelZeile& z : m_table.m_rows)
        if (!z.isEmpty())
            rows.append(z.toJson());
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("format"), Format}, {QStringLiteral("zeilen"), rows}}).toJson();
    const QFileInfo fi(m_path);
    if (!QDir().mkpath(fi.absolutePath())) {
        m_error = QStringLiteral("Der Ordner %1 der Stapeltabelle kann nicht angelegt werden.").arg(fi.absolutePath());
        return false;
    }
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        m_error = QStringLiteral("Die Stapeltabelle %1 konnte nicht gespeichert werden: %2").arg(m_path, f.errorString());
        return false;
    }
    // The rows hold personal data: for the owner only.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
