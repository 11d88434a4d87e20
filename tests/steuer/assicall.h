#pragma once
// The assistant functions called as a form text calls them, and the
// assertions the calls logged.
#include <platform/system/log.h>
#include <steuer/assfunc.h>

#include <QString>
#include <QStringList>

class parseStruct;

namespace AssiTest {

struct Call {
    QString result = QStringLiteral("unverändert");
    int type = 0;
    int handled = 0;
};

inline Call call(const QString& name, const QString& args, parseStruct* ps = nullptr)
{
    AssiUserParserfunction f;
    Call c;
    c.handled = f.parse(name, args, c.result, c.type, ps);
    return c;
}

inline QStringList asserts()
{
    QStringList out;
    for (const auto& a : KltPlatformApi::LogCapture::asserts())
        out << a.text;
    return out;
}

} // namespace AssiTest
