// The invoice book's customers and articles read from an invoicing
// program's CSV files: the headings the programs write, both encodings,
// rows above the table, quotes; all or nothing on a bad row; a file read
// again changes the entries it knows (by number, else by name) and counts
// each once; the customer exports carry the table's addresses.
#include <mainapp/cashbook/rechnungsbuch.h>
#include <mainapp/cashbook/rechnungsbuchstamm.h>
#include <platform/core/datenbase.h>
#include <platform/core/formpaths.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QTextCodec>

using Rechnungsbuch::Stammdaten;

namespace {

// An empty case for one test function or data row. The base is constructed first, so its set-up is
// complete before the project is created. The destructor body runs before the base is torn down,
// so the case goes while the fixture still stands.
struct CaseFixture : QuonFixture {
    Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
    // Deletes the cases through the global function; steuer is not to be used after that, nor are
    // pointers into its tree.
    ~CaseFixture() { kx_deleteAllSteuerPtr(); }
    int count(Stammdaten art) const
    {
        // Counts the records in the case itself, so the tests need not rely on the numbers an
        // import reports about itself.
        return kxFormPaths::instancesOf(steuer, Rechnungsbuch::stammPfad(art), kxRepeat::Instance).size();
    }
};

// Takes the bytes of the literal as they stand, which makes them UTF-8 as long as this source file
// is saved as UTF-8. The copy ends at the first zero byte.
QByteArray utf8(const char* text)
{
    return QByteArray(text);
}

// Takes a QString because the characters must first exist as Unicode; the codec then writes ä, ß
// and the like as one byte each.
QByteArray cp1252(const QString& text)
{
    return QTextCodec::codecForName("Windows-1252")->fromUnicode(text);
}

} // namespace

class TestRechnungsbuchStamm : public QObject
{
    Q_OBJECT
private slots:
    // "count" is for the whole file, while the columns from "name" to "email" describe the first
    // customer only. "unused" lists the headings the import is expected to report as not read.
    void customersFromTheProgramsFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("strasse");
        QTest::addColumn<QString>("plz");
        QTest::addColumn<QString>("ort");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QStringList>("unused");
        // The mark at the start must not become part of the first heading, or "Kundennummer" would
        // not be recognised. The second row ends with an empty e-mail cell.
        QTest::newRow("UTF-8 with BOM, plain names")
            << utf8("\xEF\xBB\xBFKundennummer;Name;Straße;PLZ;Ort;E-Mail\r\n"
                    "10001;Galerie Nord;Hafenstraße 3;20457;Hamburg;info@galerie-nord.de\r\n"
                    "10002;Müller & Söhne;Am Markt 1;53111;Bonn;\r\n")
            << 2 << QStringLiteral("Galerie Nord") << QStringLiteral("10001") << QStringLiteral("Hafenstraße 3")
            << QStringLiteral("20457") << QStringLiteral("Hamburg") << QStringLiteral("info@galerie-nord.de")
            << QStringList();
        // Differs from the row above in encoding, line ends and headings: "Firma" has to be taken
        // as the name, "Stadt" as the town and "Mail" as the e-mail address. "Rabatt" has no
        // field, which is reported but does not stop the import.
        QTest::newRow("Windows-1252, other headings, a column not read")
            << cp1252(QStringLiteral("Kunden-Nr.;Firma;Strasse;Postleitzahl;Stadt;Mail;Rabatt\n"
                                     "K-7;Bäckerei Korn;Mühlweg 2;01067;Dresden;korn@example.de;3\n"))
            << 1 << QStringLiteral("Bäckerei Korn") << QStringLiteral("K-7") << QStringLiteral("Mühlweg 2")
            << QStringLiteral("01067") << QStringLiteral("Dresden") << QStringLiteral("korn@example.de")
            << QStringList{QStringLiteral("Rabatt")};
        // The heading is found in the third line, below a title and an empty line. The semicolon
        // inside the quotes belongs to the name, the blanks around 20 and Berlin are dropped, and
        // a row of empty cells is passed over, not refused for its missing name. Without an e-mail
        // column the address stays empty.
        QTest::newRow("rows above the table, quotes, an empty row, blanks")
            << utf8("Kundenliste vom 01.03.2019\n\n"
                    "\"Name\";\"Nr\";Anschrift;PLZ;Ort\n"
                    "\"Schmidt; Partner\";  20  ;\"Weg 1\";10115;  Berlin \n"
                    ";;;;\n")
            << 1 << QStringLiteral("Schmidt; Partner") << QStringLiteral("20") << QStringLiteral("Weg 1")
            << QStringLiteral("10115") << QStringLiteral("Berlin") << QString() << QStringList();
    }

    void customersFromTheProgramsFiles()
    {
        // Only the input and the count are fetched here. QTEST looks up the other expected values
        // by column name in the current data row.
        QFETCH(QByteArray, file);
        QFETCH(int, count);
        CaseFixture fixture;
        const Rechnungsbuch::StammImport r = Rechnungsbuch::importiereCsv(fixture.steuer, Stammdaten::Kunden, file);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.neu, count);
        // The case was empty, so no row can have met a known entry; a sum of zero covers both
        // counters.
        QCOMPARE(r.geaendert + r.unveraendert, 0);
        QTEST(r.nichtGelesen, "unused");
        const QList<Rechnungsbuch::KundenEintrag> table = Rechnungsbuch::kundenTabelle(fixture.steuer);
        // Comes before the calls of first(), which must not be made on an empty list.
        QCOMPARE(table.size(), count);
        QTEST(table.first().name, "name");
        QTEST(table.first().nummer, "nummer");
        QTEST(table.first().strasse, "strasse");
        QTEST(table.first().plz, "plz");
        QTEST(table.first().ort, "ort");
        QTEST(table.first().email, "email");
    }

    // Pairs a way of writing the price with a way of writing the rate. The two are independent of
    // each other and share a row only to save runs.
    void articlesWithPricesAndRates_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<double>("percent");
        QTest::newRow("German amount, whole rate") << QStringLiteral("1.234,56") << qint64(123456) << QStringLiteral("19") << 19.0;
        QTest::newRow("euro sign, rate with per cent") << QStringLiteral("12,50 €") << qint64(1250) << QStringLiteral("7 %") << 7.0;
        // A point followed by a single digit is a decimal point: 12.5 gives 1250 cents. Compare
        // "1.234" in the last row, where three digits follow.
        QTest::newRow("decimal point, rate with comma") << QStringLiteral("12.5") << qint64(1250) << QStringLiteral("10,7") << 10.7;
        // A rate of 0 is a value and not a gap, so this row must still come back with hatSatz set.
        QTest::newRow("whole euros, no tax") << QStringLiteral("80") << qint64(8000) << QStringLiteral("0") << 0.0;
        // Three digits after the point and no comma: the point separates thousands, which makes
        // 1234 euros or 123400 cents, not 1.23 euros.
        QTest::newRow("thousands point") << QStringLiteral("1.234") << qint64(123400) << QStringLiteral("19,0") << 19.0;
    }

    void articlesWithPricesAndRates()
    {
        QFETCH(QString, price);
        QFETCH(QString, rate);
        CaseFixture fixture;
        // Both texts are put in by one call of arg(), in a single pass, so an inserted text is not
        // searched for place markers. The euro sign of one row needs the encoding as UTF-8.
        const QByteArray file = QStringLiteral("Art.-Nr.;Bezeichnung;Einheit;Preis netto;USt-Satz;Erlöskonto\n"
                                               "A1;Beratung;Stunde;%1;%2;8400\n")
                                    .arg(price, rate)
                                    .toUtf8();
        const Rechnungsbuch::StammImport r = Rechnungsbuch::importiereCsv(fixture.steuer, Stammdaten::Artikel, file);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.neu, 1);
        const QList<Rechnungsbuch::ArtikelEintrag> table = Rechnungsbuch::artikelTabelle(fixture.steuer);
        QCOMPARE(table.size(), 1);
        QCOMPARE(table.first().bezeichnung, QStringLiteral("Beratung"));
        QCOMPARE(table.first().nummer, QStringLiteral("A1"));
        QCOMPARE(table.first().einheit, QStringLiteral("Stunde"));
        // hatPreis tells a price of zero from none at all; preisCent alone could not.
        QVERIFY(table.first().hatPreis);
        QTEST(table.first().preisCent, "cents");
        QVERIFY(table.first().hatSatz);
        // QTEST compares doubles with Qt's relative tolerance, so 10.7 need not match to the last
        // bit.
        QTEST(table.first().steuersatz, "percent");
        QCOMPARE(table.first().konto, QStringLiteral("8400"));
    }

    // A bad row anywhere stores nothing, not even the good rows before it,
    // and leaves what the table held.
    void aBadRowStoresNothing_data()
    {
        // The kind travels as an int, a type Qt Test can store without a further declaration. The
        // test casts it back: 0 stands for the customers, 1 for the articles.
        QTest::addColumn<int>("art");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("no heading") << 0 << utf8("Galerie Nord;Hamburg\n") << QStringLiteral("keine Kopfzeile mit der Spalte \"Name\"");
        // The headings are good ones, but for the other table. None of them gives a customer's
        // name, and the message asks whether the right file was chosen.
        QTest::newRow("an articles file for the customers")
            << 0 << utf8("Bezeichnung;Preis\nBeratung;80\n") << QStringLiteral("Ist es eine Datei mit Kunden?");
        QTest::newRow("empty file") << 1 << QByteArray() << QStringLiteral("Die Datei ist leer.");
        QTest::newRow("a row without name")
            << 0 << utf8("Name;Ort\nGalerie Nord;Hamburg\n;Bonn\n") << QStringLiteral("Zeile 3: Die Spalte \"Name\" ist leer.");
        // After the second point stands one digit, so the text fits neither thousands groups nor a
        // decimal point. It is refused and quoted in the message instead of being guessed at.
        QTest::newRow("a price not read")
            << 1 << utf8("Bezeichnung;Preis\nBeratung;80\nReise;12.345.6\n")
            << QStringLiteral("Zeile 3: In der Spalte \"Preis\" steht \"12.345.6\"");
        QTest::newRow("a rate beyond 100")
            << 1 << utf8("Bezeichnung;Steuersatz\nBeratung;190\n") << QStringLiteral("Zeile 2: In der Spalte \"Steuersatz\" steht \"190\"");
        // The heading in the file is "Konto", but the message uses the column's own name
        // "Erlöskonto", whichever spelling was read.
        QTest::newRow("an account of letters")
            << 1 << utf8("Bezeichnung;Konto\nBeratung;Erlöse\n") << QStringLiteral("Zeile 2: In der Spalte \"Erlöskonto\" steht");
        QTest::newRow("a quote left open")
            << 0 << utf8("Name;Ort\nGalerie Nord;Hamburg\n\"Kunde;Bonn\n") << QStringLiteral("Zeile 3: Ein Feld in Anführungszeichen");
        // 0x81 cannot start a character in UTF-8 and has no character assigned in Windows-1252, so
        // neither encoding can read the file.
        QTest::newRow("a byte that is no character")
            << 0 << QByteArray("Name;Ort\nGalerie \x81;Hamburg\n") << QStringLiteral("Windows-1252");
    }

    void aBadRowStoresNothing()
    {
        QFETCH(int, art);
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        CaseFixture fixture;
        const Stammdaten kind = Stammdaten(art);
        // Seeds the table with one entry whose name is not in the bad files. If a good row slipped
        // through, the count would be 2; if the old table were cleared, 0.
        const QByteArray before = kind == Stammdaten::Kunden ? utf8("Name;Ort\nAtelier Süd;München\n")
                                                             : utf8("Bezeichnung;Preis\nEntwurf;150\n");
        QVERIFY(Rechnungsbuch::importiereCsv(fixture.steuer, kind, before).ok());
        const Rechnungsbuch::StammImport r = Rechnungsbuch::importiereCsv(fixture.steuer, kind, file);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(error), qPrintable(r.error));
        // The result must not claim rows that were dropped again: with an error set, the number
        // read is zero.
        QCOMPARE(r.gelesen(), 0);
        QCOMPARE(fixture.count(kind), 1);
        // The count alone would miss an entry that was overwritten, so one stored value is checked
        // too: the town, or the price, where 150 euros are 15000 cents.
        if (kind == Stammdaten::Kunden)
            QCOMPARE(Rechnungsbuch::kundenTabelle(fixture.steuer).first().ort, QStringLiteral("München"));
        else
            QCOMPARE(Rechnungsbuch::artikelTabelle(fixture.steuer).first().preisCent, qint64(15000));
    }

    // The same file again changes nothing; a changed one changes the entries
    // it names (by number, else by name) in their place; a row twice in one
    // file is one entry; an empty cell keeps what the entry holds.
    void readingAgainChangesTheKnownEntries()
    {
        CaseFixture fixture;
        // The second row has no number, so a later file can find this entry by its name only.
        const QByteArray first = utf8("Nr;Name;Ort;Telefon\n"
                                      "1;Galerie Nord;Hamburg;040 1234\n"
                                      ";Atelier Süd;München;\n"
                                      "3;Bäckerei Korn;Dresden;\n");
        Rechnungsbuch::StammImport r = Rechnungsbuch::importiereCsv(fixture.steuer, Stammdaten::Kunden, first);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.neu, 3);
        // Three rows, three known entries, no difference. Empty phone cells do not count as a
        // change, and the nameless number of the second row does not make it a new customer.
        r = Rechnungsbuch::importiereCsv(fixture.steuer, Stammdaten::Kunden, first);
        QCOMPARE(r.neu, 0);
        QCOMPARE(r.geaendert, 0);
        QCOMPARE(r.unveraendert, 3);

        const QByteArray second = utf8("Nr;Name;Ort;Telefon\n"
                                       "1;Galerie Nord GmbH;Hamburg;\n"        // renamed, known by its number; phone kept
                                       "2; atelier  süd ;Augsburg;\n"          // known by its name, takes the number
                                       "4;Weinhaus Berg;Trier;\n"              // new
                                       "4;Weinhaus Berg;Trier;0651 99\n"       // the same entry again, changed
                                       "3;Bäckerei Korn;Dresden;\n");          // unchanged
        // Five rows give four counted entries: 4 is new, 1 and 2 are changed, 3 is unchanged. The
        // repeated row for 4 alters an entry this same file created, so it stays one new entry and
        // is not added to the changed ones.
        r = Rechnungsbuch::importiereCsv(fixture.steuer, Stammdaten::Kunden, second);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.neu, 1);
        QCOMPARE(r.geaendert, 2);
        QCOMPARE(r.unveraendert, 1);
        const QList<Rechnungsbuch::KundenEintrag> table = Rechnungsbuch::kundenTabelle(fixture.steuer);
        QCOMPARE(table.size(), 4);
        // Found by number, so the differing name is taken as a renaming. The phone cell in the
        // file was empty, and the stored number stays.
        QCOMPARE(table.at(0).name, QStringLiteral("Galerie Nord GmbH"));
        QCOMPARE(table.at(0).telefon, QStringLiteral("040 1234"));
        // Found by name, with upper and lower case and extra blanks ignored. The stored spelling
        // is kept, while the number and the town are taken from the row.
        QCOMPARE(table.at(1).name, QStringLiteral("Atelier Süd"));
        QCOMPARE(table.at(1).nummer, QStringLiteral("2"));
        QCOMPARE(table.at(1).ort, QStringLiteral("Augsburg"));
        // The new customer follows the three known ones, which keep their positions. The phone
        // number comes from the second of its two rows.
        QCOMPARE(table.at(3).name, QStringLiteral("Weinhaus Berg"));
        QCOMPARE(table.at(3).telefon, QStringLiteral("0651 99"));
    }

    // The serial letters and the contacts carry the table's customers with
    // their addresses; an invoice's customer of the same name is the same.
    void exportsCarryTheTablesAddresses()
    {
        CaseFixture fixture;
        QVERIFY(Rechnungsbuch::importiereCsv(fixture.steuer, Stammdaten::Kunden,
                                             utf8("Kundennummer;Name;Zusatz;Straße;PLZ;Ort;E-Mail;Telefon\n"
                                                  "10001;Galerie Nord;z. Hd. Frau Berg;Hafenstraße 3;20457;Hamburg;"
                                                  "info@galerie-nord.de;040 1234\n"))
                    .ok());
        // The invoices are written straight into the case, without an import. The leading blank
        // and the small letters in the name are deliberate: the customer must still be matched
        // with "Galerie Nord".
        DatenBase* invoice = fixture.steuer->GetDB(QStringLiteral("Kont_[M]\\Rebu0001_{1}"), true);
        invoice->getVar(QStringLiteral("re_Kunde"), QString(), true)->setValue(DatenTyp(QStringLiteral(" galerie nord")));
        invoice->getVar(QStringLiteral("re_Betrag"), QString(), true)->setValue(DatenTyp(EuroType::fromCents(59500)));
        // A customer known from an invoice alone, to see how the exports deal with one that has no
        // address.
        DatenBase* other = fixture.steuer->GetDB(QStringLiteral("Kont_[M]\\Rebu0001_{2}"), true);
        other->getVar(QStringLiteral("re_Kunde"), QString(), true)->setValue(DatenTyp(QStringLiteral("Laufkunde")));
        other->getVar(QStringLiteral("re_Betrag"), QString(), true)->setValue(DatenTyp(EuroType::fromCents(1000)));

        const QList<Rechnungsbuch::Kunde> kunden = Rechnungsbuch::kunden(fixture.steuer);
        // One table entry and two invoices make two customers, not three, because the first
        // invoice is joined to the table entry. Its 59500 cents become that customer's total.
        QCOMPARE(kunden.size(), 2);
        QCOMPARE(kunden.first().rechnungen, 1);
        QCOMPARE(kunden.first().summeCent, qint64(59500));
        // mid(3) drops the three bytes of the UTF-8 byte order mark. Row 0 after the split is the
        // heading, so the customers begin at 1.
        const QString csv = QString::fromUtf8(Rechnungsbuch::kundenCsv(kunden).mid(3));
        QCOMPARE(csv.split(QStringLiteral("\r\n")).at(1),
                 QStringLiteral("Galerie Nord;1;595,00;;10001;z. Hd. Frau Berg;Hafenstraße 3;20457;Hamburg;;"
                                "info@galerie-nord.de;040 1234"));
        // Without an address the cells stay empty, but their separators are still written, which
        // keeps the columns in line with the heading.
        QCOMPARE(csv.split(QStringLiteral("\r\n")).at(2), QStringLiteral("Laufkunde;1;10,00;;;;;;;;;"));
        const QString cards = QString::fromUtf8(Rechnungsbuch::kundenVCard(kunden));
        // In a vCard the parts of ADR have fixed places: post box, extended address, street, town,
        // region, postcode, country. The addition to the name goes into the second, and the empty
        // places must stay or the others would shift.
        QVERIFY2(cards.contains(QStringLiteral("ADR;TYPE=WORK:;z. Hd. Frau Berg;Hafenstraße 3;Hamburg;;20457;\r\n")),
                 qPrintable(cards));
        QVERIFY2(cards.contains(QStringLiteral("EMAIL;TYPE=INTERNET:info@galerie-nord.de\r\n")), qPrintable(cards));
        QVERIFY2(cards.contains(QStringLiteral("TEL;TYPE=WORK,VOICE:040 1234\r\n")), qPrintable(cards));
        // Two cards but one address: "Laufkunde" gets no ADR line at all, not one made of empty
        // parts.
        QCOMPARE(cards.count(QStringLiteral("ADR;")), 1);
    }
};

// Tests the import as the user meets it, with file dialog and messages, where the class above
// hands bytes directly to the reader. A script plays the user, and the table must be empty at the
// end of every row.
class TestRechnungsbuchStammImport : public QObject
{
    Q_OBJECT
private slots:
    // What the user is told: without a case, outside the cash-basis
    // accounting, for a file that cannot be read (its line named, nothing
    // stored), and for a file whose table is empty.
    void theUserIsToldWhatHappened_data()
    {
        QTest::addColumn<bool>("withCase");
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // The mode is the one the import accepts, so the missing case is the only reason left for
        // the refusal.
        QTest::newRow("no case") << false << 0x200u << QByteArray() << QStringLiteral("Kunden importieren")
                                 << QStringLiteral("Öffnen Sie zuerst die Einnahmenüberschussrechnung");
        // The reverse of the row above: a case is there, but the mode is another one, and the user
        // is told where the import belongs.
        QTest::newRow("income tax") << true << 0x1u << QByteArray() << QStringLiteral("Kunden importieren")
                                    << QStringLiteral("in das Rechnungsbuch einer Einnahmenüberschussrechnung");
        QTest::newRow("a bad row") << true << 0x200u << QByteArray("Name;Ort\nGalerie Nord;Hamburg\n;Bonn\n")
                                   << QStringLiteral("Kunden importieren")
                                   << QStringLiteral("Zeile 3: Die Spalte");
        // The file is well formed but has nothing below its heading. Zero customers get a message
        // of their own instead of a success with a count of 0.
        QTest::newRow("a heading alone") << true << 0x200u << QByteArray("Name;Ort\n") << QStringLiteral("Kunden importieren")
                                         << QStringLiteral("enthält unter ihrer Kopfzeile keine Kunden");
    }
    void theUserIsToldWhatHappened()
    {
        QFETCH(bool, withCase);
        QFETCH(quint32, mode);
        QFETCH(QByteArray, file);
        QFETCH(QString, title);
        QFETCH(QString, text);
        CaseFixture fixture;
        // The mode is set by a static call and is not part of the fixture, so each data row sets
        // its own before the import asks for it.
        KLT::Project::setCurrentModi(mode);
        const QString path = fixture.dir.filePath(QStringLiteral("kunden.csv"));
        // Written for the refused rows too, which keeps the test free of branches; they never open
        // it. close() flushes the bytes before the import reads the path.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();
        KltServices::Interaction::ScriptGuard script;
        namespace Kind = KltServices::Interaction::Kind;
        // The file dialog is expected only where both conditions hold. Otherwise the refusal has
        // to come first, so that nobody picks a file in vain.
        if (withCase && mode == 0x200u)
            script.expect(Kind::FileOpen).title(QStringLiteral("Datei mit Kunden auswählen")).answerValue(path);
        script.expect(Kind::Message).title(title).text(text).answer(QStringLiteral("OK"));
        Rechnungsbuch::csvImport(nullptr, withCase ? fixture.steuer : nullptr, Stammdaten::Kunden);
        QVERIFY(script.verify());
        // Counted in the fixture's own case, which exists even in the row that passes a null case
        // to the import.
        QCOMPARE(fixture.count(Stammdaten::Kunden), 0);
    }
};

// Both classes are registered one by one, while the single moc include below covers the two of
// them.
QUON_TEST(TestRechnungsbuchStamm)
QUON_TEST(TestRechnungsbuchStammImport)
#include "tst_rechnungsbuchstamm.moc"
