#include "windowfixture.h"

#include <mainapp/clientdatabase.h>
#include <mandverw/mvlink.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QSqlDatabase>
#include <QSqlQuery>

class ClientRefreshTest : public QObject
{
    Q_OBJECT

    void openClientDatabase(const QString& file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(ClientDatabase::ConnectionName));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE PersData (MandantNr INTEGER, aa1_Mandantennummer TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO PersData VALUES (7, 'M-0007'), (8, 'M-0008')")));
    }

    void closeClientDatabase()
    {
        QSqlDatabase::database(QString::fromLatin1(ClientDatabase::ConnectionName), false).close();
        QSqlDatabase::removeDatabase(QString::fromLatin1(ClientDatabase::ConnectionName));
    }

private slots:
    void cleanup()
    {
        mv_reset();
        closeClientDatabase();
    }

    void numberIsReadByBoundValue_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("text");
        QTest::newRow("client 7") << 7 << true << "M-0007";
        QTest::newRow("client without a row") << 9 << false << "";
    }

    void numberIsReadByBoundValue()
    {
        QFETCH(int, number);
        QFETCH(bool, found);
        QFETCH(QString, text);
        QTemporaryDir dir;
        openClientDatabase(dir.filePath(QStringLiteral("mandant.db")));
        const auto r = ClientDatabase::readClientNumberText(
            QSqlDatabase::database(QString::fromLatin1(ClientDatabase::ConnectionName)), number);
        QVERIFY(r.error.isEmpty());
        QCOMPARE(r.found, found);
        QCOMPARE(r.text, text);
    }

    void missingTableIsAnError()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(ClientDatabase::ConnectionName));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        const auto r = ClientDatabase::readClientNumberText(db, 7);
        QVERIFY(!r.found);
        QVERIFY(r.error.startsWith(QStringLiteral("Die Mandantendaten können nicht gelesen werden")));
        QVERIFY(!ClientDatabase::readClientNumberText(QSqlDatabase(), 7).error.isEmpty());
    }

    void refreshCopiesTheNumberIntoTheCase_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::newRow("client 8") << 8 << "M-0008";
        QTest::newRow("no client number") << 0 << "";
        QTest::newRow("client without a row") << 9 << "";
    }

    void refreshCopiesTheNumberIntoTheCase()
    {
        QFETCH(int, number);
        QFETCH(QString, stored);
        WindowFixture f;
        openClientDatabase(f.dir.filePath(QStringLiteral("mandant.db")));
        DatenBase* general = f.steuer()->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true);
        QVERIFY(general);
        mv_setMandantNr(number);
        QCoreApplication::postEvent(f.window.get(), new kxUpdateGuiEvent(0x1000));
        QCoreApplication::sendPostedEvents(f.window.get());
        const Variable* v = general->getVar(QStringLiteral("Mandantennummer"));
        QCOMPARE(v ? v->value().toQString() : QString(), stored);
        QCOMPARE(f.logged(QStringLiteral("Mandantenverwaltung: Mandant %1 abgeglichen").arg(number)), number != 0);
    }
};

QUON_TEST(ClientRefreshTest)
#include "tst_clientrefresh.moc"
