#include <mainapp/kxqvkmainwindow.h>
#include <mainapp/quonstartup.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <platform/widgets/kltflyout.h>

#include <QCommandLinkButton>

class TestFlyouts : public QObject
{
    Q_OBJECT
private slots:
    void importKeyFollowsTheModes_data()
    {
        QTest::addColumn<quint32>("modes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("no listed mode") << 0x4u << "" << "Importe";
        QTest::newRow("income tax") << 0x1u << "Importe_ESTK" << "Importe";
        QTest::newRow("assessment declaration") << 0x8u << "Importe_Andere" << "Importe";
        QTest::newRow("cash-basis alone") << 0x200u << "Importe_EUE" << "Im-/Exporte";
        QTest::newRow("logbook beats the others") << 0x4000000u << "Importe_Fabu" << "Importe";
        QTest::newRow("cash-basis and income tax") << 0x201u << "Importe_ESTK" << "Im-/Exporte";
    }
    void importKeyFollowsTheModes()
    {
        QFETCH(quint32, modes);
        QFETCH(QString, key);
        QFETCH(QString, title);
        QuonFixture fixture;
        KLT::Project::setCurrentModi(PROGRAM_MODE(modes));
        const QPair<QString, QString> chosen = kxQvkMainWindow::importFlyoutKey();
        QCOMPARE(chosen.first, key);
        QCOMPARE(chosen.second, title);
    }

    void definitionsFillTheFlyout_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("entries");
        QTest::newRow("income-tax imports") << "Importe_ESTK" << 3;
        QTest::newRow("requests") << "ANTRAEGE" << 2;
        QTest::newRow("tools") << "WERKZEUGE" << 3;
        QTest::newRow("no key") << "" << 0;
    }
    void definitionsFillTheFlyout()
    {
        QFETCH(QString, key);
        QFETCH(int, entries);
        QuonStartup::registerFlyouts();
        QWidget anchor;
        kltCommandLinkFlyout flyout(&anchor, 0, key, QStringLiteral("Titel"));
        QCOMPARE(flyout.entries().size(), entries);
        QCOMPARE(flyout.findChildren<QCommandLinkButton*>().size(), entries);
    }

    void badDefinitionsReplaceNothing()
    {
        QuonStartup::registerFlyouts();
        QString error;
        QVERIFY(!kltCommandLinkFlyout::setDefinitions("[kein Objekt", &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(kltCommandLinkFlyout::definitions(QStringLiteral("Importe_ESTK")).size(), 3);
    }

    void whatIfPropertyIsReadByName()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QCOMPARE(window.property("isPlanspielModusActive").toInt(), 0);
    }
};

QUON_TEST(TestFlyouts)
#include "tst_flyouts.moc"
