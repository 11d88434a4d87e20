#include "kxstartup.h"

#include "startupsupportoptions.h"

#include <platform/system/log.h>

#include <QCoreApplication>
#include <QTextCodec>

#include <list>
#include <vector>

namespace KLT {
namespace global {

char** expandCommandLineArguments(char** argv, int argc, const QStringList& extra, int& count)
{
    static std::list<QByteArray> storage;  // stable addresses
    static std::vector<char*> vector;
    storage.clear();
    vector.clear();
    for (int i = 0; i < argc; ++i) {
        storage.emplace_back(argv[i]);
        vector.push_back(storage.back().data());
    }
    for (const QString& arg : extra) {
        storage.emplace_back(arg.toLocal8Bit());
        vector.push_back(storage.back().data());
    }
    count = static_cast<int>(vector.size());
    vector.push_back(nullptr);
    return vector.data();
}

bool initOpenGLMode(const StartupSupportOptions&)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}

} // namespace global
} // namespace KLT

bool kx_initDefaultEncoding()
{
    QTextCodec* codec = QTextCodec::codecForLocale();
    const bool utf8 = codec && codec->mibEnum() == 106;
    if (!utf8) {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        kx_logWarning(QStringLiteral("Zeichensatz der Umgebung ist nicht UTF-8; UTF-8 wird verwendet"));
    }
    return utf8;
}
