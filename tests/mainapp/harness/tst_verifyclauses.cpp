// Verify clauses of the sub-mode: extraction, severity, number and the
// read-only evaluation on the active case.
#include <mainapp/harness/testharness.h>
#include <platform/core/projektindex.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QRegularExpression>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {
// A level outside the four named ones gives "?", which the filter in run() does not match, so such
// a line drops out of the comparison there.
QString levelOf(LogLevel l)
{
    switch (l) {
    case LogLevel::Info: return "I";
    case LogLevel::Warning: return "W";
    case LogLevel::Error: return "E";
    case LogLevel::Fatal: return "F";
    default: return "?";
    }
}
// "level[number] text" of every line.
QStringList lines()
{
    QStringList out;
    // The message text goes in with the last arg(), so a "%1" inside a logged text is not taken
    // for a placeholder.
    for (const auto& e : LogCapture::entries())
        out << QStringLiteral("%1[%2] %3").arg(levelOf(e.level)).arg(e.messageNumber).arg(e.text);
    return out;
}
// Reads the field that init() sets to 7, so ">5" and "==7" hold and ">9" does not.
const char* const Zahl = "get(Aa_[M]\\Aa0001_\\zahl)";
} // namespace

// Qt Test calls init() and cleanup() around each data row as well, so a row starts with a new
// fixture, a new case and an empty log.
class TestVerifyClauses : public QObject
{
    Q_OBJECT
    std::unique_ptr<QuonFixture> m_fixture;
private slots:
    void init()
    {
        m_fixture.reset(new QuonFixture);
        Steuer* s = kx_neuesProjekt(ProjektIndex::activeIndex());
        s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)->getVar(QStringLiteral("zahl"), QString(), true)->setValue(DatenTyp(7));
        // Cleared last, so that messages logged while the case was set up do not count as output
        // of a clause.
        LogCapture::clear();
    }
    void cleanup()
    {
        // The cases go first, while the fixture they were created under still exists.
        kx_deleteAllSteuerPtr();
        m_fixture.reset();
    }

    void extract_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expressions");
        QTest::newRow("single clause") << "verify=x;" << QStringList{"x"};
        QTest::newRow("after a test name") << "Reg.verify=x asinfo;" << QStringList{"x asinfo"};
        QTest::newRow("two clauses in order") << "T.verify=a;.verify=b;" << QStringList{"a", "b"};
        // A semicolon ends a clause at the end of the text or before the next ".verify=". Here
        // "b;" opens no clause, so the expression runs on to the last semicolon.
        QTest::newRow("a;b is one expression") << "T.verify=a;b;" << QStringList{"a;b"};
        QTest::newRow("keyword in capitals is not taken") << "T.VERIFY=a;" << QStringList();
        QTest::newRow("no clause") << "Calculation" << QStringList();
    }
    void extract()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expressions);
        QCOMPARE(kx_extractVerifyExpressions(text), expressions);
    }

    void run_data()
    {
        QTest::addColumn<QString>("clause");
        QTest::addColumn<QStringList>("log");
        const QString z = QLatin1String(Zahl);
        // "__GT__" here and "&gt;" in the next row both reach the log as ">". The blank before
        // "as" stays with the condition, hence the trailing blank in the expected text.
        QTest::newRow("true as warning 7") << z + "__GT__5 aswarning 7"
                                           << QStringList{"W[7] TRUE <- " + z + ">5 "};
        QTest::newRow("false is information") << z + "&gt;9 aswarning 7" << QStringList{"I[7] FALSE <- " + z + ">9 "};
        QTest::newRow("without as: error 0") << z + "==7" << QStringList{"E[0] TRUE <- " + z + "==7"};
        QTest::newRow("info") << z + "==7 asinfo" << QStringList{"I[0] TRUE <- " + z + "==7 "};
        // "x" is no number, so the line carries 0; the severity still counts.
        QTest::newRow("no number after the blank") << z + "==7 aserror x" << QStringList{"E[0] TRUE <- " + z + "==7 "};
        QTest::newRow("blank before the severity is fatal") << z + "==7 as  warning"
                                                            << QStringList{"F[0] TRUE <- " + z + "==7 "};
        // "as" inside a name cuts the condition there.
        QTest::newRow("as in a name") << "get(Aa_[M]\\Aa0001_\\basis)==0"
                                      << QStringList{"I[0] FALSE <- get(Aa_[M]\\Aa0001_\\b"};
    }
    void run()
    {
        QFETCH(QString, clause);
        QFETCH(QStringList, log);
        // The clause is wrapped as it stands in a test text, so extraction and evaluation are
        // exercised together.
        kx_runVerifyExpressions("Reg.verify=" + clause + ";");
        // Only the clause's own line (a cut condition also draws the parser's error line).
        QCOMPARE(lines().filter(QRegularExpression("^[IWEF]\\[-?\\d+\\] (TRUE|FALSE) <- ")), log);
    }

    // A clause must not change the case it checks.
    void setIsRefused()
    {
        // The refused set() compares equal to 0, so the condition is TRUE and the verdict is
        // logged as information.
        kx_runVerifyExpressions(QStringLiteral("T.verify=set(Aa_[M]\\Aa0001_\\zahl,99)==0 asinfo;"));
        const Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
        QCOMPARE(s->findDB(QStringLiteral("Aa_[M]\\Aa0001_"))->getVar(QStringLiteral("zahl"))->toInt(), 7);
        // With "asinfo" the verdict is no error line, so the first error is the refusal itself.
        QVERIFY(LogCapture::texts(LogLevel::Error).first().startsWith(QStringLiteral("set(Aa_[M]\\Aa0001_\\zahl,99) abgelehnt")));
        QVERIFY(lines().contains(QStringLiteral("I[0] TRUE <- set(Aa_[M]\\Aa0001_\\zahl,99)==0 ")));
    }
};

QUON_TEST(TestVerifyClauses)
#include "tst_verifyclauses.moc"
