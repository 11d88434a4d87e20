// The computation's trees as reference files beside a case file.
#include "tsteuer.h"

#include <platform/system/referencefiles.h>

namespace {

// Appends to the full file name, suffix included, so names of different cases, years and kinds
// stay apart: "fall.xml" with treeJahr 2019 and kind "compact" gives "fall.xml.2019.compact.xml".
// A treeJahr of 0 leaves the year part out.
QString treeName(const QFileInfo& caseFile, const TSteuer& t, const char* kind)
{
    QString name = caseFile.fileName();
    if (t.treeJahr())
        name += QLatin1Char('.') + QString::number(t.treeJahr());
    return name + QLatin1Char('.') + QLatin1String(kind) + QStringLiteral(".xml");
}

// Both trees carry the assessment alternatives; only the detail tree adds the next year's
// computation.
QByteArray compactTree(const TSteuer& t) { return t.writeDOMTree(true, false).toUtf8(); }
QByteArray detailTree(const TSteuer& t) { return t.writeDOMTree(true, true).toUtf8(); }

} // namespace

void TSteuer::writeDOMTree(const QFileInfo& caseFile, bool, bool, bool, bool, bool) const
{
    const QString path = caseFile.absoluteFilePath();
    KLT::testrun::writeTestFile(KLT::testrun::referencePath(path, treeName(caseFile, *this, "compact")),
                                compactTree(*this));
    KLT::testrun::writeTestFile(KLT::testrun::referencePath(path, treeName(caseFile, *this, "detail")),
                                detailTree(*this));
}

int TSteuer::compareDOMTree(const QFileInfo& caseFile, bool details, bool, bool, bool, bool createRef) const
{
    using KLT::testrun::ReferenceResult;
    const QString path = caseFile.absoluteFilePath();
    int answer = 0;
    // Both kinds share one answer: 0 while all compared trees are equal, 1 once a tree differs, 2
    // when a comparison ended neither equal nor different. A difference outranks the 2 in either
    // order: a 2 from compact followed by Different from detail ends as 1.
    auto compare = [&](const char* kind, const QByteArray& tree) {
        const QString name = treeName(caseFile, *this, kind);
        const ReferenceResult r = KLT::testrun::compareReferenceText(
            KLT::testrun::referencePath(path, name), KLT::testrun::generatedPath(path, name), tree, createRef,
            QStringLiteral("compareDOMTree"));
        if (r == ReferenceResult::Different)
            answer = 1;
        else if (r != ReferenceResult::Equal && answer == 0)
            answer = 2;
    };
    compare("compact", compactTree(*this));
    if (details)
        compare("detail", detailTree(*this));
    return answer;
}
