// The header reader (start center, open dialog) on arbitrary bytes (kept in a file, as it reads one).
#include "fuzzsupport.h"

#include <platform/core/casefile.h>

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.quon"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();
    CaseFile::HeaderResult r = CaseFile::readHeader(path);
    (void)r;
    return 0;
}
