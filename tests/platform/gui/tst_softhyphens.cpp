// Where long German compounds may break: at the joints a German dictionary
// hyphenates them at ("|" stands for the soft hyphen), never inside a part,
// and short words, names without a known joint and the rest of the text as
// they are.
#include <platform/gui/softhyphens.h>
#include <tests/support/testmain.h>

#include <QFontMetrics>

// kxSoftHyphens() sets hyphens at the joints of compounds whatever the width. kxSyllableHyphens()
// also takes the width of the line and adds the syllables only where a word does not fit.
class TestSoftHyphens : public QObject
{
    Q_OBJECT
private slots:
    void jointsOfCompounds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hyphened");
        QTest::newRow("three parts") << "Lohnsteuerbescheinigung" << "Lohn|steuer|bescheinigung";
        // The linking s belongs to the part before it, so the hyphen comes after the s:
        // Werbungs|kosten. The four rows below check the same for other endings.
        QTest::newRow("linking s after -ungs") << "Werbungskosten" << "Werbungs|kosten";
        QTest::newRow("linking s after -ions") << "Identifikationsnummer" << "Identifikations|nummer";
        QTest::newRow("linking s after -täts") << "Solidaritätszuschlag" << "Solidaritäts|zuschlag";
        QTest::newRow("linking s after -schafts") << "Kindschaftsverhältnis" << "Kindschafts|verhältnis";
        QTest::newRow("linking s after -halts") << "Haushaltsnahe Aufwendungen" << "Haushalts|nahe Aufwendungen";
        QTest::newRow("capital second part") << "Arbeitnehmeranteil Rentenversicherung"
                                             << "Arbeit|nehmer|anteil Renten|versicherung";
        QTest::newRow("words in a sentence") << "Steuerpflichtige Person, Bankverbindung."
                                             << "Steuer|pflichtige Person, Bank|verbindung.";
        QTest::newRow("short word") << "Vorname" << "Vorname";
        // Ten letters are enough for a break at the joint, while the seven of "Vorname" above stay
        // whole.
        QTest::newRow("short compound") << "Kindergeld" << "Kinder|geld";
        QTest::newRow("no known joint") << "Mönchengladbach" << "Mönchengladbach";
        QTest::newRow("part at the start") << "Steuernummer" << "Steuer|nummer";
        QTest::newRow("second part at the end") << "Gewerbesteuer" << "Gewerbe|steuer";
        QTest::newRow("digits and signs") << "133/5678/9012 (§ 1a EStG)" << "133/5678/9012 (§ 1a EStG)";
        QTest::newRow("empty") << "" << "";
    }
    void jointsOfCompounds()
    {
        QFETCH(QString, text);
        QFETCH(QString, hyphened);
        // The rows write "|" because the soft hyphen U+00AD is normally invisible; it is exchanged
        // here. A row whose own text held a "|" would not work.
        QCOMPARE(kxSoftHyphens(text), QString(hyphened).replace(QLatin1Char('|'), QChar(0x00AD)));
    }

    // A word wider than its line breaks at its syllables as a German
    // dictionary divides them; one that fits keeps only its joints.
    void syllablesOfAWordWiderThanTheLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<QString>("hyphened");
        // A single consonant moves to the next syllable, and sch moves as one: Rhei|ni|sche. GmbH
        // stays whole.
        QTest::newRow("a name of the user's") << "Rheinische Maschinenbau GmbH" << true << "Rhei|ni|sche Ma|schi|nen|bau GmbH";
        // ck and ch move to the next syllable undivided, whereas the tt of the next row is split
        // between the two.
        QTest::newRow("ck and ch stay together") << "Zucker Kuchen" << true << "Zu|cker Ku|chen";
        QTest::newRow("double consonant") << "Mitte" << true << "Mit|te";
        QTest::newRow("after the joints") << "Voranmeldungen" << true << "Vor|an|mel|dun|gen";
        QTest::newRow("no vowel between") << "GmbH" << true << "GmbH";
        // The same text as in the first row; only the width differs, and no syllable break is set.
        QTest::newRow("fits its line") << "Rheinische Maschinenbau GmbH" << false << "Rheinische Maschinenbau GmbH";
        QTest::newRow("fits, joints kept") << "Lohnsteuerbescheinigung" << false << "Lohn|steuer|bescheinigung";
    }
    void syllablesOfAWordWiderThanTheLine()
    {
        QFETCH(QString, text);
        QFETCH(bool, narrow);
        QFETCH(QString, hyphened);
        // Fonts need a running QGuiApplication, so this cannot move into static data.
        const QFontMetrics metrics(QGuiApplication::font());
        // At 1 pixel no word fits and the syllables are used; at 100000 every row fits and only
        // the joints remain. The outcome therefore does not hang on the font of the machine.
        QCOMPARE(kxSyllableHyphens(text, metrics, narrow ? 1 : 100000),
                 QString(hyphened).replace(QLatin1Char('|'), QChar(0x00AD)));
    }
};

QUON_TEST(TestSoftHyphens)
#include "tst_softhyphens.moc"
