#include "address.h"

#include <platform/system/log.h>

#include <QFile>
#include <QHash>
#include <QTextStream>

namespace {

struct Region {
    int land = KEINBUNDESLAND;
    QString ort;
};

const QHash<QString, Region>& regionen()
{
    static const QHash<QString, Region> table = [] {
        QHash<QString, Region> t;
        QFile file(QStringLiteral(":/platform/core/address/plzregionen.tsv"));
        if (!file.open(QIODevice::ReadOnly)) {
            kx_logWarning(QStringLiteral("Postleitzahlentabelle fehlt."));
            return t;
        }
        QTextStream in(&file);
        in.setCodec("UTF-8");
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList cells = line.split(QLatin1Char('\t'));
            if (cells.size() < 2)
                continue;
            bool ok = false;
            const int land = cells.at(1).toInt(&ok);
            if (ok && land >= BADENWUERTTEMBERG && land <= KEINBUNDESLAND)
                t.insert(cells.at(0), Region{land, cells.value(2)});
        }
        return t;
    }();
    return table;
}

} // namespace

bool KLT::Address::getOrtUndLandFromPlz(const QString& plz, QString& ort, bundeslandTYPE& land)
{
    const QString code = plz.trimmed();
    if (code.size() != 5)
        return false;
    for (const QChar c : code)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    const auto it = regionen().constFind(code.left(2));
    if (it == regionen().constEnd())
        return false;
    land = bundeslandTYPE(it->land);
    if (ort.isEmpty())
        ort = it->ort;
    return true;
}
