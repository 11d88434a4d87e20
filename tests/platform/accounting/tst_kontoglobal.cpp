// The cash book of a case: turnovers stored once per import with the
// duplicate rule, all or nothing, kept inside the case file, and a
// document it cannot read left untouched.
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/system/safefile.h>
#include <tests/support/testmain.h>

#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Two calls with the same arguments give rows equal in every field, which is how the data tables
// make duplicates. Passing another account is what sets the "another account" row apart. The value
// date, IBAN and category are left at their defaults, so a test that needs them sets them itself.
STBStruct row(const char* day, qint64 cents, const QString& person, const QString& text,
              const QString& konto = QStringLiteral("DE44500105175407324931"))
{
    STBStruct r;
    r.konto = konto;
    // A day that doesn't fit dd.MM.yyyy gives an invalid QDate without complaint. The import would
    // then refuse the row as one without a date, so a typing mistake in a test shows up there and
    // not here.
    r.datum = QDate::fromString(QString::fromLatin1(day), QStringLiteral("dd.MM.yyyy"));
    r.betrag = EuroType::fromCents(cents);
    r.gegenpartei = person;
    r.verwendungszweck = text;
    r.importart = 2;
    return r;
}

using Rows = QList<STBStruct>;

} // namespace

// The macro specialises a Qt template and so has to stand at global scope, which is why the
// unnamed namespace is closed before it and opened again after it. With the element type declared,
// Qt can also carry Rows in a QVariant, as the data columns and QFETCH need.
Q_DECLARE_METATYPE(STBStruct)

namespace {

// A fresh case in the active slot and its cash book.
KontoGlobal* freshBook()
{
    // The case must exist before its cash book is asked for: GetKontoGlobal answers null for a
    // slot without a case.
    kx_neuesProjekt(ProjektIndex::activeIndex());
    return GetKontoGlobal(ProjektIndex::activeIndex());
}

unsigned long nextKey(KontoGlobal* book)
{
    // On an empty cash book this gives 1, so a first import of three rows takes the keys 1 to 3.
    // The connection is asked for here, so the book must be able to open.
    return book->getMaxKey(book->GetDBConnectKonto_Ptr(), KontoGlobal::UmsatzTable) + 1;
}

} // namespace

class TestKontoGlobal : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this after each test function and again after each data row, so no case or cash
    // book is carried over into the next run.
    void cleanup() { kx_deleteAllSteuerPtr(); }

    // Per duplicate key the cash book keeps the largest count one import brought.
    void duplicatesAcrossImports_data()
    {
        QTest::addColumn<Rows>("first");
        QTest::addColumn<Rows>("second");
        QTest::addColumn<int>("addedSecond");
        QTest::addColumn<int>("total");
        // The second imports below repeat these two rows or change one thing about them, so a
        // wrong count points at the part of the duplicate key that was changed.
        const STBStruct card = row("03.05.2018", -4500, "Tankstelle Süd", "Kartenzahlung");
        const STBStruct salary = row("30.05.2018", 341255, "ACME", "LOHN / GEHALT\nPERS.NR. 00815");
        // Equal rows inside one import are not duplicates of each other: the first import stores
        // both card payments. The second brings two of that key and one salary, no more than is
        // stored, so it adds 0 and 3 remain.
        QTest::newRow("the same file again adds none") << Rows{card, card, salary} << Rows{card, card, salary} << 0 << 3;
        // One payment is stored and the second import brings two of the same key, so the larger
        // count, 2, wins and one row is added.
        QTest::newRow("two equal card payments of one day both stay") << Rows{card} << Rows{card, card} << 1 << 2;
        QTest::newRow("an overlapping export adds only the new rows")
            << Rows{card, salary} << Rows{salary, row("31.05.2018", -1200, "Café", "Frühstück")} << 1 << 3;
        QTest::newRow("another account is another turnover")
            << Rows{card} << Rows{row("03.05.2018", -4500, "Tankstelle Süd", "Kartenzahlung", "DE02120300000000202051")}
            << 1 << 2;
        // A line break counts like a blank, a double blank like a single one, and blanks around
        // the counterparty are dropped. Both rows therefore share one key and the total stays 1.
        QTest::newRow("blanks and line breaks of the text do not matter")
            << Rows{salary} << Rows{row("30.05.2018", 341255, " ACME ", "LOHN /  GEHALT PERS.NR. 00815")} << 0 << 1;
        QTest::newRow("another amount is another turnover")
            << Rows{card} << Rows{row("03.05.2018", -4501, "Tankstelle Süd", "Kartenzahlung")} << 1 << 2;
    }
    void duplicatesAcrossImports()
    {
        QFETCH(Rows, first);
        QFETCH(Rows, second);
        QFETCH(int, addedSecond);
        QFETCH(int, total);
        KontoGlobal* book = freshBook();
        QVERIFY2(book->GetDBConnectKonto_Ptr(), qPrintable(book->lastError()));
        // updateUmsatz takes the first key to give and returns the next free one. With two cards
        // and a salary it starts at 1 and returns 4.
        const unsigned long next = book->updateUmsatz(nextKey(book), &first);
        QVERIFY2(!book->lastUpdate().failed, qPrintable(book->lastError()));
        QCOMPARE(next, ulong(first.size() + 1));
        const unsigned long start = nextKey(book);
        // A skipped duplicate uses up no key. In the overlapping export the second import starts
        // at 3, skips the salary, stores one row under 3 and returns 4.
        QCOMPARE(book->updateUmsatz(start, &second), start + ulong(addedSecond));
        // The count of rows read includes the duplicates, so it equals the size of the list even
        // when nothing is added.
        QCOMPARE(book->lastUpdate().read, second.size());
        QCOMPARE(book->lastUpdate().added, addedSecond);
        QVERIFY(!book->lastUpdate().failed);
        const Rows stored = book->umsaetze();
        QCOMPARE(stored.size(), total);
        // The rows come back in key order without a gap, across both imports.
        for (int i = 0; i < stored.size(); ++i)
            QCOMPARE(stored.at(i).key, ulong(i + 1));
        QCOMPARE(book->countOffeneUmsaetze(), total);
    }

    // One bad row, a key already given or a case gone: nothing is stored.
    void allOrNothing_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("fragment");
        // The message counts the rows from 1, so the spoilt rows[1] is reported as "Umsatz 2".
        QTest::newRow("a row without date") << 0 << "Umsatz 2 hat kein gültiges Datum";
        QTest::newRow("a row without amount") << 1 << "Umsatz 2 hat kein gültiges Datum oder keinen Betrag";
        QTest::newRow("the start key is taken") << 2 << "Der Schlüssel 1 ist schon vergeben";
    }
    void allOrNothing()
    {
        QFETCH(int, fault);
        QFETCH(QString, fragment);
        KontoGlobal* book = freshBook();
        // One good row goes in first, under key 1. It lets the test tell a refused import, which
        // leaves one row, from one that wipes the book, and it supplies the key that is already
        // taken.
        Rows before{row("02.05.2018", -8990, "Müller; Söhne", "Rechnung 4711")};
        QCOMPARE(book->updateUmsatz(1, &before), 2ul);
        Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        const QByteArray document = steuer->documents().first().data;
        // The import above marked the case as changed. Without clearing the mark here, the last
        // check couldn't tell whether the refused import had set it again.
        steuer->ClearSichernNoetig();

        // The first row is good and the fault sits in the second, so a store that wrote row by row
        // without undoing it would leave two rows behind.
        Rows rows{row("03.05.2018", -4500, "Tankstelle", "Karte"), row("04.05.2018", 100, "Bank", "Zins")};
        unsigned long start = 2;
        if (fault == 0)
            rows[1].datum = QDate();
        else if (fault == 1)
            rows[1].betrag = EuroType();
        else
            start = 1;
        // A refused import returns its start key unchanged, so a caller can keep numbering from
        // the same place.
        QCOMPARE(book->updateUmsatz(start, &rows), start);
        QVERIFY(book->lastUpdate().failed);
        QVERIFY2(book->lastError().contains(fragment), qPrintable(book->lastError()));
        QCOMPARE(book->umsaetze().size(), 1);
        QCOMPARE(steuer->documents().first().data, document);
        QVERIFY(!steuer->SichernNoetig());
    }

    // The cash book travels inside the case file and comes back with it;
    // the values go in as bound values, quotes and all.
    void keptInsideTheCaseFile()
    {
        QTemporaryDir dir;
        KontoGlobal* book = freshBook();
        // The apostrophe and bracket would end a value pasted into the SQL text, and the quotes
        // and line break must survive too. The later comparison is exact, so an altered or escaped
        // text fails.
        Rows rows{row("02.05.2018", -8990, "O'Brien'); DROP TABLE eurUmsatz; --", "Rechnung \"4711\"\nZeile 2")};
        rows[0].valuta = QDate(2018, 5, 4);
        rows[0].iban = QStringLiteral("DE02120300000000202051");
        rows[0].kategorie = QStringLiteral("1010256");
        QCOMPARE(book->updateUmsatz(1, &rows), 2ul);
        Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        QVERIFY(steuer->SichernNoetig());
        const QString file = dir.filePath(QStringLiteral("kasse.quon"));
        QCOMPARE(CaseFile::writeCase(file, *steuer, steuer->fileProperties()), DB_ERROR(0));
        // The path is noted while the first case still holds the slot, since the check further
        // down needs it after that case has been replaced.
        const QString working = book->workingFile();
        QVERIFY(QFileInfo::exists(working));

        CaseFile::LoadResult loaded = CaseFile::readCase(file);
        QCOMPARE(loaded.error, DB_ERROR(0));
        // The slot takes the case over by move, so loaded.steuer must not be used after this line.
        kx_setSteuerPtr(ProjektIndex::activeIndex(), std::move(loaded.steuer));
        KontoGlobal* again = GetKontoGlobal(ProjektIndex::activeIndex());
        QVERIFY(again->GetDBConnectKonto_Ptr());
        QVERIFY(!QFileInfo::exists(working));  // the former case's working file went
        const Rows back = again->umsaetze();
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.at(0).gegenpartei, rows.at(0).gegenpartei);
        QCOMPARE(back.at(0).verwendungszweck, rows.at(0).verwendungszweck);
        QCOMPARE(back.at(0).valuta, QDate(2018, 5, 4));
        QCOMPARE(back.at(0).betrag.cents(), qint64(-8990));
        QCOMPARE(back.at(0).iban, rows.at(0).iban);
        QCOMPARE(back.at(0).kategorie, rows.at(0).kategorie);
        QCOMPARE(back.at(0).importart, 2);
        QCOMPARE(nextKey(again), 2ul);
    }

    // The cash book of a case read back is unpacked whole or not at all: an
    // unpack failed just before its rename opens no book, says why, leaves
    // no working file and the case's document as it was; the next open
    // unpacks it with its rows.
    void aFailedUnpackOpensNoHalfBook()
    {
        QTemporaryDir dir;
        KontoGlobal* book = freshBook();
        Rows rows{row("02.05.2018", -8990, "Bäckerei", "Brot")};
        QCOMPARE(book->updateUmsatz(1, &rows), 2ul);
        Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        const QString file = dir.filePath(QStringLiteral("kasse.quon"));
        QCOMPARE(CaseFile::writeCase(file, *steuer, steuer->fileProperties()), DB_ERROR(0));

        CaseFile::LoadResult loaded = CaseFile::readCase(file);
        QCOMPARE(loaded.error, DB_ERROR(0));
        const QByteArray document = loaded.steuer->documents().first().data;
        kx_setSteuerPtr(ProjektIndex::activeIndex(), std::move(loaded.steuer));
        KltSafeFile::setFailBeforeRename(1);
        KontoGlobal* failed = GetKontoGlobal(ProjektIndex::activeIndex());
        // The result is kept and checked after the switch is back at 0. A failing QVERIFY leaves
        // the function at once and would otherwise leave the fault armed for the tests that
        // follow.
        const bool opened = failed->GetDBConnectKonto_Ptr() != nullptr;
        KltSafeFile::setFailBeforeRename(0);
        QVERIFY(!opened);
        QVERIFY2(failed->lastError().contains(QStringLiteral("auspacken")), qPrintable(failed->lastError()));
        QVERIFY(failed->workingFile().isEmpty() || !QFileInfo::exists(failed->workingFile()));
        // The slot's case is fetched again because the earlier pointer belongs to the case that
        // was replaced.
        steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        QCOMPARE(steuer->documents().size(), 1);
        QCOMPARE(steuer->documents().first().data, document);

        // The same book object opens at the second try, so a failed open must not be remembered as
        // final.
        QVERIFY(failed->GetDBConnectKonto_Ptr());
        QCOMPARE(failed->umsaetze().size(), 1);
        QCOMPARE(failed->umsaetze().at(0).gegenpartei, QStringLiteral("Bäckerei"));
    }

    // A document the cash book cannot read, or one of a newer program, is
    // reported and stays in the case as it was.
    void unreadableDocumentIsLeftAlone_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("not a database") << false << "beschädigt";
        QTest::newRow("a newer schema") << true << "neueren Programmversion";
    }
    void unreadableDocumentIsLeftAlone()
    {
        QFETCH(bool, newer);
        QFETCH(QString, fragment);
        QByteArray bytes("kein SQLite, nur Text");
        if (newer) {
            KontoGlobal* book = freshBook();
            QSqlQuery q(*book->GetDBConnectKonto_Ptr());
            // The newer document is a real cash book with just its schema version raised to 99, so
            // a refusal can come from the version and not from damage.
            QVERIFY(q.exec(QStringLiteral("UPDATE eurInfo SET Wert = '99' WHERE Schluessel = 'Schemaversion'")));
            QFile f(book->workingFile());
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        // The document is put in before the cash book is first asked to open, so that opening
        // finds it there and doesn't start an empty book.
        steuer->documents().append(CaseDocument{KontoGlobal::DocumentId, KontoGlobal::DocumentName, bytes});
        steuer->ClearSichernNoetig();
        KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
        QVERIFY(!book->GetDBConnectKonto_Ptr());
        QVERIFY2(book->lastError().contains(fragment), qPrintable(book->lastError()));
        Rows rows{row("03.05.2018", -4500, "Tankstelle", "Karte")};
        // Without an open book the import fails as a whole and hands back its start key, 1.
        // Nothing may be written over the document in doing so.
        QCOMPARE(book->updateUmsatz(1, &rows), 1ul);
        QVERIFY(book->lastUpdate().failed);
        QCOMPARE(steuer->documents().size(), 1);
        QCOMPARE(steuer->documents().first().data, bytes);
        QVERIFY(!steuer->SichernNoetig());
    }

    // No case, no cash book; a new case in the slot gets a cash book of its own.
    void followsTheCaseOfTheSlot()
    {
        kx_deleteAllSteuerPtr();
        DeleteSteuerPtr(true, ProjektIndex::activeIndex());
        QVERIFY(!GetKontoGlobal(ProjektIndex::activeIndex()));
        QVERIFY(!GetKontoGlobal(ProjektIndex::invalid()));
        KontoGlobal* book = freshBook();
        Rows rows{row("03.05.2018", -4500, "Tankstelle", "Karte")};
        QCOMPARE(book->updateUmsatz(1, &rows), 2ul);
        // The second case takes the same slot. Its book starts empty although the former one held
        // a turnover, so no rows leak from one case to the next.
        KontoGlobal* other = freshBook();
        QCOMPARE(other->umsaetze().size(), 0);
        QCOMPARE(kx_umsatzUebernahme(0, QString(), false), 0);
    }

    // After an import the waiting turnovers of the active case are booked.
    void importedTurnoversAreBooked()
    {
        KontoGlobal* book = freshBook();
        book->setSteuerjahr(2018);
        Rows rows{row("03.05.2018", -4500, "Tankstelle", "Karte"), row("04.05.2018", 11900, "Kunde", "Rechnung 1")};
        QCOMPARE(book->updateUmsatz(1, &rows), 3ul);
        QCOMPARE(kx_umsatzUebernahme(0, QString(), false), 2);
        QCOMPARE(book->countOffeneUmsaetze(), 0);
        QCOMPARE(book->buchungen().size(), 2);
        // The customer's 119.00 carries no category and is money in, so its sign puts it on the
        // revenue account 8400. The bookings come in the order of the turnovers, which makes it
        // index 1.
        QCOMPARE(book->buchungen().at(1).konto, QStringLiteral("8400"));
        // Both turnovers now have their booking, so a second run finds none waiting and must not
        // book them twice.
        QCOMPARE(kx_umsatzUebernahme(0, QString(), false), 0);
    }
};

QUON_TEST(TestKontoGlobal)
#include "tst_kontoglobal.moc"
