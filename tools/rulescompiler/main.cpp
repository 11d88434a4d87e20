// quon_rulescompiler compile <source.json> <rules.bin> [--catalogue <categories.json>]
// quon_rulescompiler dump <rules.bin> [<source.json>]
// Compiles the readable rules into the binary rules file, or writes a binary
// file back as a source that compiles to the same bytes.
#include <tools/rulescompiler/rulessource.h>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Returns the exit code as well, so that main can end with it directly. 2 marks a wrong call, 1 a
// failure while working.
int usage()
{
    std::fprintf(stderr, "usage: quon_rulescompiler compile <source.json> <rules.bin> [--catalogue <categories.json>]\n"
                         "       quon_rulescompiler dump <rules.bin> [<source.json>]\n");
    return 2;
}

// Reports a failed open on stderr itself, so callers only have to return an exit code.
bool readFile(const QString& path, QByteArray* bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        return false;
    }
    *bytes = f.readAll();
    return true;
}

// QSaveFile collects the data in a temporary file and replaces the target in commit(). When
// opening, writing or committing fails, an existing file under that path keeps its old content.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Without the program name, args[0] is the command and args[1] its input file.
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 3 && args[0] == "compile") {
        QSet<qint64> catalogue;
        const int at = args.indexOf("--catalogue");
        // The catalogue is read before the source, because compile() checks category numbers
        // against it while translating.
        if (at >= 0) {
            QByteArray json;
            if (at + 1 >= args.size())
                return usage();
            if (!readFile(args[at + 1], &json))
                return 1;
            const RulesSource::Result r = RulesSource::readCatalogue(json, &catalogue);
            if (!r.ok) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(args[at + 1]), qPrintable(r.error));
                return 1;
            }
        }
        QByteArray source;
        if (!readFile(args[1], &source))
            return 1;
        autocategorization_manager::rules_file::definition d;
        // The null pointer turns the category check off. An empty set would instead reject each
        // category above 0.
        const RulesSource::Result r = RulesSource::compile(source, &d, at >= 0 ? &catalogue : nullptr);
        if (!r.ok) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(r.error));
            return 1;
        }
        // The size travels with the string, so zero bytes in the binary form do not cut it short.
        return writeFile(args[2], QByteArray::fromStdString(autocategorization_manager::rules_file::write(d))) ? 0 : 1;
    }
    if ((args.size() == 2 || args.size() == 3) && args[0] == "dump") {
        QByteArray bytes;
        if (!readFile(args[1], &bytes))
            return 1;
        autocategorization_manager::rules_file::definition d;
        std::string error;
        // Parsing comes before any output, so a damaged rules file leaves the target file
        // untouched.
        if (!autocategorization_manager::rules_file::parse(bytes.toStdString(), d, error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), error.c_str());
            return 1;
        }
        const QByteArray json = RulesSource::dump(d).toJson(QJsonDocument::Indented);
        // Without a third argument the JSON goes to stdout, while messages go to stderr and do not
        // mix with it.
        if (args.size() == 3)
            return writeFile(args[2], json) ? 0 : 1;
        std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
        return 0;
    }
    return usage();
}
