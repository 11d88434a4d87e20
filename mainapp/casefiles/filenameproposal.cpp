/*
 * Turns a program mode, a tax year and the names of the persons into a file name for a case. A
 * static table holds extension and description for the known mode bits. The proposal takes a
 * stored, generated or takeover name, cleans it and adds description and extension; without a
 * usable name, or in what-if mode, it numbers candidates until one is free. Nothing is kept
 * between calls, but getDefaultProjectName asks the program's global state when a described name
 * comes with mode or year 0.
 */
#include <mainapp/casefiles/filenameproposal.h>

#include <platform/core/globalinst.h>
#include <platform/core/project.h>

#include <QFileInfo>
#include <QRegularExpression>

namespace {

struct ModeNames {
    quint32 mode;
    const char* extension;
    const char* shortText; // %1: tax year
};

// The income-tax family shares the case extension of the case-file format.
const ModeNames Modes[] = {
    {0x1, ".quon", "ESt %1"},
    {0x2, ".quon", "LSt-Ermäßigung %1"},
    {0x4, ".quon", "Steuer %1"},
    {0x8, ".quongef", "Feststellung %1"},
    {0x10, ".quon", "ESt %1"},
    {0x20, ".quon", "ESt %1"},
    {0x80, ".quonust", "USt %1"},
    {0x100, ".quongew", "GewSt %1"},
    {0x200, ".quoneur", "EÜR %1"},
    {0x400, ".quon", "Steuerplanung %1"},
    {0x2000, ".quon", "Mandanten %1"},
    {0x4000, ".quongeh", "Gehalt %1"},
    {0x10000, ".quon", "Prognose %1"},
    {0x20000, ".quonuva", "UStVA %1"},
    {0x80000, ".quonzuz", "Zuzahlung %1"},
    {0x100000, ".quonmini", "Minijob %1"},
    {0x4000000, ".quonfab", "Fahrtenbuch %1"},
};

// The rows stand in ascending order of their bits and the first match wins, so mode 0x6 gives the
// row of 0x2. A new row must go in at its bit's place. Null when no listed bit is set.
const ModeNames* rowFor(quint32 mode)
{
    // MANDVERW runs beside a mode of its own; the lowest other bit decides.
    const quint32 m = mode & ~quint32(0x2000000);
    for (const ModeNames& row : Modes)
        if (m & row.mode)
            return &row;
    return nullptr;
}

// With one part missing the other stands alone, without comma or blank. Both missing gives an
// empty text, which the callers take as no name.
QString joinNames(const QString& first, const QString& last, int order)
{
    if (first.isEmpty())
        return last;
    if (last.isEmpty())
        return first;
    return order == 1 ? last + QStringLiteral(", ") + first : first + QLatin1Char(' ') + last;
}

} // namespace

namespace CaseFileNames {

QString extensionWithPoint(quint32 mode)
{
    const ModeNames* row = rowFor(mode);
    return QString::fromUtf8(row ? row->extension : ".quon");
}

QString currentExtensionWithPoint()
{
    return extensionWithPoint(KLT::Project::getCurrentModi());
}

QStringList allExtensionsWithPoint()
{
    QStringList out;
    for (const ModeNames& row : Modes) {
        const QString ext = QString::fromUtf8(row.extension);
        // Several modes share ".quon"; the list keeps the first and follows the order of the
        // table.
        if (!out.contains(ext))
            out << ext;
    }
    return out;
}

QString shortDescription(quint32 mode, int taxYear)
{
    const ModeNames* row = rowFor(mode);
    if (!row)
        return QString();
    return QString::fromUtf8(row->shortText).arg(taxYear);
}

QString withShortDescription(const QString& name, quint32 mode, int taxYear)
{
    const QString description = shortDescription(mode, taxYear);
    if (description.isEmpty())
        return name;
    const QString suffix = QStringLiteral(" - ") + description;
    // Makes a second call harmless: propose passes names here that getDefaultProjectName has
    // already extended.
    if (name.endsWith(suffix))
        return name;
    if (name.isEmpty())
        return description;
    return name + suffix;
}

} // namespace CaseFileNames

namespace FileNameHelper {

QString getDefaultProjectName(const QString& vorname, const QString& nachname, const QString& vornameEhegatte,
                              const QString& nachnameEhegatte, const QString& zusatz, int nameType, int order,
                              quint32 mode, int taxYear)
{
    const QString v1 = vorname.trimmed(), n1 = nachname.trimmed();
    const QString v2 = vornameEhegatte.trimmed(), n2 = nachnameEhegatte.trimmed();
    QString name;
    const bool spouse = !v2.isEmpty() || !n2.isEmpty();
    if (!spouse) {
        name = joinNames(v1, n1, order);
    } else if (n2.isEmpty() || n2 == n1) {
        // One surname for both.
        const QString firsts = v1.isEmpty() ? v2 : (v2.isEmpty() ? v1 : v1 + QStringLiteral(" und ") + v2);
        // A spouse without a surname takes the taxpayer's: "Max", "Muster" and "Erika" give
        // "Muster, Max und Erika" with order 1.
        name = joinNames(firsts, n1, order);
    } else {
        const QString a = joinNames(v1, n1, order);
        const QString b = joinNames(v2, n2, order);
        name = a.isEmpty() ? b : a + QStringLiteral(" und ") + b;
    }
    if (!zusatz.trimmed().isEmpty())
        name = name.isEmpty() ? zusatz.trimmed() : name + QLatin1Char(' ') + zusatz.trimmed();
    // Leaves before the description is added, so an unnamed case stays empty. propose relies on
    // this to reach the plate and the numbered names.
    if (name.isEmpty())
        return QString();
    if (nameType == 1) {
        const quint32 m = mode ? mode : quint32(KLT::Project::getCurrentModi());
        const int year = taxYear ? taxYear : GlobalInst::instance().getSteuerjahr();
        name = CaseFileNames::withShortDescription(name, m, year);
    }
    return name;
}

QString removeInvalidCharsFromFileName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // Forbidden characters vanish without a replacement, so "A/B" becomes "AB". A tab is a
        // control character and goes here too, before simplified could make a blank of it.
        if (c.category() == QChar::Other_Control || QStringLiteral("\\/:*?\"<>|").contains(c))
            continue;
        out += c;
    }
    out = out.simplified();
    // Cutting a point can bare a blank and then another point, hence the loop: "Dr. ." becomes
    // "Dr." and then "Dr".
    while (!out.isEmpty() && (out.startsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char('.'))))
        out = (out.startsWith(QLatin1Char('.')) ? out.mid(1) : out.left(out.size() - 1)).trimmed();
    return out;
}

} // namespace FileNameHelper

bool VarkelPersonInfo::PersonInfo::isEmpty() const
{
    for (int n = 1; n <= 35; ++n) {
        const bool counted = n <= 20 || (n >= 23 && n <= 26) || (n >= 31 && n <= 33);
        if (counted && !text(n).isEmpty())
            return false;
    }
    return true;
}

void VarkelPersonInfo::PersonInfo::setText(int number, const QString& value)
{
    if (number < 1 || number > 35)
        return;
    // A shorter list is filled up to 35 first, so that the index below is valid.
    while (texts.size() < 35)
        texts.append(QString());
    texts[number - 1] = value;
}

namespace FileNameProposal {

Result propose(const Input& in)
{
    Result result;
    const auto active = [&in](quint32 mask) { return (in.mode & mask) != 0; };

    QString vorname = in.vorname, nachname = in.nachname, vorname2, nachname2;
    // 0x10035 holds the bits 0x1, 0x4, 0x10, 0x20 and 0x10000. In modes outside these and 0x2 the
    // spouse is ignored even when filled in.
    if ((active(0x10035) || active(0x2)) && !in.spouse.isEmpty()) {
        vorname2 = in.spouse.text(4);
        nachname2 = in.spouse.text(3);
    }
    if (vorname.isEmpty() && nachname.isEmpty() && active(0x8) && !in.gefFilename.isEmpty())
        nachname = in.gefFilename;

    const QString plain = FileNameHelper::getDefaultProjectName(vorname, nachname, vorname2, nachname2, QString(), 0,
                                                                1, in.mode, in.taxYear);
    QString stored;
    // The stored name counts only when its mode shares a bit with the current one.
    // completeBaseName cuts just the last suffix, so points within the name survive.
    if (in.urspruenglicherModi != 0 && active(in.urspruenglicherModi))
        stored = QFileInfo(in.urspruenglicherName).completeBaseName();

    QString name;
    bool keep = false;
    const QString description = CaseFileNames::shortDescription(in.mode, in.taxYear);
    // A stored name equal to the generated one is generated again; a different one is kept and
    // gets no description later.
    if (!stored.isEmpty() && stored != plain + QStringLiteral(" - ") + description) {
        name = stored;
        keep = true;
    } else {
        name = FileNameHelper::getDefaultProjectName(vorname, nachname, vorname2, nachname2, QString(), 1, 1, in.mode,
                                                     in.taxYear);
    }

    if (active(0x200) && !in.dueFilename.isEmpty()) {
        // Overrides the name chosen so far. With tax year 2019 the source "Praxis EÜR
        // 2018.quoneur" gives "Praxis EÜR 2019"; the $ limits the change to the end of the name.
        name = QFileInfo(in.dueFilename).baseName();
        name.replace(QRegularExpression(QStringLiteral("EÜR %1$").arg(in.taxYear - 1)),
                     QStringLiteral("EÜR %1").arg(in.taxYear));
        keep = true;
        result.dueFilenameUsed = true;
    }

    if (name.isEmpty() && active(0x4000000) && in.logbookPlate)
        name = in.logbookPlate();

    // Cleaning comes before the test for empty, since a name of forbidden characters alone ends up
    // empty and must take the numbered road.
    name = FileNameHelper::removeInvalidCharsFromFileName(name);
    const QString extension = CaseFileNames::extensionWithPoint(in.mode);

    if (!name.isEmpty() && !in.planspiel) {
        if (!keep)
            name = CaseFileNames::withShortDescription(name, in.mode, in.taxYear);
        result.fileName = name + extension;
        return result;
    }

    const QString pattern = in.planspiel ? QStringLiteral("Planspiel%1") : QStringLiteral("Datei%1");
    // With "Datei1 - ESt 2019.quon" taken the answer is "Datei2 - ESt 2019.quon". Without an
    // exists function the first candidate is taken; otherwise the loop ends only when exists
    // answers false.
    for (int n = 1;; ++n) {
        const QString candidate =
            CaseFileNames::withShortDescription(pattern.arg(n), in.mode, in.taxYear) + extension;
        if (!in.exists || !in.exists(candidate)) {
            result.fileName = candidate;
            return result;
        }
    }
}

} // namespace FileNameProposal
