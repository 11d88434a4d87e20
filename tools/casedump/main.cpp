// quon_casedump <case file>: the header, the file properties (the password
// entry masked) and every value of the case, one "path = value" a line, read
// by the case reader; exit 1 with its error text when the file is refused.
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/casefileformat.h>
#include <platform/core/varlist.h>

#include <QCoreApplication>
#include <QTextStream>

namespace {

void dump(QTextStream& out, const Varlist& list, const QString& prefix)
{
    for (const Variable* v : list.variables())
        out << prefix << v->getFullName() << " = " << v->value().toStorageText() << '\n';
    for (const Varlist* child : list.getChildlist())
        dump(out, *child, prefix);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "Aufruf: quon_casedump <Falldatei>\n";
        return 2;
    }
    CaseFile::LoadResult r = CaseFile::readCase(args.at(1));
    if (!CaseFile::isSuccess(r.error) || !r.steuer) {
        err << "Fehler " << r.error << ": " << CaseFile::errorText(r.error) << '\n';
        return 1;
    }
    out << "modus = " << r.header.modi << '\n' << "steuerjahr = " << r.header.steuerjahr << '\n';
    const FilePropertiesDict props = r.steuer->fileProperties();
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        const bool secret = it.key() == QLatin1String(FallInfo::KeyPasswort);
        out << "FileProperties/" << it.key() << " = " << (secret ? QStringLiteral("***") : it.value().toStorageText())
            << '\n';
    }
    dump(out, *r.steuer, QString());
    return 0;
}
