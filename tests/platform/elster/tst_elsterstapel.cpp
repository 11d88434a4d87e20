// The batch-filing table keeps each validated return once per case file
// and person in its file, reads back what it wrote, and never overwrites a
// file it cannot read.
#include "elsterfixture.h"

#include <platform/core/personenlist.h>
#include <platform/elster/elsterstapel.h>
#include <platform/elster/elstertaxcore.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stores the sample case's return of the person as the file's row.
int store(kltElsterStapelData& stapel, BesitzerType person, const QString& file, bool validated = true)
{
    kltElsterJahressteuerData data(person, true, person != BESITZER_BEIDE,
                                   ElsterAPI::SteuerbescheidRequest(QStringLiteral("a@example.invalid"), 2));
    if (validated && !kltElsterTaxCore().validate(data, false))
        return -100;
    const int row = stapel.getTableDataPtr()->appendZeilen(1);
    kltElsterStapelZeile zeile;
    return stapel.storeProjekt(data, row, zeile, file);
}

} // namespace

class TestElsterStapel : public QObject
{
    Q_OBJECT
private slots:
    // Spouses assessed separately: each files a return of their own.
    void init()
    {
        ElsterTest::fillSampleCase()
            ->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))
            ->getVar(QStringLiteral("aa1_Veranlagungsart"), QString(), true)
            ->setValue(DatenTyp(int(PersonenList::WahlEinzelveranlagungEhegatten)));
    }
    void cleanup() { kx_deleteAllSteuerPtr(); }

    void storedRowsReadBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stapel/stapel.json"));
        kltElsterStapelData stapel(path);
        QVERIFY(stapel.isReadable());
        QCOMPARE(stapel.getTableDataPtr()->rowCount(), 0);
        QCOMPARE(store(stapel, BESITZER_STPFL, dir.filePath(QStringLiteral("a.quon"))), 0);
        QCOMPARE(store(stapel, BESITZER_EHEGATTE, dir.filePath(QStringLiteral("a.quon"))), 0);
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

        kltElsterStapelData again(path);
        QVERIFY(again.isReadable());
        const QList<kltElsterStapelZeile> rows = again.getTableDataPtr()->zeilen();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).datei, dir.filePath(QStringLiteral("a.quon")));
        QCOMPARE(rows.at(0).besitzer, 1);
        QCOMPARE(rows.at(1).besitzer, 2);
        QCOMPARE(rows.at(0).jahr, 2018);
        QVERIFY(rows.at(0).authentifiziert);
        QCOMPARE(rows.at(0).email, QStringLiteral("a@example.invalid"));
        QVERIFY(rows.at(0).gespeichert.isValid());
        // The data set as validation built it: the taxpayer's name is in it.
        const QJsonArray felder = rows.at(0).datensatz.value(QStringLiteral("felder")).toArray();
        bool name = false;
        for (const QJsonValue& f : felder)
            name = name || f.toObject().value(QStringLiteral("text")).toString() == QStringLiteral("Musterfrau");
        QVERIFY(name);
    }

    void aReturnIsKeptOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stapel.json"));
        {
            kltElsterStapelData stapel(path);
            QCOMPARE(store(stapel, BESITZER_BEIDE, dir.filePath(QStringLiteral("a.quon"))), 0);
            QCOMPARE(store(stapel, BESITZER_BEIDE, dir.filePath(QStringLiteral("b.quon"))), 0);
        }
        // A later run over the same file: its row is replaced, the other stays.
        kltElsterStapelData later(path);
        QCOMPARE(store(later, BESITZER_BEIDE, dir.filePath(QStringLiteral("a.quon"))), 0);
        kltElsterStapelData read(path);
        QStringList files;
        for (const kltElsterStapelZeile& z : read.getTableDataPtr()->zeilen())
            files << QFileInfo(z.datei).fileName();
        QCOMPARE(files, (QStringList{"b.quon", "a.quon"}));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("before"); // the table file's bytes; empty: none
        QTest::addColumn<bool>("validated");
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged file") << QByteArray("{\"format\":1,\"zeilen\":[") << true << "beschädigt";
        QTest::newRow("another format") << QByteArray("{\"format\":7,\"zeilen\":[]}") << true << "Format";
        QTest::newRow("not validated") << QByteArray() << false << "nicht geprüft";
    }
    void refusals()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, validated);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stapel.json"));
        if (!before.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        kltElsterStapelData stapel(path);
        QCOMPARE(stapel.isReadable(), before.isEmpty());
        QCOMPARE(store(stapel, BESITZER_BEIDE, dir.filePath(QStringLiteral("a.quon")), validated), 1);
        QVERIFY2(stapel.getLastErrorStr().contains(message), qPrintable(stapel.getLastErrorStr()));
        QCOMPARE(readAll(path), before);
        QCOMPARE(QFile::exists(path), !before.isEmpty());
    }
};

QUON_TEST(TestElsterStapel)
#include "tst_elsterstapel.moc"
