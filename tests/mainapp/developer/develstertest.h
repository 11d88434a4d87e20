#pragma once
// What the ELSTER trial tests share: the lines the local tax office notes
// of each transmission it verified.
#include <QFile>
#include <QString>
#include <QStringList>

namespace DevElsterTest {

inline QStringList protocolLines(const QString& officeData)
{
    QFile f(officeData + QStringLiteral("/protokoll.jsonl"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                       : QStringList();
}

} // namespace DevElsterTest
