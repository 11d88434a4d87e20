/*
 * Checks the decision functions of ModeDecisions with tables of inputs and expected results,
 * without a window or a fixture. Each _data slot fills the rows for the slot of the same name,
 * which fetches one row, calls one function and compares. The columns are fetched by name and
 * type, so a change to one has to be made in both slots.
 */
#include <mainapp/modes/modedecisions.h>
#include <tests/support/testmain.h>

// QTest::addColumn and QFETCH keep the enum in a QVariant, which needs this declaration ahead of
// their use.
Q_DECLARE_METATYPE(ModeDecisions::RequestRoute)

class TestModeDecisions : public QObject
{
    Q_OBJECT
private slots:
    void requestRoute_data()
    {
        QTest::addColumn<uint>("requested");
        QTest::addColumn<uint>("current");
        QTest::addColumn<uint>("command");
        QTest::addColumn<bool>("siblingWithAssociation");
        QTest::addColumn<ModeDecisions::RequestRoute>("route");
        using R = ModeDecisions::RequestRoute;
        QTest::newRow("same mode") << 1u << 1u << 3060u << false << R::Stay;
        // A requested mode of 0 counts as no change, so with a command the route is Stay although
        // 0 differs from the current mode 1.
        QTest::newRow("no mode") << 0u << 1u << 3079u << false << R::Stay;
        QTest::newRow("same mode, no command") << 1u << 1u << 0u << false << R::End;
        QTest::newRow("other mode") << 2u << 1u << 3061u << false << R::Switch;
        QTest::newRow("other mode, no command") << 2u << 1u << 0u << false << R::End;
        // The association flag outweighs the rest: the same modes with command 0 give End in the
        // third row, but Switch here.
        QTest::newRow("sibling with association, same mode") << 1u << 1u << 0u << true << R::Switch;
    }
    void requestRoute()
    {
        QFETCH(uint, requested);
        QFETCH(uint, current);
        QFETCH(uint, command);
        QFETCH(bool, siblingWithAssociation);
        QFETCH(ModeDecisions::RequestRoute, route);
        QCOMPARE(ModeDecisions::requestRoute(requested, current, command, siblingWithAssociation), route);
    }

    void startCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("partnerEdition");
        QTest::addColumn<uint>("mode");
        QTest::newRow("income tax") << QStringLiteral("1") << false << 1u;
        // The edition changes the result for code "1" (4 instead of 1), while "128" stays 128 in
        // the partner edition. Codes that are no single known mode, such as "3", give 0.
        QTest::newRow("income tax, partner edition") << QStringLiteral("1") << true << 4u;
        QTest::newRow("VAT, partner edition") << QStringLiteral("128") << true << 128u;
        QTest::newRow("not a mode") << QStringLiteral("3") << false << 0u;
        QTest::newRow("no code") << QStringLiteral("NOTAVAILABLE") << true << 0u;
        QTest::newRow("empty") << QString() << false << 0u;
    }
    void startCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, partnerEdition);
        QFETCH(uint, mode);
        QCOMPARE(ModeDecisions::startModeForCode(code, partnerEdition), quint32(mode));
        // The way back from mode to code is checked only for a valid mode outside the partner
        // edition, since there code "1" has become mode 4. Of these rows, only the first
        // qualifies.
        if (mode && !partnerEdition)
            QCOMPARE(kx_getStartcodeForProgrammmode(mode), code);
    }

    void newCaseFilters_data()
    {
        QTest::addColumn<uint>("chosen");
        QTest::addColumn<bool>("naviMode8");
        QTest::addColumn<bool>("sets");
        QTest::newRow("income tax") << 1u << false << true;
        // Navigation mode 8 withholds the filters from mode 1 but not from mode 2, as the next row
        // shows; mode 0x80 gets none even without it.
        QTest::newRow("income tax, navigation mode 8") << 1u << true << false;
        QTest::newRow("wage tax, navigation mode 8") << 2u << true << true;
        QTest::newRow("VAT") << 0x80u << false << false;
    }
    void newCaseFilters()
    {
        QFETCH(uint, chosen);
        QFETCH(bool, naviMode8);
        QFETCH(bool, sets);
        QCOMPARE(ModeDecisions::newCaseSetsFilters(chosen, naviMode8), sets);
    }
};

QUON_TEST(TestModeDecisions)
#include "tst_modedecisions.moc"
