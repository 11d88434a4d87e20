// The association portal from the program's own start-up: a saved case
// with the taxpayer's data is opened, the user chooses "Mitglied
// exportieren" under "YRM WebPortal", saves the case when asked, logs in,
// confirms the proposed basis, picks one of the two candidates the portal
// offers and confirms the differences. The program starts the portal
// component as a second process per request.
#include <mainapp/commands/commandids.h>
#include <platform/casefile/casefile.h>
#include <platform/cloud/secretstore.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interactiontest.h>
#include <steuer/yrmwebportal/yrmwebportal.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/steuer/yrmwebportal/portalprogram.h>
#include <tests/support/testmain.h>

#include <QCryptographicHash>
#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

namespace Ia = KltServices::Interaction;
using namespace QuonProgramRun;

namespace {

// Writes one field of the taxpayer's block Aa0001_. setValue() is called on the result at once, so
// getVar() has to return a variable even for a case just made, which is why true is passed.
void setze(Steuer& fall, const char* field, const DatenTyp& value)
{
    fall.getVar(QString::fromLatin1(field), QStringLiteral("Aa_[M]\\Aa0001_"), true)->setValue(value);
}

// Builds a case outside the program's slots and saves it, so the program gets to know it only by
// opening the file. The values matter later: the phone number differs from the portal's, and the
// gross wage of 32000 euros goes with the expected proposal "32000,00".
QString writeCase(const QString& path)
{
    Steuer fall;
    fall.setModi(0x1);
    fall.setSteuerjahr(2018);
    setze(fall, "aa1_Anrede", QStringLiteral("Frau"));
    setze(fall, "aa1_Vorname", QStringLiteral("Jana"));
    setze(fall, "aa1_Name", QStringLiteral("Meier"));
    setze(fall, "aa1_Geburtsdatum", QStringLiteral("01.02.1960"));
    setze(fall, "aa1_Strasse_Zusammengesetzt", QStringLiteral("Hauptstr. 1"));
    setze(fall, "aa1_Postleitzahl", QStringLiteral("10115"));
    setze(fall, "aa1_Wohnort", QStringLiteral("Berlin"));
    setze(fall, "aa1_Telefon", QStringLiteral("030 1111"));
    setze(fall, "aa1_IdentifikationsnummerString", QStringLiteral("12345678901"));
    fall.getVar(QStringLiteral("Bruttoarbeitslohn"), QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), true)
        ->setValue(DatenTyp(EuroType(32000)));
    QString error;
    // writeCase() returns 0 on success. On failure the error text goes to the test's log and the
    // path is returned all the same.
    if (CaseFile::writeCase(path, fall, FilePropertiesDict(), &error) != 0)
        qWarning() << error;
    return path;
}

// A file that can't be opened reads as empty. The callers notice it: an empty text fails to parse
// as XML, and an empty call log gives no calls.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file. The folder must exist already, since QFile does not create it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// "Mitglied exportieren" as the user reaches it: the menu's entry under
// "YRM WebPortal", or the ribbon's in its group.
bool choosePortalEntry(const QString& slot)
{
    kxQvkMainWindow* w = mainWindow();
    // The menu comes first and only an enabled entry counts; if it has none for the slot, the
    // ribbon button is tried. Both are found by object name, "menu_" or "ribbon_" before the slot,
    // so a changed label does not matter here.
    if (QMenu* menu = w->findChild<QMenu*>(QStringLiteral("menuYRMWebPortal")))
        for (QAction* a : menu->actions())
            if (a->objectName() == QStringLiteral("menu_") + slot && a->isEnabled()) {
                a->trigger();
                return true;
            }
    if (auto* button = w->findChild<QToolButton*>(QStringLiteral("ribbon_") + slot)) {
        button->click();
        return true;
    }
    return false;
}

// Collects the labels from the menu and from the ribbon. A function offered in both appears twice,
// so callers should look for a label and not count them; an empty list means neither place offers
// anything.
QStringList portalEntries()
{
    QStringList out;
    kxQvkMainWindow* w = mainWindow();
    if (QMenu* menu = w->findChild<QMenu*>(QStringLiteral("menuYRMWebPortal")))
        for (QAction* a : menu->actions())
            out << a->text().remove(QLatin1Char('&'));
    for (const char* slot : {"exportYRMWebPortal", "importYRMWebPortal", "bmgYRMWebPortal"})
        if (auto* b = w->findChild<QToolButton*>(QStringLiteral("ribbon_") + QString::fromLatin1(slot)))
            out << b->text();
    return out;
}

} // namespace

// Two runs of the whole program: one with an empty component folder, one with a working component
// and a small member store. The component's folder, the secret store's backend and the environment
// variable apply to the whole process, so the tests set them before the run and put them back at
// the end.
class TestPortalRoad : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function, so a skip here covers both.
    void init() { QuonTest::skipWithoutSourceTree(); }

    // Without the component the program offers no portal entries.
    void noEntriesWithoutTheComponent()
    {
        QuonFixture fixture;
        QTemporaryDir empty;
        KLT_YrmWebPortal::setProgramFolderForTests(empty.path());
        const QString file = writeCase(fixture.dir.filePath(QStringLiteral("Jana Meier 2018.quon")));
        // Starts with a text no menu has. If the step that reads the entries never ran, the
        // comparison with an empty list would fail instead of passing by accident.
        QStringList entries{QStringLiteral("nicht gelesen")};
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::FileOpen).answerValue(file);
        ProgramRun run;
        // The steps are only queued here and run in this order inside run(). They capture the
        // locals by reference, so these must live until run() has returned.
        run.thenCommand(3061)
            .then([&] {
                entries = portalEntries();
                mainWindow()->close();
            });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        // Put back before the comparison: QCOMPARE leaves the function on failure, and the empty
        // folder would stay set for the next test.
        KLT_YrmWebPortal::setProgramFolderForTests(QString());
        QCOMPARE(entries, QStringList());
    }

    // Chooses the export twice. The first attempt ends with the request to save; after saving, the
    // second goes through login, basis, choice of member and differences. Afterwards the test
    // checks three traces: the portal's store, the saved case file and the component's log of its
    // calls.
    void memberExportedFromTheCase()
    {
        QuonFixture fixture;
        const QString store = fixture.dir.filePath(QStringLiteral("portal"));
        QDir().mkpath(store);
        // The component runs as its own process, so it learns the store's place through the
        // environment, which has to be set before the program starts it.
        qputenv("YRMWEBPORTAL_STORE", store.toUtf8());
        KLT_YrmWebPortal::setProgramFolderForTests(portalProgramFolder(fixture.dir.path()));
        kxSecretStore::setTestBackend(kxSecretStore::TestBackend::None);
        const QByteArray salt("road");
        // One line per access: user, salt in hex, and the SHA-256 of salt plus password in hex,
        // separated by semicolons. With the salt "road" the line begins "4711;726f6164;" and 64
        // hex digits follow.
        writeFile(QDir(store).filePath(QStringLiteral("zugang.txt")),
                  "4711;" + salt.toHex() + ';' + QCryptographicHash::hash(salt + "geheim", QCryptographicHash::Sha256).toHex() + '\n');
        // Two members named Meier, so that there is a choice to make. Number 900 has the phone
        // number 030 9999 against 030 1111 in the case, which gives the differences dialog
        // something to show; 901 has no phone number at all.
        writeFile(QDir(store).filePath(QStringLiteral("mitglieder.xml")),
                  "<MGListe><MG><MGNr>900</MGNr><Anrede>Frau</Anrede><NName>Meier</NName><VName>Jana</VName>"
                  "<Tel>030 9999</Tel></MG><MG><MGNr>901</MGNr><NName>Meier</NName><VName>Jan</VName></MG></MGListe>");
        const QString file = writeCase(fixture.dir.filePath(QStringLiteral("Jana Meier 2018.quon")));
        const QDir shots = screenshotDir(fixture.dir.path());

        QStringList entries, candidates, differences;
        QString proposal;
        Ia::ScriptGuard script;
        // The expectations stand in the order in which the program asks. The message about saving
        // belongs to the first attempt, everything from the login on to the second.
        script.expect(Ia::Kind::FileOpen).answerValue(file);
        script.expect(Ia::Kind::Message).title(QStringLiteral("Fehler"))
            .text(QStringLiteral("Bitte speichern Sie ihre Daten vor dem Export")).answer(QStringLiteral("OK"));
        // Fills the real dialog by the object names of its fields. The returned value serves as
        // the dialog's result, so Accepted stands for the user's OK.
        script.expect(Ia::Kind::Login).title(QStringLiteral("YRM WebPortal")).onDialog([&](QDialog* d) {
            d->findChild<QLineEdit*>(QStringLiteral("login"))->setText(QStringLiteral("4711"));
            d->findChild<QLineEdit*>(QStringLiteral("password"))->setText(QStringLiteral("geheim"));
            d->grab().save(shots.filePath(QStringLiteral("portal-login.png")));
            return int(QDialog::Accepted);
        });
        // The answer equals the expected proposal, so the answer alone would not show what the
        // program proposed; that is read from the asked questions after the run.
        script.expect(Ia::Kind::Input).title(QStringLiteral("BMG eingeben")).answerValue(QStringLiteral("32000,00"));
        script.expect(Ia::Kind::Dialog).title(QStringLiteral("Mitglied auswählen oder neu anlegen")).onDialog([&](QDialog* d) {
            d->resize(600, 360);
            auto* view = d->findChild<QTableView*>(QStringLiteral("mitglieder"));
            // Columns 0 and 2 hold number and first name, which gives "900 Jana" and "901 Jan".
            // All rows are noted before the first one, member 900, is selected.
            for (int r = 0; r < view->model()->rowCount(); ++r)
                candidates << view->model()->index(r, 0).data().toString() + QLatin1Char(' ')
                                  + view->model()->index(r, 2).data().toString();
            view->setCurrentIndex(view->model()->index(0, 0));
            d->grab().save(shots.filePath(QStringLiteral("portal-auswahl.png")));
            return int(QDialog::Accepted);
        });
        script.expect(Ia::Kind::Dialog).title(QStringLiteral("Unterschiede beim Exportieren in das YRM WebPortal")).onDialog([&](QDialog* d) {
            auto* t = d->findChild<QTableWidget*>(QStringLiteral("differences"));
            // Column 0 names the field that differs. Only the names are kept, as the new values
            // are checked in the store later.
            for (int r = 0; r < t->rowCount(); ++r)
                differences << t->item(r, 0)->text();
            d->grab().save(shots.filePath(QStringLiteral("portal-unterschiede.png")));
            return int(QDialog::Accepted);
        });
        script.expect(Ia::Kind::Message).title(QStringLiteral("Hinweis"))
            .text(QStringLiteral("Die Daten des Mitgliedes wurden aktualisiert.")).answer(QStringLiteral("OK"));

        ProgramRun run;
        run.thenCommand(3061)
            .then([&] {
                entries = portalEntries();
                mainWindow()->grab().save(shots.filePath(QStringLiteral("portal-hauptfenster.png")));
                // The submenu as the user opens it from Extras.
                if (auto* extras = mainWindow()->findChild<QMenu*>(QStringLiteral("menuExtras"))) {
                    // popup() returns at once, where exec() would wait for a choice, so the step
                    // can take the picture and hide the menu itself.
                    extras->popup(mainWindow()->mapToGlobal(QPoint(250, 30)));
                    extras->grab().save(shots.filePath(QStringLiteral("portal-extras.png")));
                    auto* portal = mainWindow()->findChild<QMenu*>(QStringLiteral("menuYRMWebPortal"));
                    // The submenu says what the portal is, beside its name.
                    run.check(portal && portal->title() == QStringLiteral("Mitgliederportal des Vereins (YRM WebPortal)"),
                              QStringLiteral("Untermenü des Mitgliederportals"));
                    if (portal) {
                        portal->popup(mainWindow()->mapToGlobal(QPoint(500, 30)));
                        portal->grab().save(shots.filePath(QStringLiteral("portal-menu.png")));
                        portal->hide();
                    }
                    extras->hide();
                }
                // The first attempt. It ends with the scripted message that the data must be saved
                // before the export.
                run.check(choosePortalEntry(QStringLiteral("exportYRMWebPortal")), QStringLiteral("Eintrag „Mitglied exportieren“"));
            })
            .then([&] {
                // The reference number made the case changed: it is saved first.
                runCommand(cmd::Save);
            })
            .then([&] {
                // Saving must have cleared the changed state, otherwise the second attempt would
                // stop at the same message again.
                run.check(!GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig(), QStringLiteral("Fall gespeichert"));
                // This attempt runs to the end and puts the member number into the case. A second
                // save therefore follows before the window closes, and the file read back below
                // holds the number.
                run.check(choosePortalEntry(QStringLiteral("exportYRMWebPortal")), QStringLiteral("Eintrag „Mitglied exportieren“"));
            })
            .thenCommand(cmd::Save)
            .then([&] { mainWindow()->close(); });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // Only the question for the basis is of kind Input, so the loop finds exactly the proposal
        // shown there.
        for (const Ia::Question& q : script.asked())
            if (q.kind == Ia::Kind::Input)
                proposal = q.proposal;

        // Looks for the three labels and leaves their number open, since menu and ribbon may both
        // offer them.
        QVERIFY2(entries.contains(QStringLiteral("Mitglied exportieren")) && entries.contains(QStringLiteral("Mitglied importieren"))
                     && entries.contains(QStringLiteral("Bemessungsgrundlage")),
                 qPrintable(entries.join(QLatin1Char(','))));
        QCOMPARE(proposal, QStringLiteral("32000,00"));
        // Both members are offered, in the order of the store; the selected row 0 is therefore
        // number 900.
        QCOMPARE(candidates, (QStringList{"900 Jana", "901 Jan"}));
        QVERIFY(differences.contains(QStringLiteral("Telefon privat")));

        // The store's member holds the case's values and the basis.
        QDomDocument doc;
        QVERIFY(doc.setContent(readFile(QDir(store).filePath(QStringLiteral("mitglieder.xml")))));
        // Takes the child elements of member 900 only, as tag and text. If a tag occurred twice,
        // the later one would win.
        QMap<QString, QString> member;
        const QDomNodeList mgs = doc.elementsByTagName(QStringLiteral("MG"));
        for (int i = 0; i < mgs.size(); ++i)
            if (mgs.at(i).firstChildElement(QStringLiteral("MGNr")).text() == QLatin1String("900"))
                for (QDomElement c = mgs.at(i).firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
                    member.insert(c.tagName(), c.text());
        // The case's number has replaced the store's 030 9999.
        QCOMPARE(member.value(QStringLiteral("Tel")), QStringLiteral("030 1111"));
        QCOMPARE(member.value(QStringLiteral("StID")), QStringLiteral("12345678901"));
        QCOMPARE(member.value(QStringLiteral("BMG")), QStringLiteral("32000,00"));
        QCOMPARE(member.value(QStringLiteral("VV")), QStringLiteral("0"));

        // The case took the member number and keeps it in its file.
        const CaseFile::LoadResult saved = CaseFile::readCase(file);
        QVERIFY(saved.steuer);
        const Variable* number = saved.steuer->getVar(QStringLiteral("aa1_YRMWebPortalMandantennummer"), QStringLiteral("Aa_[M]\\Aa0001_"));
        QVERIFY(number);
        QCOMPARE(number->value().toQString(), QStringLiteral("900"));
        const Variable* ref = saved.steuer->getVar(QStringLiteral("aa1_YRMWebPortalReferenzID"), QStringLiteral("Aa_[M]\\Aa0001_"));
        QVERIFY(ref && ref->value().toQString().size() == 36);
        // The same reference stands in the case and in the portal's member, so each side can be
        // matched to the other.
        QCOMPARE(member.value(QStringLiteral("RNr")), ref->value().toQString());

        // Each request as the program sent it, the password never on a command line.
        QList<QJsonObject> calls;
        // The log holds one JSON object per line. Splitting at the line ends leaves an empty piece
        // after the last one, which is skipped.
        for (const QByteArray& line : readFile(QDir(store).filePath(QStringLiteral("aufrufe.jsonl"))).split('\n'))
            if (!line.isEmpty())
                calls << QJsonDocument::fromJson(line).object();
        // Choosing the entry twice gives three calls in all. The first is an export request with
        // an empty member, the second an import that carries the basis but no member number, and
        // the third an import with number 900, the member picked in the dialog.
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls.at(0).value(QStringLiteral("kind")).toString(), QStringLiteral("MGExport"));
        QCOMPARE(calls.at(0).value(QStringLiteral("request")).toString(), QStringLiteral("<MGListe>\n   <MG>\n   </MG>\n</MGListe>\n"));
        QCOMPARE(calls.at(1).value(QStringLiteral("kind")).toString(), QStringLiteral("MGImport"));
        QVERIFY(!calls.at(1).value(QStringLiteral("request")).toString().contains(QLatin1String("<MGNr>")));
        QVERIFY(calls.at(1).value(QStringLiteral("request")).toString().contains(QLatin1String("<BMG><![CDATA[32000,00]]></BMG>")));
        QCOMPARE(calls.at(2).value(QStringLiteral("kind")).toString(), QStringLiteral("MGImport"));
        QVERIFY(calls.at(2).value(QStringLiteral("request")).toString().contains(QLatin1String("      <MGNr><![CDATA[900]]></MGNr>\n")));
        for (const QJsonObject& call : calls) {
            QVERIFY(call.value(QStringLiteral("passwordOk")).toBool());
            QStringList argv;
            for (const QJsonValue& v : call.value(QStringLiteral("argv")).toArray())
                argv << v.toString();
            // Searches the whole command line for the password. At places 4 and 5 stand "-p" and a
            // mere dash, while passwordOk says that the component still received the right one, so
            // it must have come another way.
            QVERIFY(!argv.contains(QStringLiteral("geheim")));
            QCOMPARE(argv.mid(4, 2), (QStringList{"-p", "-"}));
        }
        // No file whose name begins with yrmwebportal may be left in the program's home folder
        // after the requests.
        QCOMPARE(QDir(KLT_ApplicationDirectories::getWriteableHomeDir()).entryList({QStringLiteral("yrmwebportal*")}, QDir::Files),
                 QStringList());

        // Puts the process-wide settings back. The store and the component lie in the fixture's
        // folder, so a later test must not go on using them.
        KLT_YrmWebPortal::setProgramFolderForTests(QString());
        kxSecretStore::setTestBackend(kxSecretStore::TestBackend::Desktop);
        qunsetenv("YRMWEBPORTAL_STORE");
    }
};

QUON_TEST(TestPortalRoad)
#include "tst_portalroad.moc"
