// The connector: the login and one exchange with the component as a second
// process (its command line, the password on standard input, the files and
// their modes, each failure it can play).
#include "portalfixture.h"

#include <tests/support/testmain.h>

#include <QDomDocument>
#include <QRegularExpression>
#include <QTextCodec>

namespace {

// A request with a single member number, used where the content of the request does not matter.
// commandLine() compares the text the component received with this constant as a whole, so the
// line feeds and the indentation count as well.
const QString Frame = QStringLiteral("<MGListe>\n   <MG>\n      <MGNr><![CDATA[901]]></MGNr>\n   </MG>\n</MGListe>\n");

// The expectation has to be in place before portal.login() runs, because the script answers the
// login with member 4711 and the password "geheim". If login() fails, the short circuit skips
// verify() and the result is false.
bool loggedIn(KLT_YrmWebPortal& portal)
{
    Ia::ScriptGuard script;
    expectLogin(script, QStringLiteral("4711"), QStringLiteral("geheim"));
    return portal.login() && script.verify();
}

} // namespace

class TestYrmConnector : public QObject
{
    Q_OBJECT
private slots:
    // No login is made here, and the error is still the one about the missing component. The
    // installation is therefore checked before the request can get as far as a file in the home
    // folder.
    void missingComponentWritesNothing()
    {
        PortalFixture f;
        QTemporaryDir empty;
        // Set after the fixture is built, so that this empty folder is the one in force when
        // sendRequest() looks for the component.
        KLT_YrmWebPortal::setProgramFolderForTests(empty.path());
        KLT_YrmWebPortal portal;
        QString answer, error;
        bool neu = false;
        QVERIFY(!portal.sendRequest(QStringLiteral("MGExport"), Frame, &answer, &error, neu));
        QCOMPARE(error, QStringLiteral("Die Komponente zum Zugriff auf das $TR(YRM WebPortal) ist nicht installiert."));
        QVERIFY(!KLT_YrmWebPortal::isInstalled());
        QCOMPARE(PortalFixture::homeFiles(), QStringList());
        // A caller may pass no place for the answer. On this early failure the null pointer must
        // not be written through.
        QVERIFY(!portal.sendRequest(QStringLiteral("MGExport"), Frame, nullptr, &error, neu));
    }

    // The command line in its order, the password only on standard input;
    // "-l" before "-n".
    void commandLine_data()
    {
        QTest::addColumn<bool>("logging");
        QTest::addColumn<bool>("neu");
        QTest::newRow("plain") << false << false;
        QTest::newRow("new member") << false << true;
        QTest::newRow("log") << true << false;
        QTest::newRow("log and new member") << true << true;
    }
    // Makes one complete exchange per row and then reads back what the component recorded about
    // its call: the arguments, whether the password matched, and the request text. The first ten
    // arguments are fixed; whatever the options add comes after them.
    void commandLine()
    {
        QFETCH(bool, logging);
        QFETCH(bool, neu);
        PortalFixture f;
        kxOptionsGlobal::updateOptionData(DatenTyp(logging ? 1 : 0), QStringLiteral("YRMWebPortalLogging"), QString());
        KLT_YrmWebPortal portal;
        QVERIFY(loggedIn(portal));
        QString answer, error;
        // A copy goes into the call, so that "neu" still holds the value of the row when the
        // expected "-n" is worked out below, even if sendRequest() changes its argument.
        bool flag = neu;
        QVERIFY2(portal.sendRequest(QStringLiteral("MGExport"), Frame, &answer, &error, flag), qPrintable(error));
        const QList<QJsonObject> calls = f.calls();
        QCOMPARE(calls.size(), 1);
        const QStringList argv = PortalFixture::argv(calls.first());
        // The "-" after "-p" stands where a password would be and leaves the real one to standard
        // input. The value 4711 after "-b" is the login entered in loggedIn().
        QCOMPARE(argv.mid(0, 6), (QStringList{"-a", "MGExport", "-b", "4711", "-p", "-"}));
        QCOMPARE(argv.at(6), QStringLiteral("-i"));
        QVERIFY(argv.at(7).endsWith(QLatin1String("request.xml")));
        QCOMPARE(argv.at(8), QStringLiteral("-o"));
        QVERIFY(argv.at(9).endsWith(QLatin1String("answer.xml")));
        // "request.xml" has 11 characters and "answer.xml" has 10. Cutting them off leaves the
        // folder and the numbered prefix, which must be the same for both files of one exchange.
        QCOMPARE(argv.at(7).chopped(11), argv.at(9).chopped(10));
        QVERIFY(QRegularExpression(QStringLiteral("/yrmwebportal\\d{9}request\\.xml$")).match(argv.at(7)).hasMatch());
        // Everything from index 10 on is compared as a whole, so an unexpected extra argument
        // fails the test just as a missing one does.
        QStringList rest = argv.mid(10);
        QStringList expected;
        if (logging)
            expected << QStringLiteral("-l") << KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(QStringLiteral("yrmwebportal.log"));
        if (neu)
            expected << QStringLiteral("-n");
        QCOMPARE(rest, expected);
        // The arguments are joined first, so the password would also be found as a part of a
        // longer argument.
        QVERIFY(!argv.join(QLatin1Char(' ')).contains(QLatin1String("geheim")));
        QVERIFY(calls.first().value(QStringLiteral("passwordOk")).toBool());
        QCOMPARE(calls.first().value(QStringLiteral("request")).toString(), Frame);
        // With logging on, the files outlive the call and their modes can be read: 0600 lets the
        // owner read and write and gives nobody else access. expected.at(1) is the log path that
        // follows "-l", so it exists in this branch only.
        if (logging) {
            QCOMPARE(PortalFixture::mode(argv.at(7)), 0600);
            QCOMPARE(PortalFixture::mode(argv.at(9)), 0600);
            QCOMPARE(PortalFixture::mode(expected.at(1)), 0600);
        } else {
            QVERIFY(!QFile::exists(argv.at(7)));
            QVERIFY(!QFile::exists(argv.at(9)));
        }
    }

    // Every way an exchange can fail, with the log on (files kept) and off
    // (files gone, also after a failure).
    void outcomes_data()
    {
        // An empty mode means that the component answers normally. The error column holds the full
        // text, compared exactly, and stays empty where the exchange succeeds.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("logging");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        // The two common beginnings of the messages: c is about the component itself, a about its
        // answer. The $TR(...) marker is expected unexpanded, because sendRequest() hands the text
        // back in that form.
        const QString c = QStringLiteral("Die Komponente zum Zugriff auf das $TR(YRM WebPortal) ");
        const QString a = QStringLiteral("Die Antwort des $TR(YRM WebPortal) ");
        // Each of the nine cases runs once without and once with the log, and the tag keeps the
        // row names apart. With the single row after the loop that makes 19 rows.
        for (bool logging : {false, true}) {
            const char* tag = logging ? " (log)" : "";
            QTest::addRow("answer%s", tag) << QString() << logging << true << QString();
            QTest::addRow("hang%s", tag) << "hang" << logging << false << c + QStringLiteral("antwortet nicht.");
            QTest::addRow("crash%s", tag) << "crash" << logging << false << c + QStringLiteral("wurde unerwartet beendet.");
            QTest::addRow("no answer file%s", tag) << "keine-antwort" << logging << false
                                                    << a + QStringLiteral("konnte nicht geöffnet werden.");
            // An answer file without a byte is reported as empty. One that holds nothing but line
            // breaks is not empty, and fails in the next row as unreadable.
            QTest::addRow("empty%s", tag) << "leer" << logging << false << a + QStringLiteral("ist leer.");
            QTest::addRow("line breaks only%s", tag) << "zeilenumbrueche" << logging << false
                                                      << a + QStringLiteral("konnte nicht gelesen werden.");
            QTest::addRow("malformed%s", tag) << "kaputt" << logging << false << a + QStringLiteral("konnte nicht gelesen werden.");
            // Both kinds of error in one answer are put together, the ERROR text first. The "|" in
            // the Err text becomes a line break, so X and A|B give three lines.
            QTest::addRow("ERROR and Err%s", tag) << "ERROR:X+Err:A|B" << logging << false << QStringLiteral("X\nA\nB");
            // An Err entry that carries no message does not turn the exchange into a failure.
            QTest::addRow("Err without Msg%s", tag) << "Err" << logging << true << QString();
        }
        // outcomes() recognises this row by its name, because its mode is the same as that of the
        // plain answer. Renaming it here means renaming it there too.
        QTest::addRow("wrong password") << "" << false << false
                                        << QStringLiteral("Die Anmeldung am YRM WebPortal ist fehlgeschlagen.");
    }
    void outcomes()
    {
        QFETCH(QString, mode);
        QFETCH(bool, logging);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        PortalFixture f;
        // The "hang" row has to run into the limit, so a short second wait keeps it quick. The
        // other rows get a generous one, so that a slow machine is not mistaken for a component
        // that does not respond.
        KLT_YrmWebPortal::setWaitsForTests(5000, mode == QLatin1String("hang") ? 700 : 15000);
        f.failure(mode);
        f.members({QStringLiteral("MGNr=901;NName=Meier")});
        // The component now expects "anders" for 4711 while loggedIn() still enters "geheim". The
        // portal's own login() succeeds all the same; the mismatch shows only in the exchange.
        if (QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("wrong password"))
            f.addLogin(QStringLiteral("4711"), QStringLiteral("anders"));
        if (logging)
            kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("YRMWebPortalLogging"), QString());
        KLT_YrmWebPortal portal;
        QVERIFY(loggedIn(portal));
        QString answer, fehler;
        bool neu = false;
        QCOMPARE(portal.sendRequest(QStringLiteral("MGExport"), Frame, &answer, &fehler, neu), ok);
        QCOMPARE(fehler, error);
        const QStringList files = PortalFixture::homeFiles();
        // These three modes leave no answer file behind. All others do, even "leer", whose file
        // exists but has no content, so with the log on exactly one answer.xml is expected for it.
        const bool answered = mode != QLatin1String("hang") && mode != QLatin1String("crash") && mode != QLatin1String("keine-antwort");
        if (logging) {
            QCOMPARE(files.filter(QStringLiteral("request.xml")).size(), 1);
            QCOMPARE(files.filter(QStringLiteral("answer.xml")).size(), answered ? 1 : 0);
            // The list holds every file found in the home folder, so the log itself is checked for
            // its mode together with the request and the answer.
            for (const QString& file : files)
                QCOMPARE(PortalFixture::mode(KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(file)), 0600);
        } else {
            QCOMPARE(files, QStringList());
        }
        // The mode is also empty for the wrong password, where there is no member to read; "ok"
        // tells the two rows apart.
        if (mode.isEmpty() && ok)
            QCOMPARE(KLT_YrmWebPortal::readMitglieder(answer).size(), 1);
    }

    // The answer's own declaration decides how it is read; Windows-1252
    // without one.
    void answerEncoding_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("windows-1252 declared") << QString();
        QTest::newRow("UTF-8 declared") << "antwort-utf8";
        QTest::newRow("no declaration") << "antwort-ohne-deklaration";
    }
    void answerEncoding()
    {
        QFETCH(QString, mode);
        PortalFixture f;
        f.failure(mode);
        // The characters are chosen to expose a wrong decoder. In Windows-1252 "ü" is one byte, in
        // UTF-8 two, and "€" is 0x80, which ISO 8859-1 would turn into a control character.
        f.members({QStringLiteral("MGNr=901;NName=Müller-Lüdenscheidt;Ort=Köln €")});
        KLT_YrmWebPortal portal;
        QVERIFY(loggedIn(portal));
        QString answer, error;
        bool neu = false;
        QVERIFY2(portal.sendRequest(QStringLiteral("MGExport"), Frame, &answer, &error, neu), qPrintable(error));
        const QList<KLT_YrmWebPortalMitglied> members = KLT_YrmWebPortal::readMitglieder(answer);
        QCOMPARE(members.size(), 1);
        QCOMPARE(members.first().getValue(YrmKey::NName), QStringLiteral("Müller-Lüdenscheidt"));
        QCOMPARE(members.first().getValue(YrmKey::Ort), QStringLiteral("Köln €"));
    }

    // The request goes out as Windows-1252; a character it cannot hold is
    // reported with its field and nothing is written.
    void requestEncoding()
    {
        PortalFixture f;
        KLT_YrmWebPortal portal;
        QVERIFY(loggedIn(portal));
        QString answer, error;
        bool neu = false;
        const QString good = KLT_YrmWebPortal::requestFrame({{YrmKey::Ort, QStringLiteral("Köln €")}, {YrmKey::Titel, QStringLiteral("a]]>b")}});
        QVERIFY2(portal.sendRequest(QStringLiteral("MGExport"), good, &answer, &error, neu), qPrintable(error));
        // The raw bytes are recorded in Base64 because JSON carries text only. The decoded
        // "request" field could not show which encoding was on the wire.
        const QByteArray bytes = QByteArray::fromBase64(f.calls().last().value(QStringLiteral("requestBytes")).toString().toLatin1());
        // In Windows-1252 "ö" is F6 and "€" is 80. A hex escape in C++ takes in all hex digits
        // that follow it; "l" and "]" are none, so both escapes end where they should.
        QVERIFY(bytes.contains("<Ort><![CDATA[K\xF6ln \x80]]></Ort>"));
        // A CDATA section ends at the first "]]>", so that sequence has to be divided: the first
        // section closes after "a]]" and a second one begins with ">b". A parser joins them to
        // "a]]>b" again, as checked below.
        QVERIFY(bytes.contains("<Titel><![CDATA[a]]]]><![CDATA[>b]]></Titel>"));
        QDomDocument doc;
        QVERIFY(doc.setContent(f.calls().last().value(QStringLiteral("request")).toString()));
        QCOMPARE(doc.elementsByTagName(QStringLiteral("Titel")).item(0).toElement().text(), QStringLiteral("a]]>b"));

        // "Ł" and "☎" have no place in Windows-1252, but the "ó" of "Kraków" has one. The message
        // therefore names the fields of the name and the telephone and leaves out the town.
        const QString bad = KLT_YrmWebPortal::requestFrame(
            {{YrmKey::NName, QStringLiteral("Łukasiewicz")}, {YrmKey::Ort, QStringLiteral("Kraków")}, {YrmKey::Tel, QStringLiteral("030 ☎")}});
        QVERIFY(!portal.sendRequest(QStringLiteral("MGExport"), bad, &answer, &error, neu));
        QCOMPARE(error, QStringLiteral("Die folgenden Angaben enthalten Zeichen, die nicht an das $TR(YRM WebPortal) "
                                       "übermittelt werden können:\n\nName des Mitgliedes\nTelefon privat"));
        // The one recorded call is that of the good request above; the component was not started
        // for the second.
        QCOMPARE(f.calls().size(), 1);
        QCOMPARE(PortalFixture::homeFiles(), QStringList());
    }

    // Login: the saved login is proposed; without a secret store no save
    // choice; with one, the password lives there and never in the ini.
    void loginKeepsTheLoginAndOnlyAChosenPassword()
    {
        PortalFixture f;
        {
            KLT_YrmWebPortal portal;
            // Starts with the opposite of the expected value, so the check proves that the script
            // really reported it. The second block does the same with false.
            bool offered = true;
            Ia::ScriptGuard script;
            expectLogin(script, QStringLiteral("4711"), QStringLiteral("geheim"), -1, nullptr, nullptr, &offered);
            QVERIFY(portal.login());
            QVERIFY(!offered);
            QCOMPARE(portal.getLogin(), QStringLiteral("4711"));
        }
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("LoginYRMWebportal"), QStringLiteral("Private")).toQString(),
                 QStringLiteral("4711"));
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("SaveLoginYRMWebportal"), QStringLiteral("Private")).toInt(), 0);

        // From here on a secret store is available. The block above depends on there being none.
        kxSecretStore::setTestBackend(kxSecretStore::TestBackend::Memory);
        {
            KLT_YrmWebPortal portal;
            bool offered = false;
            QString shown, shownPassword;
            Ia::ScriptGuard script;
            // The 1 switches the save choice on; the first block passes -1, where no choice is
            // offered, and the third passes 0 to switch it off.
            expectLogin(script, QStringLiteral("4711"), QStringLiteral("geheim"), 1, &shown, &shownPassword, &offered);
            QVERIFY(portal.login());
            QVERIFY(offered);
            QCOMPARE(shown, QStringLiteral("4711"));
            // The login was saved by the first block, but its password was not, so the password
            // field starts empty.
            QCOMPARE(shownPassword, QString());
        }
        QString stored;
        QVERIFY(kxSecretStore::read(QStringLiteral("quon-yrmwebportal"), QStringLiteral("Private/PasswordYRMWebportal"), stored));
        QCOMPARE(stored, QStringLiteral("geheim"));
        QFile ini(f.dir.filePath(QStringLiteral("options.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The raw file is searched instead of a single option, so the password would be found
        // under any key.
        QVERIFY(!ini.readAll().contains("geheim"));
        {
            // The saved password is proposed; the save choice off removes it.
            KLT_YrmWebPortal portal;
            QString shownPassword;
            Ia::ScriptGuard script;
            expectLogin(script, QStringLiteral("4711"), QStringLiteral("geheim"), 0, nullptr, &shownPassword);
            QVERIFY(portal.login());
            QCOMPARE(shownPassword, QStringLiteral("geheim"));
        }
        QVERIFY(!kxSecretStore::read(QStringLiteral("quon-yrmwebportal"), QStringLiteral("Private/PasswordYRMWebportal"), stored));
        {
            // Not confirmed: nothing changes.
            KLT_YrmWebPortal portal;
            Ia::ScriptGuard script;
            // An empty login makes the script leave the login unconfirmed, so login() must return
            // false.
            expectLogin(script, QString(), QString());
            QVERIFY(!portal.login());
        }
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("LoginYRMWebportal"), QStringLiteral("Private")).toQString(),
                 QStringLiteral("4711"));
        // Still 0 from the third login, where the save choice was switched off.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("SaveLoginYRMWebportal"), QStringLiteral("Private")).toInt(), 0);
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the generated moc code has to be
// included after it.
QUON_TEST(TestYrmConnector)
#include "tst_yrmconnector.moc"
