// The table of the menu bar, the ribbon and toolbar 1 holds what it held
// when commandtable.txt was written: every field of every entry, in the
// table's order, read back from the program's own table. A rewrite of how
// the rows are written must leave this text as it is; a wanted change of an
// entry is made here too, so that it stands in the history as a change.
#include <mainapp/window/menuroads.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QTextStream>

namespace {

// A text field of the table, with a null pointer kept apart from an empty text.
QString field(const QString& text)
{
    return text.isNull() ? QStringLiteral("<null>") : text;
}

QString dump()
{
    QString text;
    QTextStream out(&text);
    int index = 0;
    for (const MenuRoads::Road& r : MenuRoads::entries()) {
        out << index++ << '\t' << r.id << '\t' << field(r.text) << '\t' << field(r.shortText) << '\t'
            << field(r.menu) << '\t' << field(r.tab) << '\t' << field(r.group) << '\t' << "surfaces=" << r.surfaces
            << '\t' << "modes=0x" << QString::number(r.modes, 16) << '\t' << "editions=" << r.editions << '\t'
            << "key=" << r.standardKey << '\t' << field(r.fixedKey) << '\t' << "slot=" << field(r.slot) << '\t'
            << "debug=" << r.debugId << '\t' << "action=" << field(r.action) << '\t' << "kind=" << r.argumentKind
            << '\t' << "argument=" << field(r.argument) << '\t' << "if=" << field(r.condition) << '\n';
    }
    return text;
}

} // namespace

class TestCommandTable : public QObject {
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void tableAsWritten()
    {
        const QString actual = dump();
        QVERIFY(!actual.isEmpty());
        QFile golden(QuonTest::sourceDir() + QStringLiteral("/tests/mainapp/commands/commandtable.txt"));
        const QString expected = golden.open(QIODevice::ReadOnly) ? QString::fromUtf8(golden.readAll()) : QString();
        if (actual != expected) {
            // The table as it is now, beside the executable, to compare line by line.
            QFile now(QuonTest::executableDir() + QStringLiteral("/commandtable.actual.txt"));
            if (now.open(QIODevice::WriteOnly | QIODevice::Truncate))
                now.write(actual.toUtf8());
            QVERIFY2(golden.exists(), qPrintable(golden.fileName()));
            const QStringList a = actual.split(QLatin1Char('\n'));
            const QStringList e = expected.split(QLatin1Char('\n'));
            for (int i = 0; i < qMax(a.size(), e.size()); ++i) {
                const QString left = a.value(i);
                const QString right = e.value(i);
                QVERIFY2(left == right, qPrintable(QStringLiteral("Zeile %1 der Tabelle: %2 statt %3 (ganz in %4)")
                                                       .arg(i + 1)
                                                       .arg(left, right, now.fileName())));
            }
        }
        QCOMPARE(actual, expected);
    }
};

QUON_TEST(TestCommandTable)
#include "tst_commandtable.moc"
