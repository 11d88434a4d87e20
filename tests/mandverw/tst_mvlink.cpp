/*
 * Feeds the message link to the other program with hand-built messages and checks what it accepts,
 * keeps and answers. The messages go through send(), which calls mv_onMessage() directly, and the
 * outcome is read back with the mv_get functions. A message 100 in which a process names itself
 * makes it the peer; records and answers are then open to that process only, while the numbers of
 * 105 to 107 are taken from a stranger too. The link keeps its state from call to call, so the
 * order of messages matters and init() resets it before each test.
 */
#include <mandverw/mvlink.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QtEndian>

namespace {
constexpr qint64 Peer = 4242;
constexpr qint64 Stranger = 5151;

// One message: code, value, sender (0: this process) and record bytes.
struct Msg {
    unsigned long code;
    // Its meaning depends on the code: the process id announced by 100, the window of 101, the
    // number carried by 105 to 107. For 102 and 200 it must not be 0, or the message is refused.
    long value;
    qint64 sender;
    QByteArray record;
};

// Fills the text with zero bytes up to RecordSize, because a shorter record is refused. With a
// size of 260, the 14 bytes of "/m/Muster 2018" get 246 zeros. The text must not be longer than
// RecordSize, since nothing here cuts it down.
QByteArray record(const QByteArray& text)
{
    QByteArray r = text;
    r.append(QByteArray(MvCode::RecordSize - r.size(), '\0'));
    return r;
}

int send(const Msg& m, QByteArray* reply = nullptr)
{
    MvMessageContext ctx;
    ctx.senderPid = m.sender;
    ctx.record = m.record;
    const int r = mv_onMessage(m.code, m.value, &ctx);
    if (reply)
        *reply = ctx.reply;
    return r;
}
} // namespace

// QTest columns carry QVariant values, so the list type has to be declared before the first
// addColumn() and outside any namespace.
Q_DECLARE_METATYPE(QList<Msg>)

class TestMvLink : public QObject
{
    Q_OBJECT
private slots:
    void init() { mv_reset(); }

    // The last message's result and what the link holds afterwards.
    void codeTable_data()
    {
        QTest::addColumn<QList<Msg>>("messages");
        QTest::addColumn<int>("result");
        QTest::addColumn<qint64>("peer");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<quint32>("window");
        const QByteArray file = record("/home/u/Mandanten/Muster 2018.quon");
        const QString name = QStringLiteral("/home/u/Mandanten/Muster 2018.quon");
        QTest::newRow("102 before 100") << QList<Msg>{{102, 1, Peer, file}} << 0 << qint64(0) << QString() << 0u;
        QTest::newRow("101 before 100") << QList<Msg>{{101, 77, Peer, {}}} << 0 << qint64(0) << QString() << 0u;
        QTest::newRow("100 by the process itself")
            << QList<Msg>{{100, long(Peer), Peer, {}}} << 1 << Peer << QString() << 0u;
        // The announced id has to match the sender in the context, so a process can register only
        // itself; sender 0 in the next row is refused as well.
        QTest::newRow("100 naming another process")
            << QList<Msg>{{100, long(Stranger), Peer, {}}} << 0 << qint64(0) << QString() << 0u;
        QTest::newRow("100 from within the program")
            << QList<Msg>{{100, long(Peer), 0, {}}} << 0 << qint64(0) << QString() << 0u;
        // The second announcement answers 1 although nothing changes, so a result of 1 does not
        // tell a process that it became the peer.
        QTest::newRow("100 twice: the first stays")
            << QList<Msg>{{100, long(Peer), Peer, {}}, {100, long(Stranger), Stranger, {}}} << 1 << Peer << QString() << 0u;
        // Only the peer is forgotten; the window 77 from the earlier message stays readable.
        QTest::newRow("100 with 0 forgets the peer")
            << QList<Msg>{{100, long(Peer), Peer, {}}, {101, 77, Peer, {}}, {100, 0, Peer, {}}} << 1 << qint64(0) << QString() << 77u;
        QTest::newRow("a stranger's 100 with 0 is refused")
            << QList<Msg>{{100, long(Peer), Peer, {}}, {100, 0, Stranger, {}}} << 0 << Peer << QString() << 0u;
        QTest::newRow("100 with 0 without a peer") << QList<Msg>{{100, 0, Peer, {}}} << 1 << qint64(0) << QString() << 0u;
        QTest::newRow("a stranger's 101")
            << QList<Msg>{{100, long(Peer), Peer, {}}, {101, 77, Peer, {}}, {101, 99, Stranger, {}}} << 0 << Peer << QString() << 77u;
        QTest::newRow("the peer's 102")
            << QList<Msg>{{100, long(Peer), Peer, {}}, {102, 1, Peer, file}} << 1 << Peer << name << 0u;
        QTest::newRow("102 with lParam 0")
            << QList<Msg>{{100, long(Peer), Peer, {}}, {102, 0, Peer, file}} << 0 << Peer << QString() << 0u;
        QTest::newRow("102 with a short record")
            << QList<Msg>{{100, long(Peer), Peer, {}}, {102, 1, Peer, QByteArray("kurz")}} << 0 << Peer << QString() << 0u;
        QTest::newRow("a stranger's 102")
            << QList<Msg>{{100, long(Peer), Peer, {}}, {102, 1, Stranger, file}} << 0 << Peer << QString() << 0u;
        // A record filled to its last byte has no closing zero, so the name has to end with the
        // record's size; reading on to the next zero would run past it.
        QTest::newRow("260 non-zero bytes")
            << QList<Msg>{{100, long(Peer), Peer, {}}, {102, 1, Peer, QByteArray(260, 'a')}} << 1 << Peer
            << QString(260, QLatin1Char('a')) << 0u;
        QTest::newRow("a record in UTF-8")
            << QList<Msg>{{100, long(Peer), Peer, {}}, {102, 1, Peer, record("/tmp/Müller.quon")}} << 1 << Peer
            << QStringLiteral("/tmp/Müller.quon") << 0u;
        QTest::newRow("99") << QList<Msg>{{99, 1, Peer, {}}} << 0 << qint64(0) << QString() << 0u;
        QTest::newRow("108") << QList<Msg>{{100, long(Peer), Peer, {}}, {108, 1, Peer, {}}} << 0 << Peer << QString() << 0u;
    }
    void codeTable()
    {
        QFETCH(QList<Msg>, messages);
        QFETCH(int, result);
        QFETCH(qint64, peer);
        QFETCH(QString, fileName);
        QFETCH(quint32, window);
        int last = -1;
        for (const Msg& m : messages)
            last = send(m);
        QCOMPARE(last, result);
        QCOMPARE(mv_getPeerPid(), peer);
        QCOMPARE(mv_getFileName(), fileName);
        QCOMPARE(mv_getPeerWindow(), window);
    }

    void numbersAreStoredBeforeAnyPeer()
    {
        QCOMPARE(send({105, 17, Stranger, {}}), 1);
        QCOMPARE(send({107, 3, Stranger, {}}), 1);
        QCOMPARE(send({106, 8, Stranger, {}}), 1);
        QCOMPARE(mv_getMandantNr(), 17ul);
        QCOMPARE(mv_getFallNr(), 3ul);
        QCOMPARE(mv_getStatusFlags(), 8ul);
    }

    // Any process of the user may send the message: a code nobody knows is
    // refused without an internal assertion; only the peer's is logged.
    void unknownCodesAreRefusedWithoutAssertion()
    {
        KltPlatformApi::LogCapture::clear();
        QCOMPARE(send({99, 1, Stranger, {}}), 0);
        // This code lies above the largest signed 32-bit number, 2147483647, and together with a
        // negative value and sender 0 it must still end in a plain refusal.
        QCOMPARE(send({4000000000ul, -1, 0, {}}), 0);
        QVERIFY(KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Warning).isEmpty());
        QCOMPARE(send({100, long(Peer), Peer, {}}), 1);
        QCOMPARE(send({108, 1, Stranger, {}}), 0);
        QCOMPARE(send({108, 1, Peer, {}}), 0);
        QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
        // The exact list matters: four messages with unknown codes were refused above, and just
        // one of them may have left a line.
        QCOMPARE(KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Warning),
                 QStringList({"Mandantenverwaltung: unbekannte Nachricht 108 abgewiesen"}));
    }

    void recordsGoToTheirPlaces()
    {
        QCOMPARE(send({100, long(Peer), Peer, {}}), 1);
        QCOMPARE(send({103, 1, Peer, record("/m/Muster 2018")}), 1);
        QCOMPARE(send({104, 1, Peer, record("/m/mandanten.db")}), 1);
        QCOMPARE(mv_getFallDateiName(), QStringLiteral("/m/Muster 2018"));
        QCOMPARE(mv_getDatenbankName(), QStringLiteral("/m/mandanten.db"));
        QCOMPARE(mv_getFileName(), QString());
    }

    void caseYear_data()
    {
        QTest::addColumn<QByteArrayList>("names");
        QTest::addColumn<int>("year");
        QTest::newRow("none seen") << QByteArrayList{} << 0;
        QTest::newRow("nine characters ending in 2019") << QByteArrayList{"Fall 2019"} << 2019;
        // The name needs at least nine characters. "Fall 2019" has nine and gives its last four,
        // 2019; "Fal 2020" has eight and is passed over, so the earlier 2019 stays. A long enough
        // name without digits at the end overwrites the year with 0.
        QTest::newRow("eight characters leave the year") << QByteArrayList{"Fall 2019", "Fal 2020"} << 2019;
        QTest::newRow("no digits give 0") << QByteArrayList{"Fall 2019", "Muster.quon"} << 0;
        QTest::newRow("in UTF-8") << QByteArrayList{"Müller 2018"} << 2018;
    }
    void caseYear()
    {
        QFETCH(QByteArrayList, names);
        QFETCH(int, year);
        send({100, long(Peer), Peer, {}});
        // The year is taken whenever it is asked for.
        for (const QByteArray& n : names) {
            // Asking works the year out and keeps it. Without the question after each name, 2019
            // would not yet be stored when the shorter "Fal 2020" arrives, and the last call would
            // have nothing to keep.
            QCOMPARE(send({103, 1, Peer, record(n)}), 1);
            mv_getFallJahr();
        }
        QCOMPARE(mv_getFallJahr(), year);
    }

    void answersTravelInTheReply_data()
    {
        QTest::addColumn<unsigned long>("code");
        QTest::addColumn<long>("value");
        QTest::addColumn<qint64>("sender");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("reply");
        QByteArray two(4, '\0');
        // The reply is a four-byte number with the lowest byte first, so 2 travels as 02 00 00 00.
        two[0] = 2;
        QTest::newRow("200 after 106(0) and a save") << 200ul << 1L << Peer << 1 << two;
        QTest::newRow("200 with lParam 0") << 200ul << 0L << Peer << 0 << QByteArray();
        QTest::newRow("a stranger's 200") << 200ul << 1L << Stranger << 0 << QByteArray();
        QTest::newRow("201 without a modal dialog") << 201ul << 1L << Peer << 1 << QByteArray(4, '\0');
    }
    void answersTravelInTheReply()
    {
        QFETCH(unsigned long, code);
        QFETCH(long, value);
        QFETCH(qint64, sender);
        QFETCH(int, result);
        QFETCH(QByteArray, reply);
        send({100, long(Peer), Peer, {}});
        mv_setStatusFlags(1);
        // 106 replaces the flags while mv_setStatusFlags() adds to them: the 1 is cleared to 0
        // here and the save then gives 2. Without the clearing the reply would carry 3.
        QCOMPARE(send({106, 0, Peer, {}}), 1);
        mv_setStatusFlags(2); // the save
        QByteArray got;
        QCOMPARE(send({code, value, sender, {}}, &got), result);
        QCOMPARE(got, reply);
    }

    void thePeerChangeIsReported()
    {
        QList<qint64> told;
        mv_setPeerChangedHook([&told](qint64 pid) { told << pid; });
        send({100, long(Peer), Peer, {}});
        send({100, long(Stranger), Stranger, {}});
        send({100, 0, Peer, {}});
        // The hook holds a reference to the local list and has to go before the list does.
        mv_setPeerChangedHook(nullptr);
        // Three messages give two reports, since the stranger's announcement in between does not
        // change the peer.
        QCOMPARE(told, (QList<qint64>{Peer, 0}));
    }

    void statusFlagsAccumulate()
    {
        mv_setStatusFlags(1);
        mv_setStatusFlags(4);
        QCOMPARE(mv_getStatusFlags(), 5ul);
    }

    void noPeerNoCall()
    {
        QVERIFY(!mv_signalReady());
        QVERIFY(!mv_sendExitCommand());
    }
};

QUON_TEST(TestMvLink)
#include "tst_mvlink.moc"
