// Connecting the client database the peer named, and the case processing
// dates between the case's FileProperties and FallAngaben, on real files.
#include "clientdb.h"

#include <mandverw/mvdlg.h>
#include <platform/core/varkelparameter.h>
#include <tests/support/testmain.h>

#include <QDate>
#include <QDir>

namespace {
constexpr qint64 Peer = 4242;

// The apostrophes and the semicolon would break a statement this text was pasted into, and the
// umlaut shows up a wrong encoding; datesRoundTrip() expects exactly this text back from the
// Notizen column.
const QString Note = QStringLiteral("Rückfrage beim Mandanten; 'Beleg' fehlt");

// Every key of the mapping, dates from 1 March 2019 on, one day apart.
FilePropertiesDict fullDict()
{
    FilePropertiesDict d;
    // The position in this list fixes the date: entry i gets 1 March 2019 plus i days, so the
    // first key holds 2019-03-01, which datesRoundTrip() looks for in DatumUnterlagen, and the
    // thirteenth holds 2019-03-13. A key put in front would shift that expectation.
    const QStringList keys{"BearbeitungUnterlagenErhaltenAm", "BearbeitungAbgabefrist", "BearbeitungErklaerungErstelltAm",
                           "BearbeitungErklaerungAnMandant", "BearbeitungErklaerungAnFinanzamt",
                           "BearbeitungBescheidErhaltenAm", "BearbeitungBescheidDatum", "BearbeitungFristablauf",
                           "BearbeitungBescheidGeprueftAm", "BearbeitungBescheidEinspruchAm",
                           "BearbeitungFolgebescheidErhaltenAm", "BearbeitungFolgeeinspruchAm",
                           "BearbeitungFallAbgeschlossenAm"};
    for (int i = 0; i < keys.size(); ++i)
        d.insert(keys.at(i), DatenTyp(QDate(2019, 3, 1).addDays(i)));
    d.insert(QStringLiteral("BearbeitungErklaerungBearbeiter"), DatenTyp(QStringLiteral("JM")));
    d.insert(QStringLiteral("BearbeitungBescheidBearbeiter"), DatenTyp(QStringLiteral("KS")));
    d.insert(QStringLiteral("BearbeitungBescheidEinspruchBearbeiter"), DatenTyp(QStringLiteral("LB")));
    d.insert(QStringLiteral("FallNotiz"), DatenTyp(Note));
    return d;
}

} // namespace

// The tests hand a database path over with mvHandOver(), connect with mv_connectMandantDB() and
// then look at GetMandantGlobal(1), at the rows or at the dictionary. The link's state and that
// global object outlast a test, so init() and cleanup() have to bring both back.
class TestMvDb : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        mv_reset();
        VarkelParameter::setMVMode(1);
    }
    void cleanup()
    {
        // The global object would carry this test's connection and rows into the next one;
        // databasePath() runs after connection() and expects to find no connection at all.
        GetMandantGlobal(1)->reset();
        VarkelParameter::setMVMode(0);
        mv_reset();
    }

    // The same client keeps the connection and its rows, another client
    // is read afresh; the numbers always follow the peer.
    void connection_data()
    {
        QTest::addColumn<unsigned long>("first");
        QTest::addColumn<unsigned long>("second");
        QTest::addColumn<bool>("secondConnects"); // the second call answers a connection
        QTest::addColumn<QString>("dir");         // the client folder afterwards
        QTest::newRow("the same client keeps the connection") << 7ul << 7ul << false << QStringLiteral("Meier");
        QTest::newRow("another client rebinds") << 7ul << 8ul << true << QStringLiteral("Schulz");
        // Client 0 does not count as the same client as before: the second call connects again
        // although the number is unchanged, and the folder stays empty.
        QTest::newRow("client 0 reads no folder") << 0ul << 0ul << true << QString();
    }
    void connection()
    {
        QFETCH(unsigned long, first);
        QFETCH(unsigned long, second);
        QFETCH(bool, secondConnects);
        QFETCH(QString, dir);
        ClientDb db;
        db.exec(QStringLiteral("INSERT INTO Mandanten VALUES (7, 'M-007', 'Meier', 'Meier')"));
        db.exec(QStringLiteral("INSERT INTO Mandanten VALUES (8, 'M-008', 'Schulz', 'Schulz')"));
        // The case file's name is given only here. Its last four characters are the year, and the
        // hand-over below leaves the name out, yet GetFallJahr() still has to answer 2018.
        mvHandOver(Peer, db.path, first, 3, QStringLiteral("/mandanten/Meier/Meier 2018"));
        QVERIFY(mv_connectMandantDB());
        MandantGlobal* g = GetMandantGlobal(1);
        QSqlDatabase* connection = g->GetDBConnectMandant_Ptr();
        QVERIFY(connection);

        mvHandOver(Peer, db.path, second, 4);
        // Null has two meanings for a caller. Here it says that client 7 was already connected and
        // nothing new was opened, and the connection pointer is still there afterwards; in
        // databasePath() it says that connecting failed, and there the pointer is null too.
        QCOMPARE(mv_connectMandantDB() != nullptr, secondConnects);
        QCOMPARE(g->GetMandantNr(), second);
        QCOMPARE(g->GetFallNr(), 4ul);
        QCOMPARE(g->GetFallJahr(), 2018);
        QCOMPARE(g->GetMandantDir(), dir);
        QCOMPARE(QDir::fromNativeSeparators(g->GetMandantenDir()), QFileInfo(db.path).absolutePath());
        QVERIFY(g->GetDBConnectMandant_Ptr());
    }

    // The peer's path must name a database that is there; none is created.
    void databasePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("relative") << QStringLiteral("mandanten.db");
        QTest::newRow("missing") << QStringLiteral("/nicht/da/mandanten.db");
        QTest::newRow("empty") << QString();
    }
    void databasePath()
    {
        QFETCH(QString, path);
        mvHandOver(Peer, path, 7, 3);
        QCOMPARE(mv_connectMandantDB(), nullptr);
        QVERIFY(!GetMandantGlobal(1)->GetDBConnectMandant_Ptr());
        // SQLite creates a missing file on opening, so a relative name opened without a check
        // would leave mandanten.db in the working directory. An empty path names no file and is
        // let through.
        QVERIFY(!QFileInfo::exists(path) || path.isEmpty());
    }

    // Into FallAngaben and back: what the case holds comes back unchanged.
    void datesRoundTrip_data()
    {
        QTest::addColumn<unsigned long>("client");
        QTest::addColumn<unsigned long>("fall");
        QTest::addColumn<bool>("empty"); // a case without any processing data
        QTest::newRow("all dates, texts and a note with ' and ;") << 7ul << 3ul << false;
        QTest::newRow("a case without processing data empties the row") << 7ul << 3ul << true;
        QTest::newRow("client and case 0 address the rows with 0") << 0ul << 0ul << false;
    }
    void datesRoundTrip()
    {
        QFETCH(unsigned long, client);
        QFETCH(unsigned long, fall);
        QFETCH(bool, empty);
        ClientDb db;
        db.exec(QStringLiteral("INSERT INTO Mandanten VALUES (?, 'M-007', 'Meier', 'Meier')"), {qulonglong(client)});
        // The old date and note differ from what either kind of row writes, so an overwritten or
        // emptied column can be told from an untouched one.
        db.exec(QStringLiteral("INSERT INTO FallAngaben (MandantNr, FallNr, DatumUnterlagen, Notizen) VALUES (?, ?, '2018-01-02', 'alt')"),
                {qulonglong(client), qulonglong(fall)});
        // This bystander row notices an UPDATE whose WHERE clause is too wide: its note must still
        // read 'fremd', and the count of two shows that no row was added for the case.
        db.exec(QStringLiteral("INSERT INTO FallAngaben (MandantNr, FallNr, Notizen) VALUES (99, 99, 'fremd')"));
        mvHandOver(Peer, db.path, client, fall);
        mv_connectMandantDB();

        FilePropertiesDict out = empty ? FilePropertiesDict() : fullDict();
        // The flag gives the direction: true writes the dictionary into FallAngaben, false fills
        // the dictionary from it. The call answers 1 on success, also when there are no rows to
        // read, and -1 when the database refuses the update.
        QCOMPARE(mv_updateBearbeitungsdaten(&out, true), 1);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM FallAngaben")).toInt(), 2); // no row made
        QCOMPARE(db.value(QStringLiteral("SELECT Notizen FROM FallAngaben WHERE MandantNr = 99")).toString(),
                 QStringLiteral("fremd"));
        const QVariant stored = db.value(QStringLiteral("SELECT DatumUnterlagen FROM FallAngaben WHERE MandantNr = ?"),
                                         {qulonglong(client)});
        // The emptied column has to hold NULL, not the old 2018-01-02.
        QCOMPARE(stored.isNull(), empty);
        if (!empty) {
            QCOMPARE(stored.toString(), QStringLiteral("2019-03-01"));
            QCOMPARE(db.value(QStringLiteral("SELECT Notizen FROM FallAngaben WHERE MandantNr = ?"), {qulonglong(client)})
                         .toString(),
                     Note);
        }

        // Back into a dictionary holding other values: every key is replaced.
        GetMandantGlobal(1)->reset();
        // Connecting the same client again would keep the rows already held, so the reset before
        // this is what makes the values come from the file.
        mv_connectMandantDB();
        FilePropertiesDict in = fullDict();
        in.insert(QStringLiteral("BearbeitungAbgabefrist"), DatenTyp(QDate(2000, 1, 1)));
        QCOMPARE(mv_updateBearbeitungsdaten(&in, false), 1);
        const FilePropertiesDict expected = empty ? FilePropertiesDict() : fullDict();
        const FilePropertiesDict all = fullDict();
        // The loop runs over the keys of the full dictionary, because the expected one is empty
        // for a case without data and would compare nothing.
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            QCOMPARE(in.value(it.key()).toQString(), expected.value(it.key()).toQString());
        QCOMPARE(in.value(QStringLiteral("SteuerpflichtigerMandantennummer")).toQString(), QStringLiteral("M-007"));
    }

    // Without the client's or the case's row nothing of the dictionary changes.
    void missingRowsChangeNothing()
    {
        ClientDb db;
        mvHandOver(Peer, db.path, 7, 3);
        mv_connectMandantDB();
        FilePropertiesDict d = fullDict();
        d.insert(QStringLiteral("SteuerpflichtigerMandantennummer"), DatenTyp(QStringLiteral("bisher")));
        QCOMPARE(mv_updateBearbeitungsdaten(&d, false), 1);
        FilePropertiesDict expected = fullDict();
        expected.insert(QStringLiteral("SteuerpflichtigerMandantennummer"), DatenTyp(QStringLiteral("bisher")));
        QCOMPARE(d.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(d.value(it.key()).toQString(), it.value().toQString());
    }

    // An update the database refuses is reported, not taken as done.
    void refusedUpdateIsReported()
    {
        ClientDb db;
        db.exec(QStringLiteral("INSERT INTO FallAngaben (MandantNr, FallNr, Notizen) VALUES (7, 3, 'alt')"));
        // The trigger aborts an UPDATE on this table but leaves reading and connecting alone, so
        // the failure comes from the write itself and not from the connection or a missing row.
        db.exec(QStringLiteral("CREATE TRIGGER gesperrt BEFORE UPDATE ON FallAngaben BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
        mvHandOver(Peer, db.path, 7, 3);
        mv_connectMandantDB();
        FilePropertiesDict d = fullDict();
        QCOMPARE(mv_updateBearbeitungsdaten(&d, true), -1);
        QCOMPARE(db.value(QStringLiteral("SELECT Notizen FROM FallAngaben")).toString(), QStringLiteral("alt"));
    }
};

QUON_TEST(TestMvDb)
#include "tst_mvdb.moc"
