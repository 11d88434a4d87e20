// The file name proposed for the first save, and the rules it is built from.
#include <mainapp/casefiles/filenameproposal.h>
#include <tests/support/testmain.h>

#include <QSet>

using FileNameProposal::Input;

// Checks the name FileNameProposal::propose builds for a first save, and the rule by which a
// person record counts as empty. A row carries an Input, the names already taken, the expected
// name and whether the takeover file name was used. The exists callback is left out of the rows:
// propose() installs it just before the call and answers from the taken list, so collisions are
// tested without files on disk. The metatype has to be declared before Input is used as a QTest
// column, because QTest stores row values by metatype.
Q_DECLARE_METATYPE(Input)

namespace {
// The tax year is fixed here, which is why the expected names end in 2019 whatever year their
// source carries.
Input base(quint32 mode, const QString& vorname = QString(), const QString& nachname = QString())
{
    Input in;
    in.mode = mode;
    in.taxYear = 2019;
    in.vorname = vorname;
    in.nachname = nachname;
    return in;
}
Input withSpouse(Input in, const QString& vorname, const QString& nachname)
{
    // Text 4 takes the first name and text 3 the surname; swapping the two would turn the expected
    // names round.
    in.spouse.setText(4, vorname);
    in.spouse.setText(3, nachname);
    return in;
}
} // namespace

class TestFileNameProposal : public QObject
{
    Q_OBJECT
private slots:
    void propose_data()
    {
        QTest::addColumn<Input>("input");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("dueUsed");

        QTest::newRow("taxpayer") << base(0x1, "Max", "Muster") << QStringList() << "Muster, Max - ESt 2019.quon" << false;
        // A shared surname is written once: "Muster, Max" plus "und Erika". With two surnames, as
        // in the next row, both people appear surname first.
        QTest::newRow("couple, one surname") << withSpouse(base(0x1, "Max", "Muster"), "Erika", "Muster")
                                             << QStringList() << "Muster, Max und Erika - ESt 2019.quon" << false;
        QTest::newRow("couple, two surnames") << withSpouse(base(0x10000, "Max", "Muster"), "Erika", "Beispiel")
                                              << QStringList()
                                              << "Muster, Max und Beispiel, Erika - Prognose 2019.quon" << false;
        QTest::newRow("spouse outside the income-tax modes")
            << withSpouse(base(0x80, "Max", "Muster"), "Erika", "Beispiel") << QStringList()
            << "Muster, Max - USt 2019.quonust" << false;
        {
            Input in = base(0x8);
            in.gefFilename = QStringLiteral("Grundstücksgemeinschaft Nord");
            QTest::newRow("declaration without names")
                << in << QStringList() << "Grundstücksgemeinschaft Nord - Feststellung 2019.quongef" << false;
        }
        {
            // The takeover name wins over the person's. Its folder is dropped and its year
            // replaced: "Muster Laden EÜR 2018" becomes "Muster Laden EÜR 2019".
            Input in = base(0x200, "Max", "Muster");
            in.dueFilename = QStringLiteral("/daten/Muster Laden EÜR 2018.quoneur");
            QTest::newRow("income-surplus takeover") << in << QStringList() << "Muster Laden EÜR 2019.quoneur" << true;
        }
        {
            // One Input is changed step by step; a row copies it when streamed, so later
            // assignments leave earlier rows alone.
            Input in = base(0x1, "Max", "Muster");
            in.urspruenglicherModi = 0x1;
            in.urspruenglicherName = QStringLiteral("/daten/Familie Muster.quon");
            QTest::newRow("stored case name") << in << QStringList() << "Familie Muster.quon" << false;
            // A stored name counts when its mode equals the current one. 0x200 against 0x1
            // differs, so the name falls back to the person.
            in.urspruenglicherModi = 0x200;
            QTest::newRow("stored name of another mode") << in << QStringList() << "Muster, Max - ESt 2019.quon" << false;
            in.urspruenglicherModi = 0x1;
            in.urspruenglicherName = QStringLiteral("/daten/Muster, Max - ESt 2019.quon");
            QTest::newRow("stored name equals the default") << in << QStringList() << "Muster, Max - ESt 2019.quon"
                                                            << false;
        }
        {
            Input in = base(0x4000000);
            in.logbookPlate = [] { return QStringLiteral("M-AB 123"); };
            QTest::newRow("logbook plate") << in << QStringList() << "M-AB 123 - Fahrtenbuch 2019.quonfab" << false;
            // Without a plate the name is numbered from 1; Datei1 is taken, so Datei2 results.
            in.logbookPlate = [] { return QString(); };
            QTest::newRow("logbook without vehicle")
                << in << QStringList{"Datei1 - Fahrtenbuch 2019.quonfab"} << "Datei2 - Fahrtenbuch 2019.quonfab"
                << false;
        }
        {
            Input in = base(0x1, "Max", "Muster");
            in.planspiel = true;
            QTest::newRow("what-if numbers even with names")
                << in << QStringList{"Planspiel1 - ESt 2019.quon", "Planspiel2 - ESt 2019.quon"}
                << "Planspiel3 - ESt 2019.quon" << false;
        }
        // Forbidden characters are removed, not replaced: "Mus:ter?" gives "Muster" and
        // "Max/Moritz" gives "MaxMoritz".
        QTest::newRow("characters a file may not hold")
            << base(0x1, "Max/Moritz", "Mus:ter?") << QStringList() << "Muster, MaxMoritz - ESt 2019.quon" << false;
    }
    void propose()
    {
        QFETCH(Input, input);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        QFETCH(bool, dueUsed);
        const QSet<QString> names(taken.begin(), taken.end());
        // The comparison is with bare file names including the extension, so the taken lists must
        // be written in that form. The lambda holds its own copy of the set.
        input.exists = [names](const QString& name) { return names.contains(name); };
        const FileNameProposal::Result result = FileNameProposal::propose(input);
        QCOMPARE(result.fileName, expected);
        QCOMPARE(result.dueFilenameUsed, dueUsed);
    }

    void personInfoIsEmpty_data()
    {
        QTest::addColumn<int>("text");
        QTest::addColumn<bool>("empty");
        // Number 0 stands for no text at all; the test then skips setText.
        QTest::newRow("nothing") << 0 << true;
        for (int n : {1, 3, 4, 20, 23, 26, 31, 33})
            QTest::addRow("text %d counts", n) << n << false;
        for (int n : {21, 22, 27, 30, 34, 35})
            QTest::addRow("text %d does not count", n) << n << true;
    }
    void personInfoIsEmpty()
    {
        QFETCH(int, text);
        QFETCH(bool, empty);
        VarkelPersonInfo::PersonInfo info;
        if (text)
            info.setText(text, QStringLiteral("x"));
        QCOMPARE(info.isEmpty(), empty);
    }
};

QUON_TEST(TestFileNameProposal)
#include "tst_filenameproposal.moc"
