// Where long German compounds may break: at the joints a German dictionary
// hyphenates them at ("|" stands for the soft hyphen), never inside a part,
// and short words, names without a known joint and the rest of the text as
// they are.
#include <tests/support/testmain.h>

#include <platform/gui/softhyphens.h>

class TestSoftHyphens : public QObject
{
    Q_OBJECT
private slots:
    void jointsOfCompounds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hyphened");
        QTest::newRow("three parts") << "Lohnsteuerbescheinigung" << "Lohn|steuer|bescheinigung";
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
        QCOMPARE(kxSoftHyphens(text), QString(hyphened).replace(QLatin1Char('|'), QChar(0x00AD)));
    }
};

QUON_TEST(TestSoftHyphens)
#include "tst_softhyphens.moc"
