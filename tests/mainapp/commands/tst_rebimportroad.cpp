// A user's road from the program's start-up: a cash-basis case opened from
// the start center; Datei > Importieren > "Kunden in das Rechnungsbuch
// importieren (CSV)..." reads an invoicing program's customer file (Windows-
// 1252, a column the book has no field for), "Artikel ... importieren" its
// article file; the message counts what was taken, the navigation lists
// the entries below "Kunden" and "Artikel", their pages show them, and the
// saved case file holds every record with the file's values. The customers'
// page's own button reads a changed file again.
#include <mainapp/cashbook/rechnungsbuchstamm.h>
#include <mainapp/commands/commandids.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/formpaths.h>
#include <platform/core/varlist.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/eurcase.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextCodec>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// True only when the file opened and the whole array was accepted. The QFile is local, so leaving
// the function closes and flushes it before the program under test opens the same path.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Counts the records below a table path. A null root gives -1 rather than 0, so a step that waits
// for a count cannot mistake a case that is not there for an empty table.
int instances(DatenBase* root, const QString& path)
{
    return root ? kxFormPaths::instancesOf(root, path, kxRepeat::Instance).size() : -1;
}

// Reads one field of record n as text, with n starting at 1: path, 2 and "rk_Ort" look in
// "path{2}". A missing record or variable comes back as "<fehlt>", which a failed comparison then
// prints; an empty field would print as an empty text instead.
QString field(DatenBase* root, const QString& path, int n, const QString& name)
{
    const DatenBase* r = root ? root->findDB(QStringLiteral("%1{%2}").arg(path).arg(n)) : nullptr;
    const Variable* v = r ? r->getVar(name) : nullptr;
    return v ? v->toQString() : QStringLiteral("<fehlt>");
}

// Opens the navigation's node of that path as a click on it does; false when the navigation has none.
bool openNode(const QString& path)
{
    // qobject_cast gives null for a view of another class as well as for none, so both cases end
    // in false.
    kxNaviView* navi = mainWindow() ? qobject_cast<kxNaviView*>(mainWindow()->mainNaviView()) : nullptr;
    if (!navi)
        return false;
    // Walks the ids the view reports as shown and activates the first whose path matches without
    // regard to case. The result is that of the activation, so false can also mean that a node was
    // found but could not be opened.
    for (int id : navi->shownNodeIds())
        if (const kxNaviNode* n = navi->nodeById(id); n && n->path.compare(path, Qt::CaseInsensitive) == 0)
            return navi->activateNode(id);
    return false;
}

// What the form in the window's middle shows: its fields' texts.
QString shownTexts()
{
    // One line of text for each visible QLineEdit, found at any depth of the form. Fields on
    // hidden parts are left out, or a wait could be met by a page the user does not see. The order
    // is that of the object tree, not of the screen, so callers search with contains(). Without a
    // form the result is empty and a wait simply goes on.
    QString out;
    if (FormularApp* app = shownForm(mainWindow()))
        for (QLineEdit* e : app->findChildren<QLineEdit*>())
            if (e->isVisible())
                out += e->text() + QLatin1Char('\n');
    return out;
}

// The titles of the navigation's entries as the user sees them.
QStringList shownTitles()
{
    QStringList titles;
    kxNaviView* navi = mainWindow() ? qobject_cast<kxNaviView*>(mainWindow()->mainNaviView()) : nullptr;
    // The iterator descends into child items, so the entries below "Kunden" and "Artikel" are
    // reached along with their parents. Column 0 holds the title.
    for (QTreeWidgetItemIterator it(navi ? navi->treeWidget() : nullptr); *it; ++it)
        titles << (*it)->text(0);
    return titles;
}

} // namespace

class TestRebImportRoad : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function, so the check for the source tree comes
    // before a fixture is built.
    void init() { QuonTest::skipWithoutSourceTree(); }

    // Works in three stages: the input files and the expected dialogs are set up, the steps are
    // queued on a ProgramRun, and run.run() carries them out. What can be seen only during the run
    // is copied into local variables and compared afterwards.
    void customersAndArticlesFromTheMenu()
    {
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("Atelier 2018.quoneur"));
        const QString kunden = fixture.dir.filePath(QStringLiteral("Kunden.csv"));
        const QString artikel = fixture.dir.filePath(QStringLiteral("Artikel.csv"));
        const QString kundenNeu = fixture.dir.filePath(QStringLiteral("Kunden neu.csv"));
        // The case has to exist on disk, because the program opens it as a file. The same path is
        // read back at the end to see what was saved.
        QVERIFY(EurCase::write(file, 2018, {{QDate(2018, 1, 15), "8400", 119000, "Rechnung 2018-001"}}));
        // As an invoicing program writes them: Windows-1252, a heading row.
        QVERIFY(writeFile(kunden, QTextCodec::codecForName("Windows-1252")->fromUnicode(QStringLiteral(
                                      "Kundennummer;Firma;Ansprechpartner;Straße;PLZ;Ort;E-Mail;Telefon;Rabatt\r\n"
                                      "10001;Galerie Nord;Frau Berg;Hafenstraße 3;20457;Hamburg;info@galerie-nord.de;040 1234;3\r\n"
                                      "10002;Müller & Söhne;;Am Markt 1;53111;Bonn;;0228 555;\r\n"
                                      "10003;Bäckerei Korn;Herr Korn;Mühlweg 2;01067;Dresden;korn@example.de;;\r\n"))));
        // The byte order mark stands in a literal of its own because A is a hexadecimal digit:
        // written together, \xBFA would be read as one escape. The rows differ on purpose: a price
        // with a thousands point, a rate with and without a per cent sign, and an article without
        // an account.
        QVERIFY(writeFile(artikel, QByteArray("\xEF\xBB\xBF"
                                              "Artikelnummer;Bezeichnung;Einheit;Einzelpreis;Steuersatz;Erlöskonto\r\n"
                                              "B-01;Beratung;Stunde;95,00;19;8400\r\n"
                                              "D-02;Druck A2;Stück;1.250,50;19 %;8400\r\n"
                                              "K-03;Katalog;Stück;12,80;7;8300\r\n"
                                              "R-04;Reisekosten;Pauschale;80;0;\r\n")));
        // Has fewer columns than the first customer file. 10002 is known and only moves to another
        // town, 10004 is new, so three customers become four. Street and phone are not in the file
        // and must survive.
        QVERIFY(writeFile(kundenNeu, QByteArray("Kundennummer;Firma;Ort\r\n"
                                                "10002;Müller & Söhne;Köln\r\n"
                                                "10004;Weinhaus Berg;Trier\r\n")));
        const QDir shots = screenshotDir(fixture.dir.path());
        // The answers are laid down before the run starts, since the dialogs come up while
        // run.run() is at work and the test function has no turn to answer them.
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        script.expect(Kind::FileOpen).title(QStringLiteral("Datei mit Kunden auswählen")).answerValue(kunden);
        script.expect(Kind::Message)
            .title(QStringLiteral("Kunden importieren"))
            .text(QStringLiteral("wurden 3 Kunden übernommen (3 neu)"))
            .answer(QStringLiteral("OK"));
        script.expect(Kind::FileOpen).title(QStringLiteral("Datei mit Artikeln auswählen")).answerValue(artikel);
        script.expect(Kind::Message)
            .title(QStringLiteral("Artikel importieren"))
            .text(QStringLiteral("wurden 4 Artikel übernommen (4 neu)"))
            .answer(QStringLiteral("OK"));
        // Belongs to the button on the customers' page, the last import of the run. Its message
        // counts two rows taken: 10004 as new and 10002 as changed.
        script.expect(Kind::FileOpen).title(QStringLiteral("Datei mit Kunden auswählen")).answerValue(kundenNeu);
        script.expect(Kind::Message)
            .title(QStringLiteral("Kunden importieren"))
            .text(QStringLiteral("wurden 2 Kunden übernommen (1 neu, 1 geändert)"))
            .answer(QStringLiteral("OK"));
        // A function, not a stored pointer: the case is opened during the run, so there is nothing
        // to point to yet. Asking again on each call lets the waits below see it once it is there.
        const auto steuer = [] { return static_cast<DatenBase*>(GetSteuerPtr(ProjektIndex::activeIndex())); };
        const QString kundenPfad = Rechnungsbuch::stammPfad(Rechnungsbuch::Stammdaten::Kunden);
        const QString artikelPfad = Rechnungsbuch::stammPfad(Rechnungsbuch::Stammdaten::Artikel);
        // Declared before run because the steps hold references to these variables; locals are
        // destroyed in reverse order, so they outlive the run.
        QStringList titles;
        QString kundenSeite, artikelSeite;
        ProgramRun run;
        EurCase::open(run, file);
        const auto picture = [&](const QString& name) {
            // Events are processed after the resize so that the layout has settled before the
            // window is grabbed. The size goes into the name, for example
            // "rechnungsbuch-kunden-1280x800.png", so the two pictures do not overwrite each
            // other.
            for (const QSize& size : {QSize(1280, 800), QSize(1024, 768)}) {
                mainWindow()->resize(size);
                QCoreApplication::processEvents();
                mainWindow()->grab().save(shots.filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
            }
        };
        run.then([&] {
               // Datei > Importieren as the user opens it.
               QMenu* imports = mainWindow()->findChild<QMenu*>(QStringLiteral("menuImportieren"));
               // Steps report through run.check. A QVERIFY in here would only return from the
               // lambda, and the run would carry on.
               run.check(imports != nullptr, QStringLiteral("Datei > Importieren"));
               if (imports) {
                   // popup() returns at once, where exec() would block the step until the menu was
                   // closed. The menu is hidden again before the import starts, so that it is not
                   // open beneath the file dialog; the import itself is started through its
                   // action.
                   imports->popup(mainWindow()->mapToGlobal(QPoint(40, 40)));
                   QCoreApplication::processEvents();
                   imports->grab().save(shots.filePath(QStringLiteral("importieren-rechnungsbuch.png")));
                   imports->hide();
               }
               triggerAction(run, "import_rebcsv");
           })
            .thenWhen([&] { return instances(steuer(), kundenPfad) == 3; }, QStringLiteral("3 Kunden"),
                      [&] { triggerAction(run, "import_rebcsvart"); })
            .thenWhen([&] { return instances(steuer(), artikelPfad) == 4; }, QStringLiteral("4 Artikel"), [&] {
                // Taken once both imports are in and before the customer file is read a second
                // time, so the titles belong to three customers and four articles.
                titles = shownTitles();
                // The customers' page, as a click in the navigation opens it.
                run.check(openNode(QStringLiteral("KONT[M]\\REBK0001")), QStringLiteral("Navigation: Kunden"));
            })
            .thenWhen([] { return shownTexts().contains(QStringLiteral("Galerie Nord")); }, QStringLiteral("Seite Kunden"),
                      [&] {
                          picture(QStringLiteral("rechnungsbuch-kunden"));
                          // The texts must be kept now, because the next line replaces this page
                          // with that of the articles. They show the customers as the first file
                          // left them.
                          kundenSeite = shownTexts();
                          run.check(openNode(QStringLiteral("KONT[M]\\REBA0001")), QStringLiteral("Navigation: Artikel"));
                      })
            .thenWhen([] { return shownTexts().contains(QStringLiteral("Katalog")); }, QStringLiteral("Seite Artikel"),
                      [&] {
                          picture(QStringLiteral("rechnungsbuch-artikel"));
                          artikelSeite = shownTexts();
                          // The customers' page as a dialog (as a jump to it opens it), with its button:
                          // a changed file read again.
                          kxDlgPathDialog* page =
                              kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(QStringLiteral("KONT[M]\\REBK0001"));
                          // Looked up by object name within the dialog. A missing page and a
                          // missing button both end as null here and are recorded as one problem
                          // by the check below.
                          auto* button = page ? page->findChild<QPushButton*>(QStringLiteral("action_importrebcsv")) : nullptr;
                          run.check(button != nullptr, QStringLiteral("Knopf der Seite Kunden"));
                          if (page)
                              page->grab().save(shots.filePath(QStringLiteral("rechnungsbuch-kunden-seite.png")));
                          // click() emits the same signal as a click of the mouse. The import it
                          // starts receives the second customer file from the script, and the next
                          // step waits until the fourth customer is in the case.
                          if (button)
                              button->click();
                      })
            .thenWhen([&] { return instances(steuer(), kundenPfad) == 4; }, QStringLiteral("4 Kunden"), [&] {
                // Saving waits for the fourth customer; done earlier, the file could lack the
                // changes of the second import that are checked below.
                kxCommandEvt save(mainWindow(), cmd::Save);
                mainWindow()->command(&save);
            });
        // The queued steps are carried out here. Comparisons on the collected texts and on the
        // saved file make sense only after this call.
        QCOMPARE(run.run(), StillRunning);
        // Problems noted by the steps come out together as the failure message. They are looked at
        // before the script, since a step that went wrong often explains a dialog that never came.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // The navigation lists every entry by its name.
        QVERIFY2(titles.contains(QStringLiteral("Kunde 1: Galerie Nord")), qPrintable(titles.join('|')));
        // A title is made of the kind, the position and the name. The ä also shows that the
        // Windows-1252 bytes were decoded correctly.
        QVERIFY2(titles.contains(QStringLiteral("Kunde 3: Bäckerei Korn")), qPrintable(titles.join('|')));
        QVERIFY2(titles.contains(QStringLiteral("Artikel 2: Druck A2")), qPrintable(titles.join('|')));
        QVERIFY2(titles.contains(QStringLiteral("Artikel 4: Reisekosten")), qPrintable(titles.join('|')));

        // The saved file holds the records with the files' values.
        const CaseFile::LoadResult saved = CaseFile::readCase(file);
        QCOMPARE(int(saved.error), 0);
        QVERIFY(saved.steuer);
        // A borrowed pointer: saved owns the tree and has to stay in scope as long as root is
        // used.
        DatenBase* root = saved.steuer.get();
        QCOMPARE(instances(root, kundenPfad), 4);
        QCOMPARE(instances(root, artikelPfad), 4);
        // Records follow the order of the rows, so {1} is customer 10001. The contact from
        // "Ansprechpartner" is expected in rk_Zusatz.
        QCOMPARE(field(root, kundenPfad, 1, QStringLiteral("rk_Name")), QStringLiteral("Galerie Nord"));
        QCOMPARE(field(root, kundenPfad, 1, QStringLiteral("rk_Nummer")), QStringLiteral("10001"));
        QCOMPARE(field(root, kundenPfad, 1, QStringLiteral("rk_Zusatz")), QStringLiteral("Frau Berg"));
        QCOMPARE(field(root, kundenPfad, 1, QStringLiteral("rk_Strasse")), QStringLiteral("Hafenstraße 3"));
        QCOMPARE(field(root, kundenPfad, 1, QStringLiteral("rk_Plz")), QStringLiteral("20457"));
        QCOMPARE(field(root, kundenPfad, 1, QStringLiteral("rk_Email")), QStringLiteral("info@galerie-nord.de"));
        QCOMPARE(field(root, kundenPfad, 1, QStringLiteral("rk_Telefon")), QStringLiteral("040 1234"));
        // Read again: moved from Bonn to Köln, street and phone kept.
        QCOMPARE(field(root, kundenPfad, 2, QStringLiteral("rk_Name")), QStringLiteral("Müller & Söhne"));
        QCOMPARE(field(root, kundenPfad, 2, QStringLiteral("rk_Ort")), QStringLiteral("Köln"));
        QCOMPARE(field(root, kundenPfad, 2, QStringLiteral("rk_Strasse")), QStringLiteral("Am Markt 1"));
        QCOMPARE(field(root, kundenPfad, 2, QStringLiteral("rk_Telefon")), QStringLiteral("0228 555"));
        // The leading zero is still there, so the postcode was kept as text and not as a number.
        QCOMPARE(field(root, kundenPfad, 3, QStringLiteral("rk_Plz")), QStringLiteral("01067"));
        QCOMPARE(field(root, kundenPfad, 4, QStringLiteral("rk_Name")), QStringLiteral("Weinhaus Berg"));
        const Variable* preis = root->findDB(artikelPfad + QStringLiteral("{2}"))
                                    ? root->findDB(artikelPfad + QStringLiteral("{2}"))->getVar(QStringLiteral("ra_Preis"))
                                    : nullptr;
        QVERIFY(preis);
        // "1.250,50" has a point for thousands and a comma for decimals: 1250.50 euros are 125050
        // cents. Comparing whole cents avoids rounding.
        QCOMPARE(preis->toEuro().cents(), qint64(125050));
        QCOMPARE(field(root, artikelPfad, 2, QStringLiteral("ra_Nummer")), QStringLiteral("D-02"));
        QCOMPARE(field(root, artikelPfad, 2, QStringLiteral("ra_Einheit")), QStringLiteral("Stück"));
        QCOMPARE(root->findDB(artikelPfad + QStringLiteral("{3}"))->getVar(QStringLiteral("ra_Steuersatz"))->toDouble(), 7.0);
        QCOMPARE(field(root, artikelPfad, 3, QStringLiteral("ra_Konto")), QStringLiteral("8300"));
        QCOMPARE(field(root, artikelPfad, 4, QStringLiteral("ra_Bezeichnung")), QStringLiteral("Reisekosten"));
        // The row for the travel costs ends with an empty account cell. Either no variable was
        // created or it exists without a value; both count as no account.
        QVERIFY(!root->findDB(artikelPfad + QStringLiteral("{4}"))->getVar(QStringLiteral("ra_Konto"))
                || root->findDB(artikelPfad + QStringLiteral("{4}"))->getVar(QStringLiteral("ra_Konto"))->isEmptyValue());
        // The pages list the entries the user imported.
        QVERIFY2(kundenSeite.contains(QStringLiteral("Müller & Söhne")) && kundenSeite.contains(QStringLiteral("Mühlweg 2")),
                 qPrintable(kundenSeite));
        // The price is looked for in its German form, so the page has to format the stored amount
        // the way the file wrote it.
        QVERIFY2(artikelSeite.contains(QStringLiteral("Druck A2")) && artikelSeite.contains(QStringLiteral("1.250,50")),
                 qPrintable(artikelSeite));
    }
};

// The class is declared in a source file, so the code moc generates for it has to be included
// here, after the declaration.
QUON_TEST(TestRebImportRoad)
#include "tst_rebimportroad.moc"
