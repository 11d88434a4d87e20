// The certificate and reset commands from the program's own start-up: with
// "TestFlags" 4 the "Entwickler" menu offers them; on an opened case with
// certificates and filing records, the export through the menu writes the
// certificates and the rights list into the chosen folder, then deleting
// the filing lists removes them and their documents, and the sending
// service's data open for editing with the account masked.
#include <platform/casefile/casefile.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/projektindex.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/belegabruf.h>
#include <platform/services/dialogbutton.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <platform/widgets/radiochoicedialog.h>
#include <tests/mainapp/developer/developermenu.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QInputDialog>
#include <QMenuBar>
#include <QPushButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// writeCase builds the case in this slot and empties it again before it returns, so what the test
// later sees in the active project has come from the written file.
const ProjektIndex Werkstatt(5);

// Only id and brutto vary, so two calls with the same arguments give equal certificates; writeCase
// uses that for its duplicate.
kltVaStDaten lohnsteuer(const QString& id, qint64 brutto)
{
    kltVaStDaten d;
    d.id = id;
    d.art = QStringLiteral("Lohnsteuerbescheinigung");
    d.datenuebermittler = QStringLiteral("Hafenlogistik Nord GmbH");
    d.uebermittelt = QDate(2019, 2, 10);
    d.jahr = 2018;
    d.werte = {{QStringLiteral("Bruttoarbeitslohn"), brutto}};
    return d;
}

// A case with two certificates (one delivered twice) and an ELSTER filing
// with two documents, made in a slot of its own and written to path.
QStringList writeCase(const QString& path)
{
    kx_setSteuerPtr(Werkstatt, std::make_unique<Steuer>());
    Steuer* fall = GetSteuerPtr(Werkstatt);
    fall->setModi(0x1);
    fall->setSteuerjahr(2018);
    fall->getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_"), true)->setValue(DatenTyp(QStringLiteral("Max")));
    // The exported file names carry this number, as in VaSt_LStB_12345678901_1.xml, so a change
    // here has to be matched in the list the test expects.
    fall->getVar(QStringLiteral("aa1_IdentifikationsnummerString"), QStringLiteral("Aa_[M]\\Aa0001_"), true)
        ->setValue(DatenTyp(QStringLiteral("12345678901")));
    // Three entries, but the third equals the first: the export has to count two certificates and
    // write two files.
    Prt_(Werkstatt).setVastDataList({lohnsteuer(QStringLiteral("LStB-1"), 4235000), lohnsteuer(QStringLiteral("LStB-2"), 120000),
                                     lohnsteuer(QStringLiteral("LStB-1"), 4235000)});
    DocumentContainer docs(Werkstatt);
    const QStringList uuids = {docs.appendFile("%PDF-1.4 hv", QStringLiteral("hauptvordruck.pdf")),
                               docs.appendFile("%PDF-1.4 sb", QStringLiteral("sendebericht.pdf"))};
    kltAbgabeDaten record(kltAbgabeDaten::VorgangElster, BESITZER_STPFL);
    record.setJahr(2018);
    record.setZeitpunkt(QDateTime(QDate(2019, 5, 2), QTime(9, 30)));
    // The record knows its documents only by their ids, each under its own kind. Deleting the
    // filing list has to reach both through these entries, which is why the ids are also returned
    // to the test.
    record.addFile(kltAbgabeDaten::DokElsterHauptvordruck, uuids.at(0));
    record.addFile(kltAbgabeDaten::DokElsterSendebericht, uuids.at(1));
    AbgabeContainer(Werkstatt).update(record);
    KLT::ABADaten aba;
    // Account id and name are distinctive strings because the test searches the proposed JSON for
    // them: neither may appear there, while the sending's id must.
    aba.kontoId = QStringLiteral("konto-4711");
    aba.kontoName = QStringLiteral("max@example.org");
    aba.entries << KLT::ABADatenEntry{QStringLiteral("sendung-1"), QStringLiteral("Abgabe"), QString(), 2018,
                                      KLT::ABADatenEntry::Ausstehend, QDateTime(QDate(2019, 5, 3), QTime(8, 0))};
    // Stored for the taxpayer only. The test clicks through the person dialog without choosing, so
    // it relies on the taxpayer being preselected.
    Prt_(Werkstatt).setABAVersandData(aba, BESITZER_STPFL);
    QString error;
    if (CaseFile::writeCase(path, *fall, fall->fileProperties(), &error) != 0)
        qWarning() << error;
    // The slot may be emptied only after the case has been written from *fall; the raw pointer
    // must not be used after this.
    DeleteSteuerPtr(true, Werkstatt);
    return uuids;
}

} // namespace

class TestDevReceiptsRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { DeveloperMenu::startRoad(); }
    // The test flags are global to the process, so they go back to 0 even when the test has failed
    // half way.
    void cleanup() { KLT::global::kx_setTestFlags(0); }

    void exportThenDeleteTheFilingListsThroughTheMenu()
    {
        QuonFixture fixture;
        DeveloperMenu::flagsInIni();
        const QString file = fixture.dir.filePath(QStringLiteral("Max Muster 2018.quon"));
        const QStringList uuids = writeCase(file);
        const QString exportDir = fixture.dir.filePath(QStringLiteral("export"));
        QDir().mkpath(exportDir);
        // The steps only collect into these variables and the checks wait until the run is over.
        // QVERIFY and QCOMPARE return just from the function they stand in, so within a lambda
        // they would not end the test.
        QStringList missing, belege, documentsLeft;
        // No list has the size -1, so a step that never ran fails the comparison with 1 or 0
        // instead of passing by chance.
        int recordsBefore = -1, recordsAfter = -1;
        bool rightsList = false;
        // The expectations stand in the order in which the steps bring up the dialogs: start-up,
        // opening, export, deletion, then the two dialogs of 68. A step moved below needs its
        // expectation moved here.
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("\"TestFlags\""));
        script.expect(Kind::FileOpen).answerValue(file);
        script.expect(Kind::Folder).title(QStringLiteral("Verzeichnis auswählen")).answerValue(exportDir);
        script.expect(Kind::Message)
            .title(QStringLiteral("Hinweis"))
            .text(QStringLiteral("Es wurden 2 Beleg(e) erfolgreich exportiert.\n\nVerzeichnis: ") + exportDir);
        script.expect(Kind::Message).title(QStringLiteral("Frage")).text(QStringLiteral("Abgabelisten")).answer(QStringLiteral("Ja"));
        // 68: the person, then the data as JSON, seen as the user sees them.
        QString proposed;
        // Next is clicked with the selection left as it is. A dialog of another type gets no
        // click, and its result is returned unchanged.
        script.expect(Kind::Dialog).onDialog([](QDialog* d) {
            d->resize(d->sizeHint().expandedTo(QSize(420, 200)));
            DeveloperMenu::keep(d, QStringLiteral("entwickler-aba-person.png"));
            if (auto* choice = qobject_cast<KLT::RadioChoiceDialog*>(d))
                choice->button(KLT::DialogButton::Next)->click();
            return d->result();
        });
        // Only the proposed text is read; rejecting the dialog hands back no edit. If the dialog
        // is not the expected editor, proposed stays empty and the search for the sending's id
        // fails.
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            if (auto* editor = qobject_cast<QInputDialog*>(d))
                proposed = editor->textValue();
            DeveloperMenu::keep(d, QStringLiteral("entwickler-aba-json.png"));
            return int(QDialog::Rejected);
        });
        ProgramRun run;
        run.then([&] {
               kxQvkMainWindow* w = mainWindow();
               // Only 90, 136 and 68 are triggered later; the others just have to be in the menu.
               // All absent ids are gathered first, so one failure names them together.
               for (int id : {68, 87, 89, 90, 91, 106, 132, 133, 136, 137, 138, 139})
                   if (!DeveloperMenu::entry(w, id))
                       missing << QString::number(id);
               kxCommandEvt open(w, 3061);
               w->command(&open);
           })
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) && !Prt_().getVaStDaten().isEmpty(); },
                      QStringLiteral("Fall mit Belegen geöffnet"),
                      [&] {
                          kxQvkMainWindow* w = mainWindow();
                          w->resize(1100, 700);
                          // Counted before the deletion: a 0 afterwards proves something only if
                          // the record had really been loaded from the file.
                          recordsBefore = AbgabeContainer().getAbgabeList().size();
                          DeveloperMenu::trigger(DeveloperMenu::entry(w, 90));
                          // Sorting by name makes the comparison independent of the order in which
                          // the file system lists the files.
                          belege = QDir(exportDir + QStringLiteral("/belege")).entryList(QDir::Files, QDir::Name);
                          rightsList = QFileInfo::exists(exportDir + QStringLiteral("/rechteliste.xml"));
                      })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                // The menu is opened only for the picture and hidden again before the next command
                // is triggered.
                if (QMenu* menu = w->findChild<QMenu*>(QStringLiteral("menuEntwicklerBelege"))) {
                    menu->popup(w->mapToGlobal(QPoint(200, 30)));
                    DeveloperMenu::keep(menu, QStringLiteral("entwickler-belege.png"));
                    menu->hide();
                }
                DeveloperMenu::keep(w->window(), QStringLiteral("entwickler-belege-fenster.png"));
                DeveloperMenu::trigger(DeveloperMenu::entry(w, 136));
                recordsAfter = AbgabeContainer().getAbgabeList().size();
                const DocumentContainer docs;
                for (const QString& uuid : uuids)
                    if (docs.contains(uuid))
                        documentsLeft << uuid;
                // Coming after the deletion, this also shows that the sending service's data
                // outlive the filing lists: the sending's id must still be in the proposed text.
                DeveloperMenu::trigger(DeveloperMenu::entry(w, 68));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(',')));
        QCOMPARE(belege, QStringList({"VaSt_LStB_12345678901_1.xml", "VaSt_LStB_12345678901_2.xml"}));
        QVERIFY(rightsList);
        QCOMPARE(recordsBefore, 1);
        QCOMPARE(recordsAfter, 0);
        QVERIFY(documentsLeft.isEmpty());
        QVERIFY2(proposed.contains(QStringLiteral("sendung-1")), qPrintable(proposed));
        QVERIFY(!proposed.contains(QStringLiteral("konto-4711")));
        QVERIFY(!proposed.contains(QStringLiteral("max@example.org")));
    }
};

QUON_TEST(TestDevReceiptsRoad)
#include "tst_devreceiptsroad.moc"
