/*
 * Compares generated text with a stored reference and turns the outcome into files on disk, log
 * lines and a result. compareReferenceText() drives the rest: a missing reference sets a
 * process-wide atomic flag that stays set until it is cleared, and text that has no equal
 * reference is stored through writeTestFile().
 */
#include "referencefiles.h"

#include "log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <atomic>

namespace {
std::atomic<bool> g_missingReference{false};
} // namespace

void KLT::testrun::noteMissingReference()
{
    g_missingReference = true;
}

bool KLT::testrun::missingReferenceNoted()
{
    return g_missingReference;
}

void KLT::testrun::clearMissingReference()
{
    g_missingReference = false;
}

QString KLT::testrun::referencePath(const QString& casePath, const QString& name)
{
    // For the case "/t/a.x" and the name "r.txt" this gives "/t/Referenz/r.txt".
    return QFileInfo(casePath).absolutePath() + QStringLiteral("/Referenz/") + name;
}

QString KLT::testrun::generatedPath(const QString& casePath, const QString& name)
{
    return QFileInfo(casePath).absolutePath() + QLatin1Char('/') + KLT_DevDirectories::getTestGenerationSubDir()
           + QLatin1Char('/') + name;
}

bool KLT::testrun::writeTestFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile remembers a failed write, so commit() then answers false and an earlier file at
    // path stays as it was.
    f.write(content);
    return f.commit();
}

KLT::testrun::ReferenceResult KLT::testrun::compareReferenceText(const QString& refPath, const QString& genPath,
                                                                 const QByteArray& generated, bool createIfMissing,
                                                                 const QString& what)
{
    const QString refNative = QDir::toNativeSeparators(QDir::cleanPath(refPath));
    QFile ref(refPath);
    if (!ref.exists()) {
        kx_logWarning(QStringLiteral("Referenz-Datei nicht vorhanden. (Datei: %1)").arg(refNative));
        // Noted before the reference may be created, so a run that creates it still counts as one
        // with a missing reference.
        noteMissingReference();
        if (createIfMissing && writeTestFile(refPath, generated)) {
            kx_logWarning(QStringLiteral("Referenz-Datei automatisch erstellt. Bitte Test erneut laufen lassen. (Datei: %1)")
                              .arg(refNative));
            return ReferenceResult::Created;
        }
        // Also reached when the reference should have been created but could not be written.
        writeTestFile(genPath, generated);
        return ReferenceResult::Missing;
    }
    QByteArray stored;
    if (ref.open(QIODevice::ReadOnly))
        stored = ref.readAll();
    // Line ends do not take part: a reference checked out with CR LF compares equal.
    stored.replace("\r\n", "\n");
    QByteArray mine = generated;
    mine.replace("\r\n", "\n");
    if (stored == mine) {
        QFile::remove(genPath);
        return ReferenceResult::Equal;
    }
    kx_logError(QStringLiteral("%1: Generierte und referenzierte Daten sind unterschiedlich. (Datei: %2)")
                    .arg(what, refNative));
    const QList<QByteArray> a = stored.split('\n');
    const QList<QByteArray> b = mine.split('\n');
    int shown = 0;
    for (int i = 0; i < qMax(a.size(), b.size()) && shown < 20; ++i) {
        const QByteArray x = a.value(i), y = b.value(i);
        if (x == y)
            continue;
        kx_logError(QStringLiteral("  Zeile %1: Referenz \"%2\", generiert \"%3\"")
                        .arg(i + 1)
                        .arg(QString::fromUtf8(x).trimmed(), QString::fromUtf8(y).trimmed()));
        ++shown;
    }
    // Written as generated, with its own line ends, not the normalised copy used for comparing.
    writeTestFile(genPath, generated);
    return ReferenceResult::Different;
}
