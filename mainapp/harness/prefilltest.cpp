/*
 * Writes listings of a case's certificate data as text files beside the case and checks a loaded
 * case against them. The path helpers give export and test the same file names, so what
 * writeReferenzData and writeReferenzDataDelete store is what calcVaSt and
 * compareWithTestReference read back. Both tests work on the active case, which must already be
 * loaded from the path handed in, and change it through testCalcVaSt. Their differences go to the
 * log and the generated folder, while the export functions return messages for the caller to show.
 */
#include <mainapp/harness/prefilltest.h>

#include <mainapp/harness/testharness.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/elster/vastlisting.h>
#include <platform/forms/comparetest.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/gui/kxtestrun.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

Steuer* activeCase()
{
    return GetSteuerPtr(ProjektIndex::activeIndex());
}

// Names the file for both the deletion export and the deletion test; references already stored are
// no longer found once it changes.
const QString sDeletion = QStringLiteral("_daten_loeschen");

} // namespace

namespace QuonVaStTest {

const QList<Kind>& kinds()
{
    static const QList<Kind> table{{QStringLiteral("_daten_beleg"), kltVaStStatus::Beleg},
                                   {QStringLiteral("_daten_benutzer"), kltVaStStatus::Benutzer},
                                   {QStringLiteral("_daten_intern"), kltVaStStatus::Intern}};
    return table;
}

QString referenceFolder(const QString& casePath)
{
    return native(QFileInfo(casePath).absolutePath() + QLatin1Char('/') + QStringLiteral("Referenz"));
}

QString generatedFolder(const QString& casePath)
{
    return native(QFileInfo(casePath).absolutePath() + QLatin1Char('/') + KLT_DevDirectories::getTestGenerationSubDir());
}

QString listFile(const QString& folder, const QString& casePath, const QString& suffix)
{
    // Only the last suffix of the case name is cut: "a.b.quon" with "_daten_beleg" gives
    // "a.b_daten_beleg.txt".
    return native(folder + QLatin1Char('/') + QFileInfo(casePath).completeBaseName() + suffix + QStringLiteral(".txt"));
}

QString emptyProjectPath(const QString& certificatesFolder, const QString& extension)
{
    const QString folder = QDir::fromNativeSeparators(certificatesFolder);
    // Puts together the folder, the folder's own name and the extension, which must bring its dot
    // since none is added. All three go in by one arg call, so a "%1" within a folder name is left
    // as it is.
    return native(QStringLiteral("%1%3%2").arg(folder + QLatin1Char('/'), extension, QDir(folder).dirName()));
}

QStringList deletionListing(const Steuer* steuer)
{
    // Flag 0 and the explicit root set this listing apart from the three of kinds(), which pass
    // their status flag and no root.
    return kx_listCaseData(steuer, 0, QStringLiteral("Root"));
}

// First clears the old lists, then writes the new ones. A folder or removal failure returns a
// single error at once; a write failure only adds its message and the loop goes on, so the closing
// message depends on what was written.
QList<Message> writeReferenzData(const Steuer* steuer, const QString& casePath, const QString& emptyProject)
{
    const QString refDir = referenceFolder(casePath);
    if (!QFileInfo(refDir).isDir() && !QDir(QFileInfo(casePath).absolutePath()).mkdir(QStringLiteral("Referenz")))
        return {{2, QStringLiteral("Fehler"),
                 QStringLiteral("Referenz-Ordner nicht erstellt (%1) LastError[%2]").arg(refDir, qt_error_string())}};
    // Only this case's own lists are replaced: the folder holds the
    // references of the other cases and tests too.
    for (const Kind& k : kinds()) {
        // All old lists go before the first new one is written, so a write that fails later leaves
        // a gap and not an outdated list between new ones.
        QFile old(listFile(refDir, casePath, k.suffix));
        if (old.exists() && !old.remove())
            return {{2, QStringLiteral("Fehler"),
                     QStringLiteral("Referenz-Datei nicht entfernt (%1) LastError[%2]")
                         .arg(QFileInfo(old).fileName(), old.errorString())}};
    }
    QList<Message> shown;
    QStringList written;
    // Counts lines and not files: a case without such data still gets its files, each empty, and
    // the sum of 0 then selects the warning.
    int total = 0;
    for (const Kind& k : kinds()) {
        const QString path = listFile(refDir, casePath, k.suffix);
        const QStringList lines = kx_listCaseData(steuer, k.flag);
        QString error;
        if (!kx_writeTestLines(path, lines, &error)) {
            shown << Message{2, QStringLiteral("Fehler"),
                             QStringLiteral("Referenz-Datei nicht zum Schreiben geöffnet (%1) LastError[%2]").arg(path, error)};
            continue;
        }
        written << QFileInfo(path).fileName();
        total += lines.size();
    }
    if (total == 0)
        shown << Message{1, QStringLiteral("Achtung"),
                         QStringLiteral("Referenz-Dateien nicht erzeugt, da keine VaSt-Daten gefunden wurden.\n\n%1").arg(refDir)};
    else if (written.size() == kinds().size() && !emptyProject.isEmpty())
        shown << Message{0, QStringLiteral("Hinweis"),
                         QStringLiteral("Referenz-Dateien erzeugt:\n\n%1\\\n%3\n\n\nLeere Projektdatei erstellt:\n\n%2")
                             .arg(refDir, emptyProject, written.join(QStringLiteral(",\n")))};
    else if (written.size() == kinds().size())
        shown << Message{0, QStringLiteral("Hinweis"),
                         QStringLiteral("Referenz-Dateien erzeugt:\n\n%1\n%2").arg(refDir, written.join(QLatin1Char('\n')))};
    else if (written.isEmpty())
        shown << Message{2, QStringLiteral("Fehler"), QStringLiteral("Es wurde keine Referenz-Datei erzeugt:\n%1").arg(refDir)};
    else
        shown << Message{1, QStringLiteral("Achtung"), QStringLiteral("Es wurden nicht alle Referenz-Dateien erzeugt:\n%1").arg(refDir)};
    return shown;
}

Message writeReferenzDataDelete(const Steuer* steuer, const QString& casePath)
{
    const QString refDir = referenceFolder(casePath);
    const QString path = listFile(refDir, casePath, sDeletion);
    // No folder is made here: a case without references gets none by this.
    if (!QFileInfo(refDir).isDir() || !kx_writeTestLines(path, deletionListing(steuer)))
        return {2, QStringLiteral("Fehler"), QStringLiteral("Referenz-Datei konnte nicht geöffnet werden (%1)").arg(path)};
    return {0, QStringLiteral("Hinweis"), QStringLiteral("Referenz-Datei erzeugt:\n\n%1").arg(refDir)};
}

void dumpVarlist(const QString& casePath)
{
    const QFileInfo info(casePath);
    if (!info.exists())
        return;
    // Without an active case the list stays empty and an empty file is still written.
    QStringList lines;
    if (const Steuer* steuer = activeCase())
        Varlist::writeVarlistDatapath(*steuer, lines, false, Varlist::getRootName(*steuer));
    kx_writeTestLines(native(info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".txt")),
                      lines);
}

// The folders are prepared first because that empties the generated folder, then the certificates
// are taken over, and only then are the lists read from the changed case.
void calcVaSt(const QString& subMode, const QString& casePath)
{
    const QFileInfo info(casePath);
    if (!info.exists())
        return;
    const QString refDir = referenceFolder(casePath);
    const QString genDir = generatedFolder(casePath);
    const bool create = kx_isSubTest(QStringLiteral("CreateReferenceIfNotExists"));
    const bool recreate = kx_isSubTest(QStringLiteral("ReCreateReference"));
    // In the reference folder this removes just the file with the bare base name: for "Fall.quon"
    // the file "Fall.txt" goes, while "Fall_daten_beleg.txt" stays to be compared.
    kx_prepareTestReferenceFolders(casePath, QStringLiteral("Referenz"), KLT_DevDirectories::getTestGenerationSubDir());
    kltBelegabrufAssistent_::testCalcVaSt(info.absolutePath());
    for (const Kind& k : kinds())
        kx_compareTestReferenceLines(kx_listCaseData(activeCase(), k.flag), listFile(refDir, casePath, k.suffix),
                                     listFile(genDir, casePath, k.suffix), create, recreate, true);
    if (auto* w = qobject_cast<kxCommonMainWindow*>(kxCommonApplication::commonMainWidget()))
        w->updateNaviTree();
    kx_logInfo(subMode);
    kx_logInfo(QStringLiteral("try %1").arg(QStringLiteral("compareDOMTreeVaStPlausi")));
    PlausiTest::compareDOMTree(casePath, 4, create, false);
}

// Lists the case before and after the takeover and stops if createDiffStringList finds no change
// between the two. Otherwise the later listing becomes the reference, when that is empty and
// createIfMissing is set, or is compared with it.
void compareWithTestReference(const QString& casePath, bool createIfMissing)
{
    const QFileInfo info(casePath);
    if (!info.exists())
        return;
    const QString folder = info.absolutePath();
    const QString refDir = referenceFolder(casePath);
    const QString genDir = generatedFolder(casePath);
    const QString refFile = listFile(refDir, casePath, sDeletion);
    const QString genFile = listFile(genDir, casePath, sDeletion);
    const QString diffFile = listFile(genDir, casePath, sDeletion + QStringLiteral("_diff"));

    if (!QFileInfo(refDir).isDir() && !QDir(folder).mkdir(QStringLiteral("Referenz")))
        kx_logWarning(QStringLiteral("Referenz-Ordner nicht erstellt (Datei: %1) (LastError: %2)").arg(refDir, qt_error_string()));
    const QString genName = KLT_DevDirectories::getTestGenerationSubDir();
    if (!QFileInfo(genDir).isDir()) {
        if (!QDir(folder).mkdir(genName))
            kx_logWarning(QStringLiteral("Generiert-Ordner nicht erstellt (Datei: %1) (LastError: %2)").arg(genDir, qt_error_string()));
    } else {
        // Files of earlier runs go, those of other cases in this folder included; subfolders stay
        // because of QDir::Files.
        const QDir dir(genDir);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Unsorted)) {
            QFile f(dir.filePath(name));
            if (!f.remove())
                kx_logWarning(QStringLiteral("Generiert-Datei nicht entfernt. (Datei: %1) (LastError: %2)").arg(name, f.errorString()));
        }
    }

    QStringList reference;
    if (QFileInfo::exists(refFile)) {
        bool ok = false;
        reference = kx_readTestLines(refFile, &ok);
        if (!ok)
            kx_logWarning(QStringLiteral("Referenz-Datei nicht zum Lesen geöffnet. (Datei: %1) (LastError: %2)")
                              .arg(refFile, QFile(refFile).errorString()));
    } else {
        KLT::testrun::noteMissingReference();
        kx_logWarning(createIfMissing ? QStringLiteral("Referenz-Datei nicht vorhanden. Diese wird jetzt automatisch erzeugt "
                                                       "und steht beim nächsten Testlauf zur Verfügung. (Datei: %1)")
                                            .arg(refFile)
                                      : QStringLiteral("Referenz-Datei nicht vorhanden. (Datei: %1)").arg(refFile));
    }

    // Must be read before testCalcVaSt, which works on the active case and alters what
    // deletionListing returns.
    const QStringList before = deletionListing(activeCase());
    kltBelegabrufAssistent_::testCalcVaSt(folder);
    // Runs ahead of the second listing, so whatever it drops counts as part of the takeover's
    // result.
    if (Steuer* steuer = activeCase())
        steuer->killAllEmpty();
    const QStringList after = deletionListing(activeCase());
    QStringList scratch;
    if (!CompareTestBase::createDiffStringList(before, after, scratch))
        return;
    if (reference.isEmpty() && createIfMissing) {
        kx_writeTestLines(refFile, after);
        return;
    }
    QStringList diff;
    if (!CompareTestBase::createDiffStringList(reference, after, diff))
        return;
    // Sorted, so that the same differences give the same order of lines in the diff file.
    std::sort(diff.begin(), diff.end());
    // A matching run has returned above and writes neither file.
    kx_writeTestLines(genFile, after);
    kx_writeTestLines(diffFile, diff);
    kx_logError(QStringLiteral("Generierte und referenzierte Daten sind unterschiedlich. (Datei: %1)").arg(diffFile));
}

} // namespace QuonVaStTest
