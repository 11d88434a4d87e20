#include <mandverw/mvlink.h>
#include <tests/support/testmain.h>

class TestMvLink : public QObject
{
    Q_OBJECT
private slots:
    void init() { mv_reset(); }

    void fileNameField_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("name");
        QByteArray padded("C:/Mandanten/4711.quon");
        padded.append(QByteArray(MvCode::FileNameField - padded.size(), '\0'));
        QTest::newRow("NUL-padded field") << padded << QStringLiteral("C:/Mandanten/4711.quon");
        QTest::newRow("no NUL: ends at the field") << QByteArray(300, 'a') << QString(260, QLatin1Char('a'));
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void fileNameField()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, name);
        QCOMPARE(mv_onMessage(MvCode::FileName, 0, payload), 1L);
        QCOMPARE(mv_getFileName(), name);
    }

    void peerWindowIsKeptUntilDropped()
    {
        QCOMPARE(mv_getPeerWindow(), quintptr(0));
        QCOMPARE(mv_onMessage(MvCode::PeerWindow, 0x1234), 1L);
        QCOMPARE(mv_getPeerWindow(), quintptr(0x1234));
        QCOMPARE(mv_onMessage(MvCode::DropPeer, 0), 1L);
        QCOMPARE(mv_getPeerWindow(), quintptr(0));
        QCOMPARE(mv_onMessage(999, 5), 0L);
    }

    void statusFlagsAccumulate()
    {
        mv_setStatusFlags(1);
        mv_setStatusFlags(4);
        QCOMPARE(mv_getStatusFlags(), 5);
    }
};

QUON_TEST(TestMvLink)
#include "tst_mvlink.moc"
