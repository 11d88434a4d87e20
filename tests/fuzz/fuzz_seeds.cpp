// Writes the seed corpora of the fuzz targets with the program's own
// writers: fuzz_seeds <folder> [rules.bin]. One subfolder per target.
// QUON_FUZZ_SOURCE names the source folder, whose help pages seed the help
// search.
#include <mandverw/mvlink.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/core/boxitem.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/elster/abadaten.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/belegabruf.h>
#include <platform/elster/einspruchdata.h>
#include <platform/elster/elsterapi.h>
#include <platform/elster/jahressteuerdata.h>
#include <platform/gui/zwindialog.h>
#include <platform/imports/aescrypt.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/imports/sks0001.h>
#include <platform/imports/velmo.h>
#include <platform/search/searchindex.h>
#include <platform/system/messagebus.h>
#include <platform/system/wmregistry.h>
#include <steuer/yrmwebportal/yrmwebportal.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <thread>

using namespace KltImport;

namespace {

// Writes one seed and replaces a file of the same name, so a second run over the same folder
// renews the corpus. True means that the file opened and took every byte.
bool put(const QString& folder, const QString& name, const QByteArray& bytes)
{
    // QFile::open creates the file but not its folders, so the target's folder has to exist first.
    // For a folder that is already there this changes nothing.
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath(name));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty array, which a caller cannot tell from an empty
// file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A reader whose first byte picks what the rest is.
QByteArray tagged(char tag, const QByteArray& bytes)
{
    // The tag is the raw byte value, not a digit: tagged(3, x) starts with the byte 0x03, which
    // fuzz_elsteranswer turns into case 3 by its modulo 8.
    return QByteArray(1, tag) + bytes;
}

// The frame MessageBus::send writes for a message, caught by a listener
// that answers nothing.
QByteArray busFrame(const QString& name, quint32 wParam, qint64 lParam, const QByteArray& payload)
{
    QTemporaryDir dir;
    // On Unix an absolute path is taken as the socket's own path, so the socket lies in this
    // call's temporary folder and cannot meet a running program's.
    const QString path = dir.filePath(QStringLiteral("fang"));
    QByteArray caught;
    QLocalServer server;
    if (!server.listen(path))
        return caught;
    // The sender needs its own thread because this one has to accept and read at the same time.
    // The listener is already up by then, and the captured references stay valid because the
    // thread is joined before the function returns.
    std::thread sender([&] { KltPlatformApi::MessageBus::send(path, name, wParam, lParam, payload, 500); });
    if (server.waitForNewConnection(5000)) {
        QLocalSocket* s = server.nextPendingConnection();
        // The frame may arrive in pieces. Reading ends once 300 ms pass without new data or the
        // sender closes the connection.
        while (s->waitForReadyRead(300))
            caught += s->readAll();
        // Closes the connection without an answer. The socket object itself belongs to the server
        // and goes with it.
        s->abort();
    }
    // Needed on both paths, also when no connection came within five seconds: destroying a thread
    // that is still joinable ends the program.
    sender.join();
    return caught;
}

// One client-management message as fuzz_mvmessage reads it.
QByteArray mvMessage(quint32 code, qint32 value, quint8 sender, const QByteArray& record = QByteArray())
{
    // The ten header bytes come first: code at 0, value at 4, sender at 8, half the record length
    // at 9. The byte order is fixed as little-endian, as the target reads it, whatever machine
    // writes the seed.
    QByteArray out(10, '\0');
    qToLittleEndian<quint32>(code, out.data());
    qToLittleEndian<qint32>(value, out.data() + 4);
    out[8] = char(sender);
    // Halving lets one byte describe up to 510 bytes, so a record must have an even length within
    // that limit. With 5 bytes the field would say 2, the target would take 4, and the last byte
    // would be read as the start of the next message.
    out[9] = char(record.size() / 2);
    return out + record;
}

// Builds one complete request. Several results can be joined into one input, because each ends
// exactly where its headers or its counted body end.
QByteArray http(const QByteArray& method, const QByteArray& path, const QByteArray& body = QByteArray(),
                bool withToken = true)
{
    QByteArray r = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Client-Id: fuzz\r\n";
    // The session token exists only while the target runs, so the seed carries the placeholder
    // that fuzz_dienst replaces before it feeds the bytes to the server.
    if (withToken)
        r += "Authorization: Bearer @TOKEN@\r\n";
    // The length counts the body's bytes, so "{}" gives Content-Length: 2. The placeholder stands
    // in the headers, so replacing it with a longer token leaves this count right.
    if (!body.isEmpty())
        r += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

} // namespace

void writeOutsideSeeds(const QDir& root);

// Writes the seeds built from a case and from plain strings itself and leaves the rest to
// writeOutsideSeeds. It returns 2 without a folder argument and 1 when one of its two case files
// cannot be saved, since later seeds are built from them.
int main(int argc, char** argv)
{
    // Qt loads its SQL drivers through the application object, so it has to exist before the help
    // index is written further down.
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "fuzz_seeds <Ordner> [rules.bin]\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(root.path());
    GlobalInst::instance().setSteuerjahr(2024);

    // Case files: a plain case and a protected one.
    Steuer* s = kx_neuesProjekt(0);
    s->setModi(1);
    s->setSteuerjahr(2024);
    DatenBase* rec = s->GetDB(QStringLiteral("Ad_[M]\\Ad0001_"), true);
    // The name mixes characters that markup has to escape with a letter outside ASCII. Together
    // with the amount, date and number below, the saved case holds several kinds of value.
    rec->addVar(QStringLiteral("name"))->setValue(QStringLiteral("Erika <Muster> & \"Söhne\""));
    // The amount is given in cents: 123456 stands for 1,234.56 euros.
    rec->addVar(QStringLiteral("betrag"))->setValue(EuroType::fromCents(123456));
    rec->addVar(QStringLiteral("datum"))->setValue(zDate(QDate(2024, 12, 31)));
    rec->addVar(QStringLiteral("zahl"), DatenTyp(7), 2)->setValue(DatenTyp(3.5));
    const QString plain = root.filePath(QStringLiteral("fall.quon"));
    // Zero means saved. This save has to come before the password properties are made active
    // below, or there would be no unprotected file.
    if (KLT::global::kx_sichernDB(plain, 0) != 0) {
        std::fprintf(stderr, "Falldatei nicht geschrieben\n");
        return 1;
    }
    FilePropertiesDict props;
    FallInfo::setPasswort(props, QStringLiteral("Kennwort"), QStringLiteral("Hinweis"));
    // The active properties are global state that the next save picks up, so the same case is
    // written again, now protected. They stay active until writeOutsideSeeds sets empty ones.
    FallInfo::setActiveProperties(props);
    const QString sealed = root.filePath(QStringLiteral("geschuetzt.quon"));
    if (KLT::global::kx_sichernDB(sealed, 0) != 0)
        return 1;
    // Both targets start from the same two files, so four seeds come out of this loop.
    for (const char* target : {"casefile", "caseheader"}) {
        put(root.filePath(QLatin1String(target)), QStringLiteral("fall"), readAll(plain));
        put(root.filePath(QLatin1String(target)), QStringLiteral("geschuetzt"), readAll(sealed));
    }

    // Besides well-formed comparisons and a set() call, the list holds a comparison of a
    // calculation with a text and one whose right side is missing.
    const char* expressions[] = {"get(aa1_Geburtsdatum)!=badDate()", "!(A) && !(B)", "getPN(getStpflGeburtsdatum)==23.11.1956",
                                 "set(Aa_[M]\\Aa0001_\\aa1_Geburtsdatum,23.11.1956)", "((1+2)*3/4-5)<=\"x\"",
                                 "get(Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Vorname)!="};
    // Counts the seeds within one folder and is raised before use, so the names start at 1. It
    // goes back to 0 before each new folder.
    int n = 0;
    for (const char* e : expressions)
        put(root.filePath(QStringLiteral("expression")), QString::number(++n), e);
    // Next to real macros there is an empty pair of dollar signs and a text without any macro.
    const char* macros[] = {"Steuerjahr $get(aa1_Name)$ und $TR(speichern)", "$$", "Text ohne Makro", "$if(1)$ja$else$nein$endif$"};
    n = 0;
    for (const char* m : macros)
        put(root.filePath(QStringLiteral("macrotext")), QString::number(++n), m);
    const char* commands[] = {"Backstage.Modi(1).OeffneOpenDialog", "Backstage.Modi(1).openlastproject(AB12)",
                              "Backstage.Modi(2).NeuerFall", "Backstage.Close"};
    n = 0;
    for (const char* c : commands)
        put(root.filePath(QStringLiteral("backstagecommand")), QString::number(++n), c);

    // The recent-files list as the store writes it.
    kltDateiXml::instance()->touchFile(plain, 1);
    kltDateiXml::instance()->touchFile(sealed, 2);
    // The seed is the bare option text. fuzz_recentfiles puts its input back under the same option
    // name, so this is just what the store has to read there.
    put(root.filePath(QStringLiteral("recentfiles")), QStringLiteral("1"),
        kxOptionsGlobal::getOptionData(QStringLiteral("LastFilesList"), QString()).toQString().toUtf8());

    // Booking items as their writer writes them.
    QList<KLT::BoxItem> items;
    KLT::ImportBoxItemError error{};
    const QString sample = QStringLiteral("[{\"name\":\"Miete\",\"betrag\":\"-750,00\"}]");
    // The sample is read and written out again, which gives the writer's own form. The
    // hand-written text follows as a second seed, so the reader gets both.
    if (KLT::BoxItem::fromJSON(sample, items, error) && !items.isEmpty())
        put(root.filePath(QStringLiteral("boxitem")), QStringLiteral("1"), KLT::BoxItem::toJSON(items).toUtf8());
    put(root.filePath(QStringLiteral("boxitem")), QStringLiteral("2"), sample.toUtf8());

    // Without the second argument neither the rulesreader nor the categorize folder is written.
    if (argc > 2) {
        put(root.filePath(QStringLiteral("rulesreader")), QStringLiteral("rules.bin"), readAll(QString::fromLocal8Bit(argv[2])));
        // NUL bytes separate the fields, and the rest of each 80-byte row is filled with zeros.
        // The last literal is split before "3500,00" because an octal escape takes up to three
        // digits: "\03500" would be read as "\035" followed by "00".
        const char bookings[][80] = {"Stadtwerke\0Abschlag Strom Juni\0-85,00\0\0\0DE0012",
                                     "Finanzamt\0Einkommensteuer 2023\0-1200,00", "Arbeitgeber GmbH\0Gehalt\0" "3500,00"};
        n = 0;
        // The explicit length keeps the embedded NULs and the padding. Without it the first seed
        // would end after "Stadtwerke".
        for (const char* b : bookings)
            put(root.filePath(QStringLiteral("categorize")), QString::number(++n), QByteArray(b, 80));
    }
    writeOutsideSeeds(root);
    std::printf("Startkorpora in %s geschrieben\n", argv[1]);
    return 0;
}

// Fills the program's own data objects, serialises each and files the bytes under the targets that
// read them; some bytes serve several targets, with a different tag in front. The case blocks near
// the end change the global active properties and project 0.
void writeOutsideSeeds(const QDir& root)
{
    auto folder = [&root](const char* target) { return root.filePath(QLatin1String(target)); };
    int n = 0;

    // Bank CSV exports as banks write them; one names no account.
    const QByteArray header = "Buchungstag;Valuta;Auftraggeber/Empfänger;Verwendungszweck;IBAN;Betrag\n";
    // The second booking has a semicolon inside one quoted field and a line break inside another,
    // so this record spans two lines. Its amount uses a thousands point and a decimal comma.
    put(folder("bankcsv"), QStringLiteral("1"),
        "Konto;DE02120300000000202051\n\n" + header + "02.01.2024;02.01.2024;Bäckerei Korn;Brötchen;;-3,20\n"
        "03.01.2024;03.01.2024;\"Müller; Söhne\";\"Rechnung 12\nKunde 4711\";DE89370400440532013000;1.234,56\n");
    put(folder("bankcsv"), QStringLiteral("2"), header + "02.01.2024;02.01.2024;;;;-3,20\n");

    // JSON as the program's writers write it.
    ElsterAPI::SteuerbescheidData bescheid;
    bescheid.steuernummer = QStringLiteral("13/815/08150");
    bescheid.finanzamt = QStringLiteral("Finanzamt Köln-Mitte");
    bescheid.jahr = 2023;
    bescheid.bescheiddatum = QDate(2024, 6, 1);
    bescheid.ticket = QStringLiteral("FA1");
    bescheid.festgesetzt = -123456;
    bescheid.werte = {{QStringLiteral("FestzusetzendeEinkommensteuer"), QStringLiteral("523100")}};
    const QByteArray bescheidJson = ElsterAPI::Steuerbescheid(bescheid, QStringLiteral("Hinweis")).toJson(QJsonDocument::Indented);
    ElsterAPI::EinspruchData einspruch;
    einspruch.setJahr(2023);
    const QByteArray einspruchJson = einspruch.toJson();
    ElsterAPI::JahressteuerData jahr;
    jahr.setJahr(2023);
    const QByteArray jahrJson = jahr.toJson();
    KLT::ABADaten aba;
    aba.kontoId = QStringLiteral("K1");
    aba.kontoName = QStringLiteral("anna");
    const QByteArray abaJson = aba.toJSON().toUtf8();
    kltAbgabeDaten abgabe;
    abgabe.setVorgang(1);
    abgabe.setJahr(2023);
    abgabe.setDatenart(1);
    const QByteArray abgabeJson = abgabe.toJson();
    kltVaStDaten beleg;
    beleg.jahr = 2023;
    // The record is wrapped in an array, one of the two shapes fuzz_elsteranswer accepts; a single
    // object would be read as an array of one.
    const QByteArray belegJson = QJsonDocument(QJsonArray{beleg.toJsonObject()}).toJson();
    n = 0;
    for (const QByteArray& j : {bescheidJson, einspruchJson, jahrJson, abaJson, abgabeJson, belegJson})
        put(folder("jsonreader"), QString::number(++n), j);
    // Continues the count after the six written documents, so this is seed 7. It names "a" twice
    // on one level, which the reader is meant to refuse.
    put(folder("jsonreader"), QString::number(++n), R"({"a":{"b":1},"a":0})");

    // The tax office's answers and the stored forms, each behind its tag.
    put(folder("elsteranswer"), QStringLiteral("antwort"), tagged(0, R"({"id":"T1","status":"ok","ticket":"FA1"})"));
    put(folder("elsteranswer"), QStringLiteral("bescheid"), tagged(1, bescheidJson));
    // The same assessment as in the seed before, but as data-set text instead of JSON, for the
    // reader behind tag 2.
    put(folder("elsteranswer"), QStringLiteral("datensatz"), tagged(2, bescheid.toString().toUtf8()));
    put(folder("elsteranswer"), QStringLiteral("belege"), tagged(3, belegJson));
    put(folder("elsteranswer"), QStringLiteral("abgabe"), tagged(4, abgabeJson));
    put(folder("elsteranswer"), QStringLiteral("einspruch"), tagged(5, einspruchJson));
    put(folder("elsteranswer"), QStringLiteral("jahr"), tagged(6, jahrJson));
    put(folder("elsteranswer"), QStringLiteral("aba"), tagged(7, abaJson));

    // Other programs' hand-overs: a reading result and an annual data export.
    VelmoImportHeader vh;
    vh.setVZ(2023);
    vh.setStrNr(QStringLiteral("13/815/08150"));
    ElsterFeldTable felder;
    felder.insert(QStringLiteral("0100201"), ElsterFeld(QStringLiteral("0100201"), QStringLiteral("Muster")));
    // fuzz_imports takes the tag modulo 3: 0 and 1 go to Velmo::import, which is also given that
    // number, and 2 goes to the XML reader of the annual data.
    put(folder("imports"), QStringLiteral("velmo"), tagged(0, Velmo::toJson(vh, felder).toUtf8()));
    ElsterAPI::JahressteuerData::Record feld;
    feld.kennzahl = QStringLiteral("0100201");
    feld.wert = QStringLiteral("Muster");
    ElsterAPI::JahressteuerData export2023;
    export2023.setJahr(2023);
    export2023.recordList().append(feld);
    put(folder("imports"), QStringLiteral("export"), tagged(2, export2023.toXML().toUtf8()));
    // The XML is the same as in the previous seed; only the tag differs, so Velmo::import gets it
    // with 1 as its second argument.
    put(folder("imports"), QStringLiteral("export-velmo"), tagged(1, export2023.toXML().toUtf8()));

    // Encrypted exports with the target's password, with few rounds: each
    // round costs the same with more, only slower.
    put(folder("aescrypt"), QStringLiteral("export"), AESCrypt::encrypt(export2023.toXML().toUtf8(), QStringLiteral("Kennwort"), 1000));
    // Four bytes of text are less than one 16-byte AES block.
    put(folder("aescrypt"), QStringLiteral("kurz"), AESCrypt::encrypt("kurz", QStringLiteral("Kennwort"), 1));

    // The association portal: requests as the program frames them, an answer.
    put(folder("portal"), QStringLiteral("1"), KLT_YrmWebPortal::mgListeRequest(QStringLiteral("4711"), QStringLiteral("R1")).toUtf8());
    // The name holds an umlaut, an ampersand and angle brackets, so the frame has to carry markup
    // characters inside a value.
    put(folder("portal"), QStringLiteral("2"),
        KLT_YrmWebPortal::requestFrame({{QStringLiteral("MGNr"), QStringLiteral("4711")},
                                        {QStringLiteral("Name"), QStringLiteral("Müller & <Söhne>")},
                                        {QStringLiteral("Geb"), QStringLiteral("01.02.1960 00:00:00")}})
            .toUtf8());

    // Dialog pages written by the program's page writer.
    kxDialogXmlWriter w;
    // Each start() is closed by one end(), six of each. The nesting is main, dialog, then control
    // with its condition, and after that plausis with a control of its own.
    w.start(QStringLiteral("main"));
    w.start(QStringLiteral("dialog"));
    w.macroText(QStringLiteral("title"), QStringLiteral("Seite $get(t)$"));
    w.start(QStringLiteral("control"));
    w.attribute(QStringLiteral("ctrltype"), QStringLiteral("kxEdit"));
    w.idAttribute(QStringLiteral("varname"), QStringLiteral("t"));
    w.outsideText(QStringLiteral("text"), QStringLiteral("Name <b>fremd</b>"));
    w.start(QStringLiteral("condition"));
    w.attribute(QStringLiteral("action"), QStringLiteral("hide"));
    w.cdata(QStringLiteral("get(a)==2"));
    // Closes the condition and then the control, so that plausis becomes a child of the dialog and
    // not of the control.
    w.end();
    w.end();
    w.start(QStringLiteral("plausis"));
    w.start(QStringLiteral("control"));
    w.attribute(QStringLiteral("ctrltype"), QStringLiteral("kxPlausiBox"));
    w.attribute(QStringLiteral("important"), QStringLiteral("error"));
    w.idAttribute(QStringLiteral("varname"), QStringLiteral("p"));
    w.macroText(QStringLiteral("text"), QStringLiteral("Bitte prüfen"));
    w.end();
    w.end();
    w.end();
    w.end();
    put(folder("dialogpage"), QStringLiteral("geschrieben"), w.finish().toUtf8());

    // Client-management messages: the peer announces itself and hands over its records.
    QByteArray record("/home/u/Mandanten/Muster 2023.quon");
    // Fills the record with NULs to the fixed size. mvMessage stores half the length in one byte,
    // so that size has to be even and at most 510.
    record.append(QByteArray(MvCode::RecordSize - record.size(), '\0'));
    // The order matters. The first announcement has an odd value, so fuzz_mvmessage replaces it
    // with the sender's process number, 4242 for sender 1, and the messages from sender 1 then
    // come from the announced process. Sender 2 stands for a different process. The closing
    // announcement has the value 0, which is even and passes unchanged.
    put(folder("mvmessage"), QStringLiteral("1"),
        mvMessage(MvCode::Announce, 1, 1) + mvMessage(MvCode::PeerWindow, 77, 1) + mvMessage(MvCode::FileName, 1, 1, record)
            + mvMessage(MvCode::CaseFileName, 1, 1, record) + mvMessage(MvCode::ClientNumber, 17, 2)
            + mvMessage(MvCode::ReadStatus, 1, 1) + mvMessage(99, 1, 2) + mvMessage(MvCode::Announce, 0, 1));
    put(folder("busframe"), QStringLiteral("announce"),
        busFrame(QString::fromLatin1(wmmsg::MvMessage), MvCode::Announce, qint64(QCoreApplication::applicationPid()), {}));
    put(folder("busframe"), QStringLiteral("record"), busFrame(QString::fromLatin1(wmmsg::MvMessage), MvCode::FileName, 1, record));
    // Two frames in one seed, the second with a message name made up for this purpose and a
    // one-byte payload.
    put(folder("busframe"), QStringLiteral("foreground"),
        busFrame(QString::fromLatin1(wmmsg::SetForegroundWindow), 0, 0, {}) + busFrame(QStringLiteral("UNBEKANNT"), 1, 2, "x"));

    // Requests to the stand-in service as the cloud client sends them.
    n = 0;
    // The login uses the account that fuzz_dienst sets up and goes without a token. The other
    // requests carry the placeholder and so reach the calls behind the login.
    for (const QByteArray& r : {http("POST", "/api/v1/login", R"({"name":"anna","password":"anna-pw"})", false),
                                http("GET", "/api/v1/session"), http("GET", "/api/v1/files"),
                                http("POST", "/api/v1/files", R"({"name":"Fall 2023.quon","year":2023})"),
                                http("PUT", "/api/v1/files/1/content", "QUONFALL"), http("GET", "/api/v1/files/1/content"),
                                http("POST", "/api/v1/files/1/lock", "{}"), http("GET", "/api/v1/box/documents?year=2023"),
                                http("GET", "/api/v1/banking/accounts"), http("POST", "/api/v1/sending/returns", R"({"jahr":2023})"),
                                http("GET", "/api/v1/retrieval/requests"), http("POST", "/api/v1/logout", "{}")})
        put(folder("dienst"), QString::number(++n), r);
    // Two requests on one connection. The ping has no body, so the second request starts right
    // after its blank line, and the target's loop reads on while bytes are left.
    put(folder("dienst"), QStringLiteral("keepalive"), http("GET", "/api/v1/ping", {}, false) + http("GET", "/api/v1/files"));

    // The help search: pages and queries, and an index file as its writer lays it out.
    n = 0;
    // Tag 0 is even, so fuzz_helpsearch uses the text both as a page and as a query. The second
    // one is full of FTS5's own syntax, which the query parser has to turn into something the
    // index accepts.
    for (const QByteArray& q : {QByteArray("Werbungskosten Arbeitszimmer"), QByteArray("\"Kind\" OR NEAR(a b) * ^x"),
                                QByteArray("der die das")})
        put(folder("helpsearch"), QString::number(++n), tagged(0, q));
    const QByteArray source = qgetenv("QUON_FUZZ_SOURCE");
    if (!source.isEmpty()) {
        // Takes at most 20 pages. The iterator gives no fixed order, so which ones they are can
        // differ between machines. A page that cannot be opened still uses up its number.
        QDirIterator it(QString::fromLocal8Bit(source) + QStringLiteral("/resources/help"), {QStringLiteral("*.html")},
                        QDir::Files, QDirIterator::Subdirectories);
        for (int pages = 0; it.hasNext() && pages < 20; ++pages) {
            QFile page(it.next());
            if (page.open(QIODevice::ReadOnly))
                put(folder("helpsearch"), QStringLiteral("seite%1").arg(pages), tagged(0, page.readAll()));
        }
    }
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("index.db"));
        {
            // The connection lives only in this inner block, so it is gone before the file is read
            // as a seed.
            KLT::SearchIndex::Connection c(file);
            QString error;
            if (c.isOpen() && KLT::SearchIndex::createPagesTable(c.db(), &error)) {
                QSqlQuery q(c.db());
                // The body contains the words of both searches that fuzz_helpsearch runs, "Steuer
                // Werbungskosten" and "Kind", so the seed can lead to hits and not only to empty
                // results.
                q.exec(QStringLiteral("INSERT INTO pages(title, body, target) VALUES ('Werbungskosten', "
                                      "'Steuer Werbungskosten Kind Arbeitszimmer', 'hilfe/wk.html')"));
                q.exec(QStringLiteral("INSERT OR REPLACE INTO meta(key, value) VALUES ('version', '1')"));
            }
        }
        put(folder("helpsearch"), QStringLiteral("index"), tagged(1, readAll(file)));
    }
    // The ELSTER XML import: the export as a file, encrypted, and as text.
    ElsterAPI::JahressteuerData export2024;
    export2024.setJahr(2024);
    export2024.recordList().append(feld);
    const QByteArray xml2024 = export2024.toXML().toUtf8();
    // fuzz_elsterxml reads the tag as bits: bit 0 asks for the year 2024, bit 1 chooses text over
    // a file. Tag 1 is therefore a file for 2024 and tag 3 a text for 2024, matching the year set
    // above.
    put(folder("elsterxml"), QStringLiteral("datei"), tagged(1, xml2024));
    put(folder("elsterxml"), QStringLiteral("text"), tagged(3, xml2024));
    put(folder("elsterxml"), QStringLiteral("verschluesselt"), tagged(1, AESCrypt::encrypt(xml2024, QStringLiteral("Kennwort"), 1000)));

    // The logbook's exchange file as the format describes it.
    put(folder("logbookxml"), QStringLiteral("1"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fahrtenbuch version=\"1\">\n"
        "  <fahrzeug id=\"a\" kennzeichen=\"B-QX 123\" art=\"0\" marke=\"Kombi\" kilometerstand=\"20000\"/>\n"
        "  <fahrer id=\"p1\" name=\"Muster\" vorname=\"Max\" strasse=\"\" plz=\"\" ort=\"\"/>\n"
        "  <fahrt fahrzeug=\"a\" fahrer=\"p1\" art=\"0\" start=\"Berlin\" ziel=\"Potsdam\" ueber=\"\" zweck=\"Kundenbesuch\"\n"
        "         abfahrt=\"2019-03-01T08:00\" kmabfahrt=\"20000\" ankunft=\"2019-03-01T09:15\" kmankunft=\"20042\"/>\n"
        "  <beleg fahrzeug=\"a\" datum=\"2019-03-02\" betrag=\"45.10\" bezeichnung=\"Tanken\"/>\n"
        "</fahrtenbuch>\n");

    // A case with an advance return, a recapitulative statement and a
    // wage-tax registration; the office's data sets of them.
    {
        // Drops the password properties that main() left active, so the cases saved from here on
        // are written without protection.
        FallInfo::setActiveProperties(FilePropertiesDict());
        Steuer* va = kx_neuesProjekt(0);
        va->setModi(1);
        va->setSteuerjahr(2024);
        DatenBase* r = va->GetDB(QStringLiteral("Va_[M]\\Va0010_{1}"), true);
        r->addVar(QStringLiteral("va10_Zeitraum"))->setValue(DatenTyp(41));
        r->addVar(QStringLiteral("va10_Steuernummer"))->setValue(QStringLiteral("21/815/08150"));
        r->addVar(QStringLiteral("va10_Kz81"))->setValue(EuroType::fromCents(1000000));
        r->addVar(QStringLiteral("va10_Kz66"))->setValue(EuroType::fromCents(12345));
        DatenBase* l = va->GetDB(QStringLiteral("Va_[M]\\Lsta0001_{1}"), true);
        l->addVar(QStringLiteral("va10_Zeitraum"))->setValue(DatenTyp(3));
        const QString vaFile = QDir(folder("ustva")).filePath(QStringLiteral("fall.quon"));
        // The case is saved straight into this folder before put() could create it.
        QDir().mkpath(folder("ustva"));
        if (KLT::global::kx_sichernDB(vaFile, 0) == 0) {
            const QByteArray bytes = readAll(vaFile);
            // The saving function writes to a path, so the file is only a step on the way. It has
            // to go, because left in the corpus it would be an input without a tag.
            QFile::remove(vaFile);
            put(folder("ustva"), QStringLiteral("fall"), tagged(0, bytes));
        }
        // Repeats the period, tax number and first amount of the case above: 1000000 cents are
        // 10,000.00 euros.
        const QJsonObject set{{QStringLiteral("datenart"), 5}, {QStringLiteral("jahr"), 2024},
                              {QStringLiteral("zeitraum"), 41}, {QStringLiteral("steuernummer"), QStringLiteral("21/815/08150")},
                              {QStringLiteral("kennzahlen"), QJsonObject{{QStringLiteral("81"), 1000000}, {QStringLiteral("83"), 177655}}}};
        put(folder("ustva"), QStringLiteral("datensatz"), tagged(1, QJsonDocument(set).toJson()));
    }

    // A case whose booking table holds imported bookings (packed rows).
    {
        Steuer* bk = kx_neuesProjekt(0);
        bk->setModi(1);
        bk->setSteuerjahr(2024);
        const KLT::BankCsvResult csv = KLT::BankCsvReader::read(
            "IBAN;DE02120300000000202051\nBuchungstag;Empfänger;Verwendungszweck;Betrag\n"
            "01.02.2024;Tankstelle;Karte;-20,00\n02.02.2024;Bäcker;Brot;-3,10\n03.02.2024;Firma;Gehalt;2.500,00\n");
        Sks0001_ table(bk);
        int first = 0, second = 0, third = 0;
        // The rows come from the program's own CSV reader and table, so the saved case has them in
        // the form an import leaves behind.
        table.setBookingsFromCSV(csv.account, csv.boxItems(), first, second, third);
        const QString bkFile = QDir(folder("bookingrows")).filePath(QStringLiteral("fall.quon"));
        QDir().mkpath(folder("bookingrows"));
        if (KLT::global::kx_sichernDB(bkFile, 0) == 0) {
            const QByteArray bytes = readAll(bkFile);
            QFile::remove(bkFile);
            // Stored without a tag, unlike the case in the ustva folder.
            put(folder("bookingrows"), QStringLiteral("fall"), bytes);
        }
    }
    // The form import: one file of each kind, as the exchange format is
    // written (the other programs write these; the target's case is of 2024).
    {
        const QByteArray rental = "<Formularimport art=\"Vermietung\" jahr=\"2024\" quelle=\"Vermieter\">\n"
                                  "  <Datensatz pfad=\"V_[M]\\V0000_\\V0001_\">\n"
                                  "    <Feld name=\"Einnahmen\">9.600,00</Feld>\n"
                                  "    <Feld name=\"Werbungskosten\">3.250,40</Feld>\n"
                                  "  </Datensatz>\n</Formularimport>\n";
        // The tag is the index into the kinds array of fuzz_formularimport: 0 is Vermieter, 2 is
        // Minijob, 3 is Zuzahlung.
        put(folder("formularimport"), QStringLiteral("vermietung"), tagged(0, rental));
        put(folder("formularimport"), QStringLiteral("minijob"),
            tagged(2, "<Formularimport art=\"Minijob\" jahr=\"2024\">\n  <Datensatz pfad=\"Hh_[M]\\Hh0001_\">\n"
                      "    <Feld name=\"MiniJobs\">1.200</Feld>\n  </Datensatz>\n</Formularimport>\n"));
        // This record names its path but holds no field, so the seed covers an import without
        // values.
        put(folder("formularimport"), QStringLiteral("zuzahlung"),
            tagged(3, "<Formularimport art=\"Zuzahlung\" jahr=\"2024\">\n  <Datensatz pfad=\"Ab_[M]\\Ab0001_\">\n"
                      "  </Datensatz>\n</Formularimport>\n"));
    }
}
