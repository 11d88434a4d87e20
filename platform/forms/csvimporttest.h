#pragma once
// The checker of the bank CSV import: reads test files with the bank CSV
// reader and compares what it read with references (docs/formats.md, "CSV
// import test"). Made on an empty file name, the reader stands for every
// "*.csv" of the test folder "CsvImport" in the writable application data
// folder; the references lie in its "Referenz/", what differs goes to
// "Generiert/".
#include <platform/forms/comparetest.h>

class csvReader
{
public:
    explicit csvReader(const QString& fileName) : m_fileName(fileName) {}

    QString fileName() const { return m_fileName; }
    // The file itself, or with an empty name the test folder's "*.csv", sorted.
    QStringList files() const;
    static QString testFolder();
    // What the reader made of one file: encoding, account and number of
    // bookings, then one line per booking; for a file it refuses, its error.
    static QStringList dump(const QString& path);

private:
    QString m_fileName;
};

class csvImportTest : public CompareTestBase
{
public:
    explicit csvImportTest(csvReader* reader) : CompareTestBase("csvImportTest", nullptr), m_reader(reader) {}

    // The case path is not used. Compares (type 3) or writes (type 2) the
    // reference of every test file; "AnzahlTestDateien" receives how many
    // were tested. True when there was at least one and none differed.
    bool run(const QString& casePath, int type, QHash<QString, QVariant>& params) override;

private:
    csvReader* m_reader;
};
