// The wait for the tax office's answer: a transmission the office has not
// taken is taken back on cancel and on time-out (and then truly not
// processed), one it has taken is waited for; the progress window of the
// submission shows the seconds and its cancel button takes the return back.
#include "elsterfixture.h"
#include "elstertestpki.h"

#include <platform/elster/elsterspool.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace KltServices::Interaction;

namespace {

QStringList files(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files);
}

} // namespace

class TestElsterSendeWarten : public QObject
{
    Q_OBJECT
private slots:
    // What the progress answers, and what the office does meanwhile.
    void takenBackOnlyUntilTheOfficeTakesIt_data()
    {
        QTest::addColumn<QString>("office"); // "none", "takes and answers", "takes, never answers"
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("no office: time-out takes it back")
            << "none" << false << false << "nicht innerhalb von einer Sekunde geantwortet. Die Übermittlung wurde zurückgenommen";
        QTest::newRow("cancelled before the office took it")
            << "none" << true << false << "abgebrochen. Es wurde nichts übermittelt.";
        QTest::newRow("cancel after the office took it: the answer is waited for")
            << "takes and answers" << true << true << "";
        QTest::newRow("taken, never answered: the outcome is open")
            << "takes, never answers" << false << false << "entgegengenommen, aber nicht innerhalb von 2 Sekunden";
    }
    void takenBackOnlyUntilTheOfficeTakesIt()
    {
        QFETCH(QString, office);
        QFETCH(bool, cancel);
        QFETCH(bool, answered);
        QFETCH(QString, fragment);
        QTemporaryDir dir;
        const ElsterSpool spool(dir.path());
        QString why;
        QVERIFY(spool.put(QStringLiteral("t1"), "{\"id\":\"t1\"}", &why));
        const QString outgoing = spool.ausgang() + QStringLiteral("/t1.uebermittlung");
        QVERIFY(QFile::exists(outgoing));
        int calls = 0, over = 0;
        bool sawTaken = false;
        auto progress = [&](int elapsed, int, bool taken) {
            if (elapsed < 0) {
                ++over;
                return true;
            }
            ++calls;
            sawTaken = sawTaken || taken;
            // The office takes it as the first thing, as tools/finanzamt does.
            if (office != QLatin1String("none") && calls == 1)
                QFile::rename(outgoing, outgoing + ElsterSpool::takenSuffix());
            if (office == QLatin1String("takes and answers") && calls == 3) {
                QString w;
                ElsterSpool::writeAtomically(spool.antworten(), QStringLiteral("t1.antwort"),
                                             "{\"id\":\"t1\",\"status\":\"angenommen\"}", &w);
            }
            return !cancel;
        };
        QJsonObject answer;
        const bool ok = spool.waitAnswer(QStringLiteral("t1"), 1000, answer, &why, progress);
        QCOMPARE(ok, answered);
        QVERIFY(calls > 0);
        QCOMPARE(over, 1);
        if (answered) {
            QCOMPARE(answer.value(QStringLiteral("status")).toString(), QStringLiteral("angenommen"));
            QVERIFY(sawTaken);
        } else {
            QVERIFY2(why.contains(fragment), qPrintable(why));
        }
        // Taken back means gone before the office could take it.
        if (office == QLatin1String("none"))
            QVERIFY(files(spool.ausgang()).isEmpty());
        QVERIFY(files(spool.antworten()).isEmpty());
    }

    // The submission's progress window: shown while the office does not
    // answer, with the seconds; "Abbrechen" takes the return back, nothing
    // is recorded as sent and the user is told so.
    void progressWindowCancelsTheSubmission()
    {
        ElsterTest::fillSampleCase();
        QTemporaryDir spoolDir;
        ElsterTest::setSpool(spoolDir.path(), 60000);
        const ElsterSpool spool(spoolDir.path());
        ScriptGuard script;
        script.expect(Kind::Message).text(QStringLiteral("Die Übermittlung wurde abgebrochen. Es wurde nichts übermittelt."))
            .answer(QStringLiteral("OK"));
        QWidget parent;
        KLT::ElsterSendeFortschritt fortschritt(&parent);
        QString shown;
        bool cancelEnabled = false;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] {
            QProgressDialog* d = fortschritt.dialog();
            if (!d->isVisible() || d->value() < 1)
                return;
            shown = d->findChild<QLabel*>()->text();
            const QString shots = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
            if (!shots.isEmpty())
                d->grab().save(QDir(shots).filePath(QStringLiteral("sendefortschritt.png")));
            auto* cancel = d->findChild<QPushButton*>();
            cancelEnabled = cancel && cancel->isEnabled();
            if (cancel)
                cancel->click();
        });
        timer.start(50);
        // Signed, as the office takes returns only so.
        QTemporaryDir pki;
        QVERIFY(ElsterTestPki::make(pki.path()));
        kltElsterJahressteuerData data(BESITZER_BEIDE, true, false, ElsterAPI::SteuerbescheidRequest());
        kltElsterCertificate cert;
        cert.setConfiguration(ElsterAPI::CertificateConfiguration(
            ElsterAPI::CertificateMedium(pki.filePath(QStringLiteral("user.pfx"))), QStringLiteral("123456")));
        kltElsterTaxGui gui(&parent);
        gui.setWaitProgress(fortschritt.callback());
        QVERIFY(!gui.send(data, cert, false, false, true));
        timer.stop();
        QVERIFY(script.verify());
        QVERIFY2(shown.contains(QStringLiteral("noch nicht angenommen")) && shown.contains(QStringLiteral("von höchstens 60 Sekunden")),
                 qPrintable(shown));
        QVERIFY(cancelEnabled);
        QVERIFY(!fortschritt.dialog()->isVisible());
        QVERIFY(files(spool.ausgang()).isEmpty());
        QVERIFY(AbgabeContainer().getAbgabeList().isEmpty());
    }
};

QUON_TEST(TestElsterSendeWarten)
#include "tst_elstersendewarten.moc"
