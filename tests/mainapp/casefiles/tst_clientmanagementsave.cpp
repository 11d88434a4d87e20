// Saving in client-management mode under the name the client-management
// program handed over (it ends in the tax year; the program adds the
// extension).
#include "casefixture.h"

#include <mandverw/mvlink.h>
#include <platform/core/varkelparameter.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

using namespace KltServices::Interaction;

namespace {
constexpr qint64 Peer = 4242;

void handOver(unsigned long code, const QString& text)
{
    MvMessageContext ctx;
    ctx.senderPid = Peer;
    ctx.record = text.toUtf8();
    ctx.record.append(QByteArray(MvCode::RecordSize - ctx.record.size(), '\0'));
    mv_onMessage(code, 1, &ctx);
}
} // namespace

class TestClientManagementSave : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        mv_reset();
        VarkelParameter::setMVMode(1);
        MvMessageContext ctx;
        ctx.senderPid = Peer;
        mv_onMessage(MvCode::Announce, long(Peer), &ctx);
    }
    void cleanup()
    {
        VarkelParameter::setMVMode(0);
        mv_reset();
    }

    // Saving over the case's own file replaces nothing of another case; a
    // file of another case is only replaced when the user says so.
    void replaceQuestion_data()
    {
        QTest::addColumn<bool>("ownFile");
        QTest::addColumn<QString>("answer"); // empty: no question
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("vornameInFile");
        QTest::newRow("the case's own file: no question") << true << QString() << 1 << QStringLiteral("Jana");
        QTest::newRow("another case's file: cancel keeps it") << false << QStringLiteral("Abbrechen") << 0
                                                               << QStringLiteral("Andere");
        QTest::newRow("another case's file: replaced when asked") << false << QStringLiteral("Ersetzen") << 1
                                                                   << QStringLiteral("Jana");
    }
    void replaceQuestion()
    {
        QFETCH(bool, ownFile);
        QFETCH(QString, answer);
        QFETCH(int, result);
        QFETCH(QString, vornameInFile);
        CaseFixture f;
        const QString file = f.writeCaseFile(QStringLiteral("Meier 2018.quon"), QStringLiteral("Andere"));
        QVERIFY(!file.isEmpty());
        handOver(MvCode::CaseFileName, f.path(QStringLiteral("Meier 2018")));
        f.window->setFName(ownFile ? file : f.path(QStringLiteral("Schulz 2018.quon")));
        f.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname"), QStringLiteral("Jana"));
        ScriptGuard script;
        if (!answer.isEmpty())
            script.expect(Kind::Message).title(QStringLiteral("Achtung")).text(QStringLiteral("existiert schon")).answer(answer);
        QCOMPARE(f.window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()) != 0, result != 0);
        QVERIFY(script.verify());
        QCOMPARE(f.window->getFName() == file, result != 0);
        // What the file holds now.
        const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
        QCOMPARE(KLT::global::kx_ladenDB(file, slot, CaseFile::AlsFall, nullptr, 0), 0);
        QCOMPARE(GetSteuerPtr(slot)->findDB(QStringLiteral("Aa_[M]\\Aa0001_"))->getVar(QStringLiteral("aa1_Vorname"))->toQString(),
                 vornameInFile);
        DeleteSteuerPtr(true, slot);
        // A save tells the client-management program: bit 2 of the status word.
        QCOMPARE((mv_getStatusFlags() & 2) != 0, result != 0);
    }
};

QUON_TEST(TestClientManagementSave)
#include "tst_clientmanagementsave.moc"
