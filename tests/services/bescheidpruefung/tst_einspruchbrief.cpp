// The objection letter: placeholders, composition, sample-letter text
// modules, placeholders left for the user, the PDF name and the objection
// data for ELSTER and the sending service.
#include "bescheidfall.h"

#include <platform/core/datehelper.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <services/bescheidpruefung/objectionletter/kltbescheideinspruchdialog.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <tests/support/testmain.h>

using KLT::BescheidpruefungWizardData;

namespace {
// Turns the standard case of Erika Musterfrau into a couple by adding Max. The surname passed in
// decides which sender form a test gets: "Musterfrau" gives one shared surname, another name gives
// two.
Steuer* paar(const QString& nameEhegatte)
{
    Steuer* fall = BescheidFall::neu();
    // Tests of the joint wording need this value and the second person: for a plain case without
    // them, owner 3 still gets the singular letter.
    BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand"), 1);
    BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Vorname"), QStringLiteral("Max"));
    BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Name"), nameEhegatte);
    BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_IdentifikationsnummerString"), QStringLiteral("12345678901"));
    BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_IdentifikationsnummerString"), QStringLiteral("10987654321"));
    return fall;
}

// Marks a check record for the objection with the text and letter place.
void markiere(Bds003_* table, const QString& name, const QString& text, int position)
{
    // The record has to exist already, so callers run readBescheiddaten() first. A failing QVERIFY
    // leaves only this helper, not the calling test, which then goes on with an unmarked record.
    TBescheidWerte* w = table->getWerte(name);
    QVERIFY(w);
    w->setEinspruch(TBescheidWerte::EinspruchJa);
    w->setEinspruchText(text);
    w->setEinspruchPosition(position);
}
} // namespace

// The tests build a case, let BescheidpruefungWizardData work on it and compare the text or data
// it returns. Where objections matter, the order is reading the values, marking records,
// collecting the objections and only then asking for the result.
class TestEinspruchBrief : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ZeigeSteuer::install();
        // Links Kirchensteuer to sample letter 3001. The composition test finds that letter among
        // the templates of a point, and the sample letter test asks for it by this number.
        BescheidFall::texte({QStringLiteral("INSERT INTO Bescheidpruefungstexte VALUES ('Kirchensteuer', '', 'k', 'k', '3001')")});
    }
    void cleanup()
    {
        // One test pins today's date. Resetting it here, and not at the end of that test, also
        // covers a row that stops at a failed check.
        DateHelper::resetClock();
        DeleteSteuerPtr(true, 0);
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("ehegatte");
        QTest::addColumn<int>("besitzer");
        QTest::addColumn<QString>("vorlage");
        QTest::addColumn<QString>("ergebnis");
        // The two placeholders differ only in case and mean different dates: {Datum} is the pinned
        // day, {DATUM} the date of the assessment. Matching must therefore be case-sensitive.
        QTest::newRow("today and the assessment date")
            << "Musterfrau" << 1 << "{Datum} / {DATUM}" << "05.10.2019 / 02.09.2019";
        // For owner 3 with a shared surname the first names are joined and the surname appears
        // once.
        QTest::newRow("one surname") << "Musterfrau" << 3 << "{ABSENDER_VORNAME} {ABSENDER_NAME}"
                                     << "Erika und Max Musterfrau";
        QTest::newRow("two surnames") << "Beispiel" << 3 << "{ABSENDER_NAME}" << "* Max Beispiel";
        // After the paragraph word, what follows decides the result. In "a\parb" a letter follows
        // and a line break replaces the word; in "a\par b" a blank follows, only that blank stays
        // and no break is made. The line word in the row after that gives a break and swallows its
        // blank.
        QTest::newRow("paragraph before a letter") << "Musterfrau" << 1 << "a\\parb" << "a\nb";
        QTest::newRow("paragraph before a blank") << "Musterfrau" << 1 << "a\\par b" << "a b";
        QTest::newRow("line with a blank") << "Musterfrau" << 1 << "a\\line b" << "a\nb";
        QTest::newRow("euro sign") << "Musterfrau" << 1 << "100 &euro;" << "100 €";
        QTest::newRow("joint wording") << "Musterfrau" << 3 << "{ZUSAMMENEINZELN}" << "legen wir";
        // A placeholder without a known name stays in the text as it is, braces included, instead
        // of becoming empty.
        QTest::newRow("unknown stays") << "Musterfrau" << 1 << "{GIBTESNICHT}" << "{GIBTESNICHT}";
    }
    void placeholders()
    {
        QFETCH(QString, ehegatte);
        QFETCH(int, besitzer);
        QFETCH(QString, vorlage);
        QFETCH(QString, ergebnis);
        // Pinned before any text is replaced, since {Datum} takes the current day.
        DateHelper::setToday(QDate(2019, 10, 5));
        Steuer* fall = paar(ehegatte);
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid({}));
        // The case is not handed over, here or in the calls below; the object works on the case
        // prepared above.
        BescheidpruefungWizardData data{QString()};
        data.setBesitzer(besitzer);
        data.loadElsterBescheid();
        QCOMPARE(data.replaceBriefPlatzhalter(vorlage, false), ergebnis);
    }

    void valuesAreNotExpandedAgain()
    {
        Steuer* fall = BescheidFall::neu();
        // The surname itself looks like a translation call and a placeholder, so any second pass
        // over replaced text would show.
        BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Name"), QStringLiteral("$TR(X) {ABSENDER_ORT}"));
        BescheidpruefungWizardData data{QString()};
        // The placeholder inside the surname stays literal while the one in the template becomes
        // Berlin. Replacing one placeholder after another over the whole text would give "$TR(X)
        // Berlin|Berlin".
        QCOMPARE(data.replaceBriefPlatzhalter(QStringLiteral("{ABSENDER_NAME}|{ABSENDER_ORT}"), false),
                 QStringLiteral("$TR(X) {ABSENDER_ORT}|Berlin"));
        QCOMPARE(data.replaceBriefPlatzhalter(QStringLiteral("{ABSENDER_NAME}"), false),
                 QStringLiteral("$TR(X) {ABSENDER_ORT}"));
    }

    void missingIdentificationNumber()
    {
        Steuer* fall = paar(QStringLiteral("Musterfrau"));
        // Only the taxpayer's number is emptied; the spouse keeps 10987654321. For owner 3 both
        // placeholders must then come out empty, so a single number is not printed. The square
        // brackets in the template make the empty result visible.
        BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_IdentifikationsnummerString"), QString());
        BescheidpruefungWizardData data{QString()};
        data.setBesitzer(3);
        QCOMPARE(data.replaceBriefPlatzhalter(QStringLiteral("[{STEUERIDENTIFIKATIONSNUMMER}{STEUERIDENTIFIKATIONSNUMMEROHNETEXT}]"),
                                              false),
                 QStringLiteral("[]"));
    }

    void composition()
    {
        Steuer* fall = BescheidFall::neu();
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid({{QStringLiteral("Kirchensteuer"), QStringLiteral("100")}}));
        BescheidpruefungWizardData data{QString()};
        data.loadElsterBescheid();
        data.readBescheiddaten();
        // Two separators make three parts, and the middle one holds only blanks. It must be
        // dropped, leaving two points.
        markiere(data.getBds003(), QStringLiteral("Kirchensteuer"),
                 QStringLiteral("<p>erstens</p><EINSPRUCHSEPERATOR>   <EINSPRUCHSEPERATOR><p>drittens</p>"), 0);
        // Collecting comes after marking, because the letter is composed from the collected
        // objections.
        data.collectEinsprueche();
        // A non-null marker that is never dereferenced. It proves that the function writes null
        // itself when no new point is asked for, which a variable starting as null could not show.
        TBescheidWerte* werte = reinterpret_cast<TBescheidWerte*>(1);
        const QVector<EinspruchTextblock> blocks = data.getEinspruchTextblocks(QString(), QString(), &werte);
        QVERIFY(!werte);
        // Letterhead, introduction, the two remaining points and the closing.
        QCOMPARE(blocks.size(), 5);
        // Only the taxpayer has a name: one sender, no choice.
        QCOMPARE(blocks.at(0).type, int(EinspruchTextblock::Fest));
        QVERIFY(blocks.at(0).text.contains(QStringLiteral("Erika Musterfrau")));
        QCOMPARE(blocks.at(1).key, QStringLiteral("Begin"));
        QCOMPARE(blocks.at(1).type, int(EinspruchTextblock::Standard));
        QCOMPARE(blocks.at(1).editorTitle, QStringLiteral("Betreff und Anrede"));
        // No suspension: no suspension block, the introduction ends with two breaks.
        QVERIFY(blocks.at(1).text.endsWith(QStringLiteral("<br><br>")));
        QVERIFY(blocks.at(1).text.contains(QStringLiteral("vom 02.09.2019 lege ich Einspruch ein.")));
        QCOMPARE(blocks.at(2).type, int(EinspruchTextblock::Grund));
        QCOMPARE(blocks.at(2).text, QStringLiteral("<p>erstens</p>"));
        QCOMPARE(blocks.at(3).text, QStringLiteral("<p>drittens</p>"));
        // Both points belong to the same value, so the second carries the title of that value too.
        QCOMPARE(blocks.at(3).title, QStringLiteral("Kirchensteuer"));
        QVERIFY(!blocks.at(3).templates.isEmpty());
        // The description of sample letter 3001, reached through the text row inserted in
        // initTestCase().
        QCOMPARE(blocks.at(3).templates.first().first, QStringLiteral("Werbungskosten nicht anerkannt"));
        QCOMPARE(blocks.at(4).key, QStringLiteral("End"));
        QCOMPARE(blocks.at(4).editorTitle, QStringLiteral("Grußformel"));
        QCOMPARE(blocks.at(4).templates.size(), 3);
        // The defaults are stored the first time they are composed.
        QCOMPARE(data.getBds003()->getEinleitung(), blocks.at(1).text);
    }

    // Several points for one value, written back from the letter editor or
    // the objection dialog, are all kept: none replaces another.
    void everyPointOfAValueIsWrittenBack()
    {
        Steuer* fall = BescheidFall::neu();
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid({{QStringLiteral("Kirchensteuer"), QStringLiteral("100")}}));
        BescheidpruefungWizardData data{QString()};
        data.loadElsterBescheid();
        data.readBescheiddaten();
        markiere(data.getBds003(), QStringLiteral("Kirchensteuer"),
                 QStringLiteral("<p>erstens</p><EINSPRUCHSEPERATOR><p>zweitens</p>"), 0);
        data.collectEinsprueche();
        TBescheidWerte* werte = reinterpret_cast<TBescheidWerte*>(1);
        QVector<EinspruchTextblock> blocks = data.getEinspruchTextblocks(QString(), QString(), &werte);
        QCOMPARE(blocks.at(2).text, QStringLiteral("<p>erstens</p>"));
        QCOMPARE(blocks.at(3).text, QStringLiteral("<p>zweitens</p>"));
        blocks[3].text = QStringLiteral("<p>zweitens, ergänzt</p>");
        // A copy of the block keeps its key and type, so the new point belongs to the same value
        // as the one it was copied from. Inserted at 4, it stands after the second point and
        // before the closing.
        EinspruchTextblock third = blocks.at(3);
        third.text = QStringLiteral("<p>drittens</p>");
        blocks.insert(4, third);
        // Blocks with the same key are joined in letter order with the separator between them, so
        // three blocks become one text with two separators.
        kltBescheidEinspruchDialog::writeToCase(&data, blocks);
        // The pointer is read again after the second write, so writeToCase() has to change this
        // record in place and must not replace it.
        const TBescheidWerte* w = data.getBds003()->getWerte(QStringLiteral("Kirchensteuer"));
        QCOMPARE(w->einspruchText(), QStringLiteral("<p>erstens</p><EINSPRUCHSEPERATOR><p>zweitens, ergänzt</p>"
                                                    "<EINSPRUCHSEPERATOR><p>drittens</p>"));
        QCOMPARE(w->einspruch(), int(TBescheidWerte::EinspruchJa));
        // Kirchensteuer is the only value objected to, so it takes the first place however many
        // points it has.
        QCOMPARE(w->einspruchPosition(), 0);
        // Every point emptied: the value is no longer objected to.
        for (EinspruchTextblock& b : blocks)
            if (b.type == EinspruchTextblock::Grund)
                b.text = QStringLiteral("<p> </p>");
        // The emptied points still contain markup and a blank. Emptiness is judged by the visible
        // text, so such a point counts as none, and both the mark and the stored text go.
        kltBescheidEinspruchDialog::writeToCase(&data, blocks);
        QCOMPARE(w->einspruch(), int(TBescheidWerte::EinspruchNein));
        QVERIFY(w->einspruchText().isEmpty());
    }

    void suspensionAndNewPoint()
    {
        Steuer* fall = BescheidFall::neu();
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid({}));
        BescheidpruefungWizardData data{QString()};
        data.setAdV(true);
        data.readBescheiddaten();
        // Starts as null, the reverse of the composition test: here a new point is asked for and
        // the function must hand back the record it belongs to.
        TBescheidWerte* werte = nullptr;
        const QVector<EinspruchTextblock> blocks =
            data.getEinspruchTextblocks(QStringLiteral("Kirchensteuer"), QStringLiteral("Kirche"), &werte);
        QVERIFY(werte);
        // Letterhead, introduction, suspension request, new point and closing. Without the
        // suspension there would be four.
        QCOMPARE(blocks.size(), 5);
        QVERIFY(blocks.at(2).text.startsWith(QStringLiteral("Gleichzeitig beantrage ich")));
        // The new point has its own type because it has no text yet. Its title is the second
        // argument, not the key.
        QCOMPARE(blocks.at(3).type, int(EinspruchTextblock::NeuerGrund));
        QCOMPARE(blocks.at(3).title, QStringLiteral("Kirche"));
        // The suspension paragraph now follows, so the introduction must not bring the two closing
        // breaks it has when a point comes next.
        QVERIFY(!blocks.at(1).text.endsWith(QStringLiteral("<br><br>")));
    }

    void sampleLetterVersion_data()
    {
        QTest::addColumn<int>("besitzer");
        QTest::addColumn<bool>("verheiratet");
        QTest::addColumn<QString>("wort");
        // The plural needs both conditions, owner 3 and a couple. Each of the other rows lacks one
        // of them and gets the singular.
        QTest::newRow("couple jointly") << 3 << true << "fügen wir";
        QTest::newRow("both, not joint") << 3 << false << "füge ich";
        QTest::newRow("taxpayer") << 1 << true << "füge ich";
        QTest::newRow("spouse") << 2 << true << "füge ich";
    }
    void sampleLetterVersion()
    {
        QFETCH(int, besitzer);
        QFETCH(bool, verheiratet);
        QFETCH(QString, wort);
        Steuer* fall = verheiratet ? paar(QStringLiteral("Musterfrau")) : BescheidFall::neu();
        // These tests do not run readBescheiddaten(), so the table of the chosen owner is created
        // here.
        fall->GetDB(Bds003_::pfad(besitzer), true);
        BescheidpruefungWizardData data{QString()};
        data.setBesitzer(besitzer);
        QString beschreibung;
        // The description comes back through the second argument, the letter text as the result.
        const QString brief = data.getMusterbrief(QStringLiteral("3001"), beschreibung);
        QCOMPARE(beschreibung, QStringLiteral("Werbungskosten nicht anerkannt"));
        QVERIFY2(brief.contains(wort), qPrintable(brief));
    }

    void placeholdersLeft_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("entries");
        // Width 0 means no limit and no markup: the placeholders come back whole and without font
        // tags.
        QTest::newRow("no width") << 0 << QStringList{"[Betrag]", "[Art der Aufwendungen]"};
        // The width counts the characters kept, not the dots. For 6, "[Betrag]" keeps three at
        // each end, "[Be" and "ag]".
        QTest::newRow("longer than the width")
            << 6 << QStringList{"<font color=\"#1f4e79\">[Be...ag]</font>", "<font color=\"#1f4e79\">[Ar...en]</font>"};
        QTest::newRow("equal to the width")
            << 8 << QStringList{"<font color=\"#1f4e79\">[Betrag]</font>", "<font color=\"#1f4e79\">[Art...gen]</font>"};
        // "[Betrag]" has 8 characters, so 4 of the 12 are left for the text around it: 2 before,
        // "s ", and 2 after, " u", both in grey. The second placeholder has 22 characters and is
        // cut to 6 at each end.
        QTest::newRow("shorter than the width")
            << 12 << QStringList{"<font color=\"#808080\">...s </font><font color=\"#1f4e79\">[Betrag]</font>"
                                 "<font color=\"#808080\"> u...</font>",
                                 "<font color=\"#1f4e79\">[Art d...ungen]</font>"};
    }
    void placeholdersLeft()
    {
        QFETCH(int, width);
        QFETCH(QStringList, entries);
        Steuer* fall = BescheidFall::neu();
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid({}));
        BescheidpruefungWizardData data{QString()};
        data.readBescheiddaten();
        markiere(data.getBds003(), QStringLiteral("Kirchensteuer"),
                 QStringLiteral("<p>Es fehlen: das [Betrag] und</p>\n<b>[Art der Aufwendungen]</b>"), 0);
        data.collectEinsprueche();
        // One entry for each placeholder, in the order of the text.
        QCOMPARE(data.getPlatzhalterInBegruendung(width), entries);
    }

    void pdfName_data()
    {
        QTest::addColumn<int>("nummer");
        QTest::addColumn<QString>("name");
        QTest::newRow("first") << 0 << "Musterfrau, Erika - Einspruch gegen den Bescheid vom 01-03-2019.pdf";
        // The number is added before the extension from 1 on; 0 leaves the name without one.
        QTest::newRow("second") << 1 << "Musterfrau, Erika - Einspruch gegen den Bescheid vom 01-03-2019-1.pdf";
    }
    void pdfName()
    {
        QFETCH(int, nummer);
        QFETCH(QString, name);
        Steuer* fall = BescheidFall::neu();
        ElsterAPI::SteuerbescheidData d = BescheidFall::bescheid({});
        // Replaces the default date before the assessment goes into the case. The file name writes
        // it as 01-03-2019, with dashes instead of dots.
        d.bescheiddatum = QDate(2019, 3, 1);
        BescheidFall::mitBescheid(fall, d);
        BescheidpruefungWizardData data{QString()};
        data.loadElsterBescheid();
        QCOMPARE(data.getEinspruchPdfDateiname(true, nummer), name);
    }

    void pdfNameFromHostileNames()
    {
        Steuer* fall = BescheidFall::neu();
        // Path separators, leading dots and a control character in a surname must not reach the
        // file name; what remains is "Muster".
        BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Name"), QStringLiteral("../..\\Mus/ter\x01"));
        // A leading null character and a colon, both to be dropped from the first name, which
        // leaves "Erika".
        BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname"), QString(QChar(0)) + QStringLiteral("Eri:ka"));
        BescheidpruefungWizardData data{QString()};
        const QString name = data.getEinspruchPdfDateiname(true, 0);
        QVERIFY2(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.startsWith(QLatin1Char('.'))
                     && !name.contains(QChar(0)) && !name.contains(QChar(1)),
                 qPrintable(name));
        // The forbidden characters are removed, not replaced by others, so the letters around them
        // close up.
        QVERIFY(name.startsWith(QStringLiteral("Muster, Erika")));
    }

    void objectionsInLetterOrder()
    {
        Steuer* fall = BescheidFall::neu();
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid({}));
        BescheidpruefungWizardData data{QString()};
        data.readBescheiddaten();
        Bds003_* t = data.getBds003();
        // The places are 2, -1 and 0. A point with -1 has no place in the letter yet and goes to
        // the end, so the result is C, A, B; plain ascending order would put B first.
        markiere(t, QStringLiteral("Kirchensteuer"), QStringLiteral("<p>A</p>"), 2);
        markiere(t, QStringLiteral("Solidaritaetszuschlag"), QStringLiteral("<p>B</p>"), -1);
        markiere(t, QStringLiteral("SummeDerEinkuenfte"), QStringLiteral("<p>C</p>"), 0);
        // Sets the list directly, in an order that differs from the letter, so the sorting has
        // something to do.
        data.setEinsprueche({{QStringLiteral("Kirchensteuer"), QStringLiteral("A")},
                             {QStringLiteral("Solidaritaetszuschlag"), QStringLiteral("B")},
                             {QStringLiteral("SummeDerEinkuenfte"), QStringLiteral("C")}});
        const auto sortiert = data.getSortierteEinsprueche();
        QCOMPARE(sortiert.size(), 3);
        QCOMPARE(sortiert.at(0).second, QStringLiteral("C"));
        QCOMPARE(sortiert.at(1).second, QStringLiteral("A"));
        QCOMPARE(sortiert.at(2).second, QStringLiteral("B"));
    }

    void objectionData()
    {
        Steuer* fall = BescheidFall::neu();
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid({}));
        BescheidpruefungWizardData data{QString()};
        data.loadElsterBescheid();
        data.readBescheiddaten();
        Bds003_* t = data.getBds003();
        // Two separators in a row enclose an empty part, which gives no reason. Two reasons
        // remain.
        markiere(t, QStringLiteral("Kirchensteuer"),
                 QStringLiteral("<p>Erster <b>Punkt</b></p><EINSPRUCHSEPERATOR><EINSPRUCHSEPERATOR><p>Zweiter</p>"), 0);
        // Marked for objection but without any text, so it adds nothing to the count.
        markiere(t, QStringLiteral("Solidaritaetszuschlag"), QStringLiteral("<p></p>"), 1);
        data.collectEinsprueche();
        // Starts at a value no count can have, so the 2 below must have been written by the call.
        int anzahl = -1;
        const kltElsterEinspruchData elster = data.getElsterEinspruchData(&anzahl);
        QCOMPARE(anzahl, 2);
        QCOMPARE(elster.getGruende().size(), 2);
        QCOMPARE(elster.getGruende().at(0).titel, QStringLiteral("Kirchensteuer"));
        // The reasons are sent as plain text, so the tags are gone and the words stay.
        QCOMPARE(elster.getGruende().at(0).text, QStringLiteral("Erster Punkt"));
        QCOMPARE(elster.getGruende().at(1).text, QStringLiteral("Zweiter"));
        QCOMPARE(elster.getSteuernummer(), QStringLiteral("21/815/08150"));
        QCOMPARE(elster.getBescheiddatum(), QDate(2019, 9, 2));
        // Only an edited introduction gives the general reason.
        t->setEinleitung(QStringLiteral("Eigene Einleitung"));
        anzahl = 0;
        const kltABAEinspruchData aba = data.getABAEinspruchData(&anzahl);
        // The edited introduction adds one general reason, placed first, to the two from before.
        QCOMPARE(anzahl, 3);
        QCOMPARE(aba.reasons().first().first, QStringLiteral("Allgemein"));
        // The count pointer may be null. Both objects are now built from the same state, so every
        // field they share can be compared.
        const kltElsterEinspruchData wieder = data.getElsterEinspruchData(nullptr);
        QCOMPARE(aba.reasons().size(), wieder.getGruende().size());
        for (int i = 0; i < aba.reasons().size(); ++i) {
            QCOMPARE(aba.reasons().at(i).first, wieder.getGruende().at(i).titel);
            QCOMPARE(aba.reasons().at(i).second, wieder.getGruende().at(i).text);
        }
        QCOMPARE(aba.taxNumber(), wieder.getSteuernummer());
        QCOMPARE(aba.assessmentDate(), wieder.getBescheiddatum());
        QCOMPARE(aba.suspension(), wieder.isAussetzung());
        // No owner was set in this test, so this is the default person.
        QCOMPARE(aba.person(), 1);
    }
};

QUON_TEST(TestEinspruchBrief)
#include "tst_einspruchbrief.moc"
