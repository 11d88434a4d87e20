#include "csvimporttest.h"

#include <platform/gui/kxtestrun.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString csvReader::testFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/CsvImport");
}

QStringList csvReader::files() const
{
    if (!m_fileName.isEmpty())
        return {m_fileName};
    QStringList out;
    const QDir folder(testFolder());
    for (const QString& name : folder.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
        out << folder.filePath(name);
    return out;
}

QStringList csvReader::dump(const QString& path)
{
    const KLT::BankCsvResult r = KLT::BankCsvReader::readFile(path);
    if (!r.ok())
        return {QStringLiteral("Fehler: %1").arg(r.error)};
    QStringList out;
    out << QStringLiteral("Kodierung: %1").arg(r.encoding) << QStringLiteral("Konto: %1").arg(r.account.getID())
        << QStringLiteral("Buchungen: %1").arg(r.bookings.size());
    for (const KLT::BoxItem& b : r.boxItems())
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(b.getDate().toString(QStringLiteral("dd.MM.yyyy")))
                   .arg(b.getAmount().cents())
                   .arg(b.getPerson(), b.getIBAN(), b.getPurpose().join(QStringLiteral(" / ")), b.getID());
    return out;
}

bool csvImportTest::run(const QString&, int type, QHash<QString, QVariant>& params)
{
    const QStringList files = m_reader ? m_reader->files() : QStringList();
    params.insert(QStringLiteral("AnzahlTestDateien"), files.size());
    if (files.isEmpty()) {
        kx_logError(QStringLiteral("csvImportTest: keine Testdateien in %1").arg(csvReader::testFolder()));
        return false;
    }
    bool same = true;
    for (const QString& file : files) {
        QByteArray text;
        for (const QString& line : csvReader::dump(file))
            text += line.toUtf8() + '\n';
        // The file's own folder holds its references, as beside a case.
        const QString name = QFileInfo(file).fileName() + QStringLiteral(".txt");
        const QString ref = KLT::testrun::referencePath(file, name);
        if (type == Export) {
            same = KLT::testrun::writeTestFile(ref, text) && same;
            continue;
        }
        const auto result = KLT::testrun::compareReferenceText(
            ref, KLT::testrun::generatedPath(file, name), text,
            kx_isSubTest(QStringLiteral("CreateReferenceIfNotExists")), QStringLiteral("csvImportTest"));
        same = result == KLT::testrun::ReferenceResult::Equal && same;
    }
    return same;
}
