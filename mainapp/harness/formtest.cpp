/*
 * Reads the test selection, guards a case with a lock file and compares the forms, attachments and
 * ELSTER data generated for it with its reference set. The folder functions only build paths from
 * the case path, while the others work on the files in such a folder. deleteOutput and
 * compareFolders share one pattern list, so what the one clears is what the other looks at.
 * closeElsterData changes file contents and therefore belongs before compareFolders. Differences
 * show up only as log lines; no return value carries them.
 */
#include <mainapp/harness/formtest.h>

#include <platform/gui/kxtestrun.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace QuonFormTest {

namespace {

const QStringList& patterns()
{
    static const QStringList p{QStringLiteral("*.frm"), QStringLiteral("*.anl"), QStringLiteral("*elsterdata.xml")};
    return p;
}

// Text mode turns CRLF into LF, so files that differ only in their line ends compare as equal, in
// size too.
QByteArray readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QByteArray();
    return f.readAll();
}

QString kindOf(const QFileInfo& f)
{
    return f.suffix() == QLatin1String("anl") ? QStringLiteral("Anlage") : QStringLiteral("Formular");
}

// Missing or non-numeric text gives 0, which parse takes as "not named".
int number(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : 0;
}

} // namespace

PageSelection PageSelection::parse(const QString& text)
{
    PageSelection selection;
    QStringList items = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // Items are matched whole, so "FormularCompare" does not match
    // "FormularCompareElsterDrucknull". What remains in the list afterwards is read as form
    // numbers.
    auto take = [&items](const char* word) { return items.removeOne(QLatin1String(word)); };
    selection.compare = take("FormularCompare");
    selection.keepOutput = take("FormularCompareElsterDrucknull");
    selection.prepare = take("FormularPrepare");
    if (!selection.compare && !selection.keepOutput && !selection.prepare)
        return selection;
    for (const QString& item : items) {
        const QStringList parts = item.split(QLatin1Char('-'));
        // A single "5" has no second part, so its range ends at 5 as well; "100-102.5" ends up as
        // 5, 100, 101, 102. A reversed range such as "102-100" adds nothing.
        int first = number(parts.value(0));
        int last = number(parts.value(1));
        if (first == 0)
            first = 65535;
        if (first > 0) {
            if (last == 0)
                last = first;
            for (int n = first; n <= last; ++n)
                if (!selection.formNumbers.contains(n))
                    selection.formNumbers << n;
        }
    }
    if (selection.formNumbers.isEmpty())
        selection.formNumbers << 65535;
    else
        std::sort(selection.formNumbers.begin(), selection.formNumbers.end());
    return selection;
}

QString Lock::path(const QString& casePath)
{
    return casePath + QStringLiteral(".formtest.lck");
}

Lock::Lock(const QString& casePath) : m_lock(std::make_unique<QLockFile>(path(casePath)))
{
    // A test never waits for another: held elsewhere means "already running".
    m_lock->setStaleLockTime(0);
    // Stale time 0 switches off expiry by age; otherwise a test running longer than QLockFile's
    // default of 30 seconds could lose its lock to a second one.
    m_locked = m_lock->tryLock(0);
}

QString referenceFolder(const QString& casePath)
{
    const QFileInfo info(casePath);
    return info.absolutePath() + QStringLiteral("/Referenz/") + info.fileName();
}

QString generationFolder(const QString& casePath)
{
    const QFileInfo info(casePath);
    return info.absolutePath() + QLatin1Char('/') + KLT_DevDirectories::getTestGenerationSubDir() + QLatin1Char('/')
           + info.fileName();
}

void deleteOutput(const QString& folder)
{
    const QDir dir(folder);
    // Other files and the folder itself stay.
    for (const QString& name : dir.entryList(patterns(), QDir::Files))
        QFile::remove(dir.filePath(name));
}

void closeElsterData(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*elsterdata.xml")}, QDir::Files, QDir::NoSort)) {
        QString why;
        if (!KltSafeFile::append(dir.filePath(name), QByteArrayLiteral("</ElsterData>\n"), &why))
            kx_logWarning(why);
    }
}

void compareFolders(const QString& refDir, const QString& genDir)
{
    const QDir ref(refDir), gen(genDir);
    for (const QFileInfo& r : ref.entryInfoList(patterns(), QDir::Files, QDir::NoSort)) {
        const QString kind = kindOf(r);
        const QString name = r.completeBaseName();
        const QString g = gen.filePath(r.fileName());
        if (!QFile::exists(g)) {
            kx_logError(QStringLiteral("FormularCompare: %1 \"%2\" wird nicht mehr erstellt!").arg(kind, name));
            continue;
        }
        const QByteArray a = readText(r.filePath());
        const QByteArray b = readText(g);
        if (a.size() != b.size()) {
            kx_logError(QStringLiteral("FormularCompare: %1 \"%2\" ist in der Größe unterschiedlich !").arg(kind, name));
        } else if (a != b) {
            kx_logError(QStringLiteral("FormularCompare: %1 \"%2\" ist inhaltlich unterschiedlich !").arg(kind, name));
        } else {
            kx_logInfo(QStringLiteral("FormularCompare: %1 \"%2\" ist unverändert !").arg(kind, name));
            // With the equal copies gone, the generation folder keeps just the changed and new
            // files for inspection.
            QFile::remove(g);
        }
    }
    for (const QFileInfo& g : gen.entryInfoList(patterns(), QDir::Files, QDir::NoSort)) {
        // Changed files are still in the folder here, but they have a reference and were reported
        // above.
        if (!QFile::exists(ref.filePath(g.fileName())) && !g.fileName().endsWith(QLatin1String("elsterdata.xml")))
            kx_logError(QStringLiteral("FormularCompare: %1 \"%2\" wird neuerdings erstellt!").arg(kindOf(g), g.completeBaseName()));
    }
    if (gen.exists() && gen.isEmpty())
        QDir().rmdir(genDir);
}

} // namespace QuonFormTest
