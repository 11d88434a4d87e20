// The entry of a fuzz target in the normal build, where there is no
// libFuzzer: runs the target's input function on each file named (a folder:
// each file in it) and, without any, on a few fixed inputs. So every build
// links the targets and CTest plays the reproducers of the faults found
// before, without the fuzzing compiler.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int runOn(const QByteArray& bytes)
{
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

bool runFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Eingabe %s nicht lesbar\n", qPrintable(path));
        return false;
    }
    runOn(f.readAll());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int ran = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QFile::decodeName(argv[i]);
        if (arg.startsWith(QLatin1Char('-')))
            continue; // options meant for libFuzzer
        if (QFileInfo(arg).isDir()) {
            const QFileInfoList files = QDir(arg).entryInfoList(QDir::Files, QDir::Name);
            for (const QFileInfo& file : files) {
                ok = runFile(file.absoluteFilePath()) && ok;
                ++ran;
            }
        } else {
            ok = runFile(arg) && ok;
            ++ran;
        }
    }
    if (ran == 0) {
        for (const QByteArray& input : {QByteArray(), QByteArray("0"), QByteArray("\xff\xfe$(\n<a>;\"", 11)})
            runOn(input);
        ran = 3;
    }
    std::printf("%d Eingaben ohne Fehler\n", ran);
    return ok ? 0 : 1;
}
