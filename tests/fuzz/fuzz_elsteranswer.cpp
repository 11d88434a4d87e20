// What the tax office sends back and what the case keeps of it: the answer
// to a transmission, assessments (JSON and data-set text), the
// certificates of a retrieval, and the stored forms of filings, objections,
// annual data and the sending service's data. The first byte picks the reader.
#include "fuzzsupport.h"

#include <platform/core/jsonreader.h>
#include <platform/elster/abadaten.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/belegabruf.h>
#include <platform/elster/einspruchdata.h>
#include <platform/elster/elsterapi.h>
#include <platform/elster/elsterspool.h>
#include <platform/elster/jahressteuerdata.h>

#include <QDir>
#include <QJsonArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QuonFuzz::ensureApp();
    QuonFuzz::NoAssertion guard;
    const QByteArray in = QuonFuzz::bytes(data + 1, size - 1);
    QJsonParseError e;
    switch (data[0] % 8) {
    case 0: {
        static QTemporaryDir dir;
        static const ElsterSpool spool(dir.path());
        QDir().mkpath(spool.antworten());
        QFile f(spool.antworten() + QStringLiteral("/T1.antwort"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(in) != in.size())
            return 0;
        f.close();
        QJsonObject answer;
        QString why;
        (void)spool.waitAnswer(QStringLiteral("T1"), 0, answer, &why);
        QFile::remove(f.fileName());
        break;
    }
    case 1:
        (void)ElsterAPI::Steuerbescheid::fromJson(in, &e).toJson(QJsonDocument::Compact);
        break;
    case 2: {
        QString error;
        (void)ElsterAPI::SteuerbescheidData::fromString(QString::fromUtf8(in), error).toString();
        break;
    }
    case 3: {
        const QJsonDocument doc = KLT::JsonReader::document(in);
        const QJsonArray sets = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
        for (const QJsonValue& v : sets) {
            bool ok = false;
            (void)kltVaStDaten::fromJsonObject(v.toObject(), &ok);
        }
        break;
    }
    case 4: {
        bool ok = false;
        (void)kltAbgabeDaten::fromJson(in, &ok).toJson();
        break;
    }
    case 5:
        (void)ElsterAPI::EinspruchData::fromJson(QString::fromUtf8(in), &e).toJson();
        break;
    case 6:
        (void)ElsterAPI::JahressteuerData::fromJson(QString::fromUtf8(in), &e).toJson();
        break;
    default: {
        KLT::ABADaten d;
        if (d.fromJSON(QString::fromUtf8(in)))
            (void)d.toJSON();
        break;
    }
    }
    return 0;
}
