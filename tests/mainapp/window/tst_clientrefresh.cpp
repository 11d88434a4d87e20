/*
 * Drives the main window's refresh for a client against a small client database. Each case fills
 * the database, hands a client number over with mvHandOver, then posts a kxUpdateGuiEvent and
 * delivers it at once with sendPostedEvents, so the results can be read on the next line. The
 * handover has to come before the event, because the refresh works on the number handed over.
 * Client-management mode is a process-wide setting, switched on before and off after each test
 * function and data row.
 */
#include "windowfixture.h"

#include <mandverw/mvlink.h>
#include <platform/core/varkelparameter.h>
#include <platform/services/interactiontest.h>
#include <tests/mandverw/clientdb.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QPushButton>
#include <QTableWidget>

class ClientRefreshTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { VarkelParameter::setMVMode(1); }
    void cleanup()
    {
        mv_reset();
        VarkelParameter::setMVMode(0);
    }

    // The GUI rebuild of a case loaded for a client takes the client number
    // into the case and compares the rest in the import dialog.
    void refreshCopiesTheNumberIntoTheCase_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::newRow("client 8") << 8 << "M-0008";
        QTest::newRow("no client number") << 0 << "";
        // No PersData row has number 9, so nothing is stored, yet the log line is still expected
        // because the number is not 0.
        QTest::newRow("client without a row") << 9 << "";
    }
    void refreshCopiesTheNumberIntoTheCase()
    {
        QFETCH(int, number);
        QFETCH(QString, stored);
        ClientDb db;
        // Two clients are stored so that picking the wrong row shows: for number 8 the case must
        // hold M-0008, not M-0007.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO PersData (MandantNr, aa1_Mandantennummer) VALUES (7, 'M-0007'), (8, 'M-0008')")));
        WindowFixture f;
        DatenBase* general = f.steuer()->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true);
        QVERIFY(general);
        mvHandOver(4242, db.path, number, 1);
        QCoreApplication::postEvent(f.window.get(), new kxUpdateGuiEvent(0x1000));
        QCoreApplication::sendPostedEvents(f.window.get());
        // A missing variable is read as an empty string, which compares equal to the empty
        // "stored" column; absent and empty both pass.
        const Variable* v = general->getVar(QStringLiteral("aa1_Mandantennummer"));
        QCOMPARE(v ? v->value().toQString() : QString(), stored);
        QCOMPARE(f.logged(QStringLiteral("Mandantenverwaltung: Mandant %1 abgeglichen").arg(number)), number != 0);
    }

    void differencesAreShownAndTheTickedOnesTaken()
    {
        ClientDb db;
        QVERIFY(db.exec(QStringLiteral("INSERT INTO PersData (MandantNr, mv1_Vorname, mv1_Name, mv1_Telefon, mv1_kontaktuebernahme) "
                                       "VALUES (8, 'Erika', 'Musterfrau', '030 1234', 1)")));
        // The last argument is the label that the dialog shows in column 0, by which the script
        // below finds its row.
        db.map(QStringLiteral("Aa0001_"), QStringLiteral("aa1_Vorname"), QStringLiteral("mv1_Vorname"), QStringLiteral("Vorname"));
        db.map(QStringLiteral("Aa0001_"), QStringLiteral("aa1_Name"), QStringLiteral("mv1_Name"), QStringLiteral("Name"));
        db.map(QStringLiteral("Aa0001_"), QStringLiteral("aa1_Telefon"), QStringLiteral("mv1_Telefon"), QStringLiteral("Telefon"));
        WindowFixture f;
        DatenBase* general = f.steuer()->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true);
        // No value is set here, so the telephone number is a difference between an empty field and
        // a filled one.
        general->getVar(QStringLiteral("aa1_Telefon"), QString(), true);
        general->getVar(QStringLiteral("aa1_Vorname"), QString(), true)->setValue(DatenTyp(QStringLiteral("Eri")));
        general->getVar(QStringLiteral("aa1_Name"), QString(), true)->setValue(DatenTyp(QStringLiteral("Muster")));
        mvHandOver(4242, db.path, 8, 1);
        QStringList shown;
        {
            // The script must be in place before the event is delivered, since the dialog opens
            // inside sendPostedEvents.
            KltServices::Interaction::ScriptGuard script;
            script.expect(KltServices::Interaction::Kind::Dialog).onDialog([&shown](QDialog* d) {
                auto* table = d->findChild<QTableWidget*>(QStringLiteral("mvDifferences"));
                for (int r = 0; r < table->rowCount(); ++r)
                    shown << table->item(r, 0)->text();
                // The user leaves the name as the case has it.
                for (int r = 0; r < table->rowCount(); ++r)
                    if (table->item(r, 0)->text() == QLatin1String("Name"))
                        table->item(r, 3)->setCheckState(Qt::Unchecked);
                // The picture is optional and taken after the tick is removed, so it shows the
                // mixed state.
                if (!qEnvironmentVariableIsEmpty("QUON_SCREENSHOT_DIR")) {
                    d->show();
                    d->grab().save(QDir(qEnvironmentVariable("QUON_SCREENSHOT_DIR")).filePath(QStringLiteral("mvimport.png")));
                }
                d->findChild<QPushButton*>(QStringLiteral("button900"))->click();
                return int(QDialog::Accepted);
            });
            QCoreApplication::postEvent(f.window.get(), new kxUpdateGuiEvent(0x1000));
            QCoreApplication::sendPostedEvents(f.window.get());
        }
        // Sorted so that the test does not depend on the row order of the table.
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("Name"), QStringLiteral("Telefon"), QStringLiteral("Vorname")}));
        // The ticked rows take the client's values (Eri becomes Erika, the empty telephone number
        // is filled), while the unticked name stays Muster.
        QCOMPARE(general->getVar(QStringLiteral("aa1_Vorname"))->toQString(), QStringLiteral("Erika"));
        QCOMPARE(general->getVar(QStringLiteral("aa1_Name"))->toQString(), QStringLiteral("Muster"));
        QCOMPARE(general->getVar(QStringLiteral("aa1_Telefon"))->toQString(), QStringLiteral("030 1234"));
    }
};

QUON_TEST(ClientRefreshTest)
#include "tst_clientrefresh.moc"
