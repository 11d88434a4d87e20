// The one reader of outside JSON: whatever it takes, Qt's parser takes too,
// and what it takes names no key twice.
#include "fuzzsupport.h"

#include <platform/core/jsonreader.h>

#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    const QByteArray in = QuonFuzz::bytes(data, size);
    const KLT::JsonReader::Result r = KLT::JsonReader::read(in);
    if (r.ok) {
        QJsonParseError e;
        const QJsonDocument plain = QJsonDocument::fromJson(in, &e);
        if (e.error != QJsonParseError::NoError || plain != r.document)
            std::abort();
    } else if (r.error.isEmpty()) {
        std::abort();
    }
    (void)KLT::JsonReader::read(QString::fromUtf8(in), 4096);
    return 0;
}
