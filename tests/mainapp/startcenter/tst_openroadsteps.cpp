// Steps of the roads that open a case: the properties of a recent file, the
// cloud service's settings, a previous-year cash-basis file whichever
// command opens it, and one sample letter.
#include <mainapp/casefiles/cloudserverdlg.h>
#include <mainapp/casefiles/fileproperties.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/casepassword.h>
#include <platform/casefile/fallinfo.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/kxevent.h>
#include <platform/services/interaction.h>
#include <services/musterbriefe/patternletter.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace Ia = KltServices::Interaction;

namespace {

// Pictures go to the folder named by QUON_SCREENSHOT_DIR; without it they land in the fixture's
// own folder.
QDir shots(const QuonFixture& fixture)
{
    return QDir(qEnvironmentVariable("QUON_SCREENSHOT_DIR", fixture.dir.path()));
}

// A case of the year with a couple, a password, two filings and its origin.
bool writePropertiesCase(const QString& path, bool protect = true)
{
    // The case is built in a free project slot, so no case that is already loaded is overwritten.
    // The slot is released again below whether or not the writing succeeded.
    const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
    Steuer* s = kx_neuesProjekt(slot);
    s->setModi(1);
    s->setSteuerjahr(2018);
    // Only the second person gets a date, and that is what the expected row later shows as
    // "(verstorben)". The first has an empty one and appears by name alone.
    s->setPersonen({{QStringLiteral("Erika Muster"), zDate()}, {QStringLiteral("Max Muster"), zDate(3, 4, 2018)}});
    FilePropertiesDict p;
    // Apart from the password the content is the same in both variants, so a difference in the
    // rows comes from the protection alone.
    if (protect)
        FallInfo::setPasswort(p, QStringLiteral("geheim"), QStringLiteral("Geburtstag"));
    p.insert(QStringLiteral("FallHerkunftIntern"), DatenTyp(QStringLiteral("Muster 2017.quon")));
    // Two lines hold a filing each, and the third begins with '#'. The rows expect "2 Abgaben", so
    // the '#' line must not be counted.
    p.insert(QStringLiteral("AbgabeAbgabeliste"),
             DatenTyp(QStringLiteral("{\"Abgabe\":{\"id\":\"a\",\"vorgang\":1}}\n{\"Abgabe\":{\"id\":\"b\",\"vorgang\":2}}\n#alt,1")));
    // The properties travel beside the case in their own dictionary; a result of 0 means the file
    // was written.
    const DB_ERROR r = CaseFile::writeCase(path, *s, p);
    DeleteSteuerPtr(true, slot);
    return r == 0;
}

// A cash-basis case of the year before the cash-basis mode's year.
bool writeCashBasisCase(const QString& path)
{
    const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
    Steuer* s = kx_neuesProjekt(slot);
    // The same mode value is given to switchModeTo() in the test that opens this file.
    s->setModi(0x200);
    s->setSteuerjahr(2017);
    // The name is only set when the master record could be had; the file is written either way.
    if (DatenBase* master = s->GetDB(QStringLiteral("KONT[M]\\STAMM001"), true))
        master->getVar(QStringLiteral("Name"), QString(), true)->setValue(DatenTyp(QStringLiteral("Erika Beispiel")));
    const DB_ERROR r = KLT::global::kx_sichernDB(path, slot);
    DeleteSteuerPtr(true, slot);
    return r == 0;
}

// Gives the value of the first row with this label. A missing row yields a marker text rather than
// an empty string, so a comparison fails visibly and an absent row cannot pass for an empty one.
QString row(const QList<QPair<QString, QString>>& rows, const QString& label)
{
    for (const auto& r : rows)
        if (r.first == label)
            return r.second;
    return QStringLiteral("<fehlt>");
}

} // namespace

// Each test scripts the dialogs it expects before it starts the action, because the dialog is
// answered from inside that action. Tests that need the started program put their steps into a
// ProgramRun; the others create a kxQvkMainWindow and call it directly. What a dialog showed is
// copied into local variables by the callback and compared after the action has returned.
class TestOpenRoadSteps : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every row and turns Qt's standard paths to test locations, so the user's own
    // settings and lists are not touched.
    void init() { QStandardPaths::setTestModeEnabled(true); }

    // What the dialog tells of a file, from the file alone.
    void propertyRows_data()
    {
        // Apart from the switch, the columns hold the expected row texts; herkunft holds only the
        // beginning of its row.
        QTest::addColumn<bool>("protect");
        QTest::addColumn<QString>("personen");
        QTest::addColumn<QString>("abgaben");
        QTest::addColumn<QString>("schutz");
        QTest::addColumn<QString>("herkunft");
        QTest::newRow("open file") << false << "Erika Muster, Max Muster (verstorben)" << "2 Abgaben"
                                   << "kein Kennwortschutz" << "übernommen aus Muster 2017.quon";
        // Names, filings and origin lie in the encrypted part.
        QTest::newRow("protected file") << true << "2 (Namen durch das Kennwort geschützt)"
                                        << "durch das Kennwort geschützt"
                                        << "Kennwortschutz aktiviert (Hinweis: Geburtstag)"
                                        << "durch das Kennwort geschützt";
    }
    void propertyRows()
    {
        QFETCH(bool, protect);
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("Muster 2018.quon"));
        QVERIFY(writePropertiesCase(file, protect));
        FilePropertiesDict p;
        // Reads the properties from the file without loading it as a project; 1 is the result for
        // a case that could be read.
        QCOMPARE(FallInfo::StoreIntoDictExt(file, &p), 1);
        const auto rows = CaseFileProperties::rows(file, p);
        QCOMPARE(row(rows, QStringLiteral("Datei")), QStringLiteral("Muster 2018.quon"));
        QCOMPARE(row(rows, QStringLiteral("Steuerjahr")), QStringLiteral("2018"));
        // QTEST compares with the column of the given name, so these four need no QFETCH of their
        // own.
        QTEST(row(rows, QStringLiteral("Personen")), "personen");
        QTEST(row(rows, QStringLiteral("Abgaben")), "abgaben");
        QTEST(row(rows, QStringLiteral("Schutz")), "schutz");
        QFETCH(QString, herkunft);
        // Only the beginning is compared, so further text after the file name does not fail the
        // test.
        QVERIFY2(row(rows, QStringLiteral("Herkunft")).startsWith(herkunft), qPrintable(row(rows, QStringLiteral("Herkunft"))));
        // The password's verifier is never shown.
        const QString verifier = p.value(QLatin1String(FallInfo::KeyPasswort)).toQString();
        // The verifier must be there exactly when the case is protected. Otherwise the loop below
        // would have nothing to look for and would pass without testing anything.
        QCOMPARE(verifier.isEmpty(), !protect);
        // The empty verifier of the open file is let through first, because every string contains
        // the empty string.
        for (const auto& r : rows)
            QVERIFY2(verifier.isEmpty() || !r.second.contains(verifier), qPrintable(r.second));
    }

    // Start center: the properties of a recent file, and of a file that is no case.
    void recentFileProperties()
    {
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("Muster 2018.quon"));
        const QString broken = fixture.dir.filePath(QStringLiteral("Kaputt.quon"));
        QStringList shown;
        Ia::ScriptGuard script;
        // One dialog is expected although two commands are sent below. If the broken file opened
        // one as well, it would use up this expectation and the real case would meet a script with
        // nothing left.
        script.expect(Ia::Kind::Dialog).title(QStringLiteral("Dateieigenschaften")).onDialog([&](QDialog* d) {
            d->adjustSize();
            d->grab().save(shots(fixture).filePath(QStringLiteral("dateieigenschaften.png")));
            // The value labels carry the row's label in their object name: "wert_Personen" loses
            // its five-character prefix and is kept as "Personen=" followed by the text shown.
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->objectName().startsWith(QLatin1String("wert_")))
                    shown << l->objectName().mid(5) + QLatin1Char('=') + l->text();
            return int(QDialog::Rejected);
        });
        ProgramRun run;
        // The step runs once run.run() has started the program. It holds references to the locals
        // above, so run() has to be called before this function returns.
        run.then([&] {
            // Steps report through run.check, since a QVERIFY in a lambda would only leave the
            // lambda and the test would go on.
            run.check(writePropertiesCase(file, false), QStringLiteral("Fall geschrieben"));
            // This file exists and has content but is no case, so the command meets a reading
            // failure and not a missing file.
            QFile f(broken);
            run.check(f.open(QIODevice::WriteOnly) && f.write("kein Fall") > 0, QStringLiteral("Datei geschrieben"));
            f.close();
            // Both files must be in the recent list before the commands are sent, because a
            // command names its file only by the hash of the path.
            kltDateiXml::instance()->addEntry(kltDateiXmlEntry(file, 1));
            kltDateiXml::instance()->addEntry(kltDateiXmlEntry(broken, 1));
            // A file that is no case shows nothing; the case shows its dialog.
            mainWindow()->backstageAction(QStringLiteral("backstage.modi(1).eigenschaften(%1)").arg(kltDateiXmlEntry::hashOf(broken)));
            mainWindow()->backstageAction(QStringLiteral("backstage.modi(1).eigenschaften(%1)").arg(kltDateiXmlEntry::hashOf(file)));
        });
        run.run();
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY2(shown.contains(QStringLiteral("Personen=Erika Muster, Max Muster (verstorben)")), qPrintable(shown.join('\n')));
        QVERIFY2(shown.contains(QStringLiteral("Abgaben=2 Abgaben")), qPrintable(shown.join('\n')));
    }

    // The cloud service's settings: checked entries, tried against the
    // service, kept only when it answered.
    void cloudServerSettings_data()
    {
        // The certificate column holds a keyword and not a path, because the files only come into
        // being in each row's own fixture folder.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("certificate"); // "ca", "foreign", "missing", "text", ""
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("error");
        QTest::newRow("the service's authority: kept") << QStringLiteral("127.0.0.1") << QStringLiteral("ca") << true << QString();
        QTest::newRow("a foreign certificate: not kept") << QStringLiteral("127.0.0.1") << QStringLiteral("foreign") << false
                                                         << QStringLiteral("antwortet nicht");
        QTest::newRow("no certificate file") << QStringLiteral("127.0.0.1") << QStringLiteral("missing") << false
                                             << QStringLiteral("gibt es nicht");
        QTest::newRow("a file without certificate") << QStringLiteral("127.0.0.1") << QStringLiteral("text") << false
                                                    << QStringLiteral("kein Zertifikat");
        // The certificate is the right one here, so the refusal can only come from the address.
        QTest::newRow("an address with a path") << QStringLiteral("127.0.0.1/evil?x=1") << QStringLiteral("ca") << false
                                                << QStringLiteral("keine gültige Adresse");
        QTest::newRow("an address with a scheme") << QStringLiteral("http://127.0.0.1") << QStringLiteral("ca") << false
                                                  << QStringLiteral("keine gültige Adresse");
    }
    void cloudServerSettings()
    {
        QFETCH(QString, address);
        QFETCH(QString, certificate);
        QFETCH(bool, kept);
        QFETCH(QString, error);
        QuonFixture fixture;
        // Every row makes its own certificates and starts its own service; nothing is carried over
        // from the row before.
        DienstCertificates certs;
        QVERIFY(certs.make(fixture.dir.path()));
        const QString data = fixture.dir.filePath(QStringLiteral("dienst"));
        QVERIFY(QDir().mkpath(data));
        // The data folder and its empty account list have to be there before the service starts on
        // them.
        DienstProcess::writeAccounts(data, {});
        DienstProcess service;
        QVERIFY(service.start(data, certs.path("server.pem"), certs.path("server.key")));
        // The settings in use before: a service that is not there.
        const QString before = QStringLiteral("https://127.0.0.1:1");
        // A refused entry must leave exactly this address in use, which the comparisons at the end
        // look for.
        const CloudClientRun client(before, certs.path("ca.pem"));
        const QString text = fixture.dir.filePath(QStringLiteral("text.pem"));
        QFile t(text);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("kein Zertifikat\n");
        t.close();
        // Turns the keyword into a path. The file for "missing" is never created, and "text" names
        // the file just written, which exists but holds no certificate.
        const QString ca = certificate == QLatin1String("ca")        ? certs.path("ca.pem")
                           : certificate == QLatin1String("foreign") ? certs.path("foreign.pem")
                           : certificate == QLatin1String("missing") ? fixture.dir.filePath(QStringLiteral("fehlt.pem"))
                           : certificate == QLatin1String("text")    ? text
                                                                     : QString();
        // Both are filled while the dialog is open and read after it has gone.
        QString failure;
        bool applied = false;
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Dialog).title(QStringLiteral("Cloud-Server")).onDialog([&](QDialog* d) {
            // Another dialog under the same title is closed at once. applied then stays false, and
            // the row that expects the settings to be kept fails.
            auto* dialog = qobject_cast<kxCloudServerDlg*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->addressEdit()->setText(address);
            // The port is known only after the service has started, so it cannot stand in the
            // table.
            dialog->portBox()->setValue(service.port());
            dialog->certificateEdit()->setText(ca);
            // Called directly and not through a button, so that the reason for a refusal comes
            // back in failure.
            applied = dialog->apply(&failure);
            dialog->statusLabel()->setText(applied ? QStringLiteral("Übernommen.") : failure);
            dialog->adjustSize();
            if (kept)
                dialog->grab().save(shots(fixture).filePath(QStringLiteral("cloudserver.png")));
            return applied ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.showCloudServerConfig();
        QVERIFY(script.verify());
        QCOMPARE(applied, kept);
        // For the kept row error is empty, which every text contains, so this line only tests the
        // refused rows.
        QVERIFY2(failure.contains(error), qPrintable(failure));
        // The stored option and the running access manager are compared separately: both must have
        // the new address or both the old one. A change that reached only one of them would last
        // only until the next start, or only begin there.
        const QString url = kxOptionsGlobal::getOptionData(QStringLiteral("BaseUrl"), QStringLiteral("Cloud")).toQString();
        QCOMPARE(url, kept ? service.baseUrl() : before);
        QCOMPARE(kxCloudAccessManager::getInstance()->baseUrl().toString(), kept ? service.baseUrl() : before);
        // Asks the service itself through the new settings. In the refused rows the old address is
        // still in use, and nothing answers there.
        if (kept)
            QVERIFY(kxCloudAccessManager::getInstance()->isServerAvailable().isOk());
    }

    // A previous-year cash-basis file goes to the cash-basis start assistant
    // whether the open command or the start center's open takes it.
    void previousYearCashBasisFile_data()
    {
        QTest::addColumn<bool>("openCommand");
        QTest::newRow("open command 3061") << true;
        QTest::newRow("start center's open") << false;
    }
    void previousYearCashBasisFile()
    {
        QFETCH(bool, openCommand);
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("EÜR 2017.quoneur"));
        QStringList failures;
        Ia::ScriptGuard script([&](const QString& m) { failures << m; });
        // The open command asks for the file first, so that question is scripted ahead of the
        // assistant. The other road is given the path and must not wait for it.
        if (openCommand)
            script.expect(Ia::Kind::FileOpen).answerValue(file);
        // The assistant is cancelled at once; only its appearance matters here.
        script.expect(Ia::Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).onDialog([](QDialog*) {
            return int(QDialog::Rejected);
        });
        ProgramRun run;
        run.then([&] {
            run.check(writeCashBasisCase(file), QStringLiteral("EÜR-Fall geschrieben"));
            // The mode is switched before the file is opened, so both roads start from the
            // cash-basis mode.
            run.check(mainWindow()->switchModeTo(PROGRAM_MODE(0x200), 0), QStringLiteral("EÜR-Modus"));
            if (openCommand) {
                runCommand(3061);
            } else {
                mainWindow()->openCaseFile(file, 0, false);
            }
        });
        run.run();
        // The verdict rests on the questions that were really asked. The assistant may come at any
        // place among them, and other questions do not decide the result.
        const QList<Ia::Question> asked = script.asked();
        bool assistant = false;
        for (const Ia::Question& q : asked)
            assistant = assistant || q.title == QStringLiteral("Neue Einnahmenüberschussrechnung");
        // Kind and title of every question are listed for the failure message, so that it shows
        // where the road went instead.
        QStringList titles;
        for (const Ia::Question& q : asked)
            titles << q.kind + QLatin1Char(':') + q.title;
        QVERIFY2(assistant, qPrintable(titles.join('\n')));
    }

    // One sample letter by its number opens in the sample-letter browser.
    void singleSampleLetter()
    {
        QuonFixture fixture;
        // Stays -1 if the dialog is no sample-letter browser, so the final comparison with 200
        // fails.
        int letter = -1;
        Ia::ScriptGuard script;
        // No title is given, so the cast in the callback decides whether the right dialog has
        // come.
        script.expect(Ia::Kind::Dialog).onDialog([&](QDialog* d) {
            if (auto* browser = qobject_cast<KLT::PatternLetterDialog*>(d))
                letter = browser->currentLetter();
            return int(QDialog::Rejected);
        });
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.musterbriefe_activated(200, 0);
        QVERIFY(script.verify());
        QCOMPARE(letter, 200);
    }
};

QUON_TEST(TestOpenRoadSteps)
#include "tst_openroadsteps.moc"
