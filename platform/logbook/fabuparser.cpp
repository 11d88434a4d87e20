#include "fabuparser.h"

#include "fabuglobal.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
// Result types of the form engine: 1 number, 2 text.
constexpr int ResultNumber = 1;
constexpr int ResultText = 2;

const char* const CountFahrzeuge = "SELECT COUNT(*) FROM fabuFahrzeuge";
} // namespace

bool FabuParser::parse(const QString& key, bool, QString& text, int& resultType)
{
    FabuGlobal* fabu = GetFabuGlobal(1);
    QSqlDatabase* db = fabu ? fabu->GetDBConnectFabu_Ptr() : nullptr;
    if (!db)
        return false;
    text.clear();
    resultType = 0;
    if (key == QLatin1String("ANZAHL")) {
        QSqlQuery q(*db);
        qint64 n = 0;
        if (q.exec(QLatin1String(CountFahrzeuge)) && q.next())
            n = q.value(0).toLongLong();
        text = QString::number(n);
        resultType = ResultNumber;
    } else if (key == QLatin1String("KENNZEICHEN")) {
        text = fabu->firstKennzeichen();
        resultType = ResultText;
    } else if (key == QLatin1String("FAHRER") || key == QLatin1String("FAHRTEN")) {
        text = QStringLiteral("0");
        resultType = ResultNumber;
    }
    return true;
}
