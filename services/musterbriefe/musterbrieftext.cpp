#include "musterbrieftext.h"

#include <platform/system/log.h>

#include <QVariant>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Musterbriefe {

QString signatureName()
{
    return QStringLiteral("Erika Beispiel");
}

bool builtInBlock(int number, QString* text)
{
    QString block;
    switch (number) {
    case 80:
        block = QStringLiteral("\\b [Steuernummer]\\par\\b0") + QStringLiteral("\\b [Steuer-Identifikationsnummer]\\par\\b0");
        break;
    case 100:
        block = QStringLiteral("\\par\\par Sehr geehrte Damen und Herren,\\par");
        break;
    case 105:
        block = QStringLiteral("\\par gegen den Einkommensteuerbescheid und Bescheid über den Solidaritätszuschlag für "
                               "[%1] vom [1.1.%2] lege ich Einspruch ein.\\par\\par")
                    .arg(2018)
                    .arg(2019);
        break;
    case 110:
        block = QStringLiteral("\\par Mit freundlichen Grüßen\\par\\par\\par\\par\\cf1 ") + signatureName()
                + QStringLiteral("\\cf0");
        break;
    case 140:
        block = QStringLiteral("\\par [Gleichzeitig beantrage ich die Aussetzung der Vollziehung des angefochtenen "
                               "Steuerbescheides in Höhe des strittigen Betrages.]\\par");
        break;
    case 160:
        block = QStringLiteral("\\par [Zeitgleich beantrage ich Wiedereinsetzung in den vorigen Stand, weil ich "
                               "schuldlos verhindert war, den Einspruch fristgerecht einzulegen.\\par\\par ")
                + QStringLiteral("Begründung:\\par\\par z. B. Krankenhausaufenthalt, beruflich bedingte Abwesenheit, "
                                 "schwere Krankheit, etc.]\\par");
        break;
    default:
        return false;
    }
    if (text)
        *text = block + QLatin1Char('\n');
    return true;
}

int includedNumber(const QString& row)
{
    QString rest = row;
    rest.remove(QStringLiteral("$INCLUDE(")).remove(QLatin1Char(')'));
    bool ok = false;
    const int number = rest.trimmed().toInt(&ok, 10);
    return ok ? number : 0;
}

namespace {

QString letterText(QSqlDatabase* db, int nr, QSet<int>& inProgress)
{
    if (nr == 1 || nr == 10 || nr == 50 || nr == 70)
        return QString();
    if (!db || !db->isOpen())
        return QString();
    if (inProgress.contains(nr)) {
        kx_logWarning(QStringLiteral("Musterbrief %1 schließt sich selbst ein; die Wiederholung wird übergangen.").arg(nr));
        return QString();
    }
    inProgress.insert(nr);

    QSqlQuery query(*db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT Condition, Brief FROM Musterbriefe WHERE (ID=?) ORDER BY Nr"));
    query.addBindValue(nr);
    QString text;
    if (!query.exec()) {
        kx_logWarning(QStringLiteral("Musterbrief %1 nicht zu lesen: %2").arg(nr).arg(query.lastError().text()));
    } else {
        const int conditionColumn = query.record().indexOf(QStringLiteral("condition"));
        const int letterColumn = query.record().indexOf(QStringLiteral("Brief"));
        while (query.next()) {
            const QString condition = query.value(conditionColumn).toString();
            const QString row = query.value(letterColumn).toString();
            if (condition.startsWith(QLatin1Char('#')))
                continue;
            if (!condition.isEmpty() && !condition.contains(QLatin1String("abgabeMann")))
                continue;
            if (row.startsWith(QLatin1String("$INCLUDE("))) {
                const int included = includedNumber(row);
                QString block;
                if (builtInBlock(included, &block))
                    text += block;
                else
                    text += letterText(db, included, inProgress);
            } else {
                text += row + QLatin1Char('\n');
            }
        }
    }
    inProgress.remove(nr);
    return text;
}

} // namespace
} // namespace Musterbriefe

QString getMusterbriefText(QSqlDatabase* db, int& nr)
{
    QSet<int> inProgress;
    return Musterbriefe::letterText(db, nr, inProgress);
}
