// The grammar of the cloud command strings: parts, program mode, command
// name and arguments, quotes kept.
#include <mainapp/commands/nimbracommand.h>
#include <tests/support/testmain.h>

#include <QtTest>

// Feeds command strings to NimbraCommand::parse and plain texts to NimbraCommand::split and
// compares the results with table rows. The data slots fill the columns, and the test slots fetch
// them by name, once for each row. In parse() the part count and the open-quote flag are compared
// first; mode, name and arguments follow only for three or four parts.
class TestNimbraCommand : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("parts");
        QTest::addColumn<uint>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("unclosed");
        QTest::newRow("four parts with mode") << "Backstage.Nimbra.Modi(4).OpenFile" << 4 << 4u << "openfile" << QStringList() << false;
        QTest::newRow("capitals") << "BACKSTAGE.NIMBRA.MODI(4).OPENFILE" << 4 << 4u << "openfile" << QStringList() << false;
        // A mode that is no number gives 0; the parts and the command name stay as they are.
        QTest::newRow("no mode number") << "Backstage.Nimbra.Modi(x).OpenFile" << 4 << 0u << "openfile" << QStringList() << false;
        // The argument is lowered like the name: 1A2b comes back as 1a2b.
        QTest::newRow("one argument") << "Backstage.Nimbra.Modi(4).openlastproject(1A2b)" << 4 << 4u << "openlastproject"
                                      << QStringList{"1a2b"} << false;
        QTest::newRow("empty parentheses stay in the name") << "a.b.c.openfile()" << 4 << 0u << "openfile()" << QStringList() << false;
        // Without the quotes the same text would have five parts.
        QTest::newRow("quoted full stop") << "a.b.'c.d'.openfile" << 4 << 0u << "openfile" << QStringList() << false;
        // The quoted comma does not separate, so there are two arguments, not three.
        QTest::newRow("quoted comma in arguments") << "a.b.x(\"1,2\",3)" << 3 << 0u << "x" << QStringList{"\"1,2\"", "3"} << false;
        QTest::newRow("two parts") << "a.b" << 2 << 0u << "" << QStringList() << false;
        QTest::newRow("five parts") << "a.b.c.d.e" << 5 << 0u << "" << QStringList() << false;
        QTest::newRow("three parts") << "a.b.uploadnewfile" << 3 << 0u << "uploadnewfile" << QStringList() << false;
        // The open quote stays at the front of the name.
        QTest::newRow("unclosed quote") << "a.b.'abmelden" << 3 << 0u << "'abmelden" << QStringList() << true;
    }
    void parse()
    {
        QFETCH(QString, command);
        QFETCH(int, parts);
        QFETCH(uint, mode);
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        QFETCH(bool, unclosed);
        const NimbraCommand parsed = NimbraCommand::parse(command);
        QCOMPARE(parsed.partCount, parts);
        QCOMPARE(parsed.unclosedQuote, unclosed);
        // For two or five parts the remaining columns are only placeholders.
        if (parts != 3 && parts != 4)
            return;
        QCOMPARE(parsed.mode, quint32(mode));
        QCOMPARE(parsed.name, name);
        QCOMPARE(parsed.arguments, arguments);
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("empty") << "" << QStringList();
        // A separator at the end adds no empty part, while one at the start does.
        QTest::newRow("trailing separator") << "a.b." << QStringList{"a", "b"};
        QTest::newRow("leading separator") << ".a" << QStringList{"", "a"};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        QCOMPARE(NimbraCommand::split(text, QLatin1Char('.')), parts);
    }
};

QUON_TEST(TestNimbraCommand)
#include "tst_nimbracommand.moc"
