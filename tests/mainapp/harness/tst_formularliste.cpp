// The form-id list "formulare.csv" and the tax computations' XML import and
// export of the developer commands.
#include <mainapp/developer/debugcommands.h>
#include <mainapp/developer/devtools.h>
#include <mainapp/views/formularliste.h>
#include <mainapp/views/steuerxml.h>
#include <mainapp/views/varlisthtmldlg.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/translate.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/desktop.h>
#include <platform/services/interaction.h>
#include <platform/taxcalc/tsteuer.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QFile>

namespace Interaction = KltServices::Interaction;
using Interaction::Kind::Dialog;
using Interaction::Kind::FileOpen;
using Interaction::Kind::FileSave;
using Interaction::Kind::Message;

using Entries = QHash<QString, QString>;
// The alias is needed because the comma in QHash<QString, QString> would split the macro's
// argument. The declaration lets a hash travel in a test data column.
Q_DECLARE_METATYPE(Entries)

class TestFormularListe : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuonFixture> fixture;

    // The path the export must both return and write to; the tests compare against it instead of a
    // fixed string.
    static QString csvPath()
    {
        return KLT_ApplicationDirectories::getFilenameInWriteableHomeDir("formulare.csv");
    }

private slots:
    void init() { fixture = std::make_unique<QuonFixture>(); }
    // The translation sources sit in a singleton that outlives each test, so they are cleared
    // here. The list is deleted as well, because exportWithoutEntriesWritesNothing() requires that
    // no such file exists.
    void cleanup()
    {
        KLT::Translate::getInstance().clear();
        QFile::remove(csvPath());
        fixture.reset();
    }

    void linesFromTheEntries_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QStringList>("lines");
        // A QHash has no order, so the lines must be sorted by number. The missing 4 gets a filler
        // line.
        QTest::newRow("3, 5 and 6") << Entries{{"IDM_A", "3"}, {"IDM_B", "5"}, {"IDM_C", "6"}}
                                    << QStringList{"3;IDM_A", "4;___LEER___", "5;IDM_B", "6;IDM_C"};
        QTest::newRow("blanks around the number") << Entries{{"IDM_X", " 17 "}} << QStringList{"17;IDM_X"};
        // The two bounds are dropped by name although 1 and 99 are valid numbers, the other two
        // for their values. The list then starts at 8, with no fillers before the first entry or
        // after the last.
        QTest::newRow("bounds and text values left out")
            << Entries{{"IDM_FORMSTART", "1"}, {"IDM_FORMENDE", "99"}, {"IDM_T", "abc"}, {"IDM_N", "-4"}, {"IDM_Y", "8"}}
            << QStringList{"8;IDM_Y"};
        // An empty list is what makes the export write no file at all.
        QTest::newRow("nothing left") << Entries{{"IDM_FORMSTART", "1"}} << QStringList{};
        QStringList hundred{"1;IDM_LOW"};
        // Builds the 100 filler lines, for the numbers 2 to 101, that lie between the entries 1
        // and 102.
        for (int n = 2; n <= 101; ++n)
            hundred << QStringLiteral("%1;___LEER___").arg(n);
        hundred << "102;IDM_HIGH";
        QTest::newRow("a gap of 100 numbers, line by line") << Entries{{"IDM_LOW", "1"}, {"IDM_HIGH", "102"}} << hundred;
        // One missing number more, 2 to 102, passes the limit: the gap shrinks to a single line
        // giving its first and last number.
        QTest::newRow("a gap of 101 numbers in one line")
            << Entries{{"IDM_LOW", "1"}, {"IDM_HIGH", "103"}} << QStringList{"1;IDM_LOW", "2-102;___LEER___", "103;IDM_HIGH"};
        // 4294967295 is the largest unsigned 32-bit value, so the numbers must not pass through a
        // signed 32-bit integer. Zero counts as a valid number, and a gap this wide could not be
        // written line by line.
        QTest::newRow("huge gap") << Entries{{"IDM_LOW", "0"}, {"IDM_HIGH", "4294967295"}}
                                  << QStringList{"0;IDM_LOW", "1-4294967294;___LEER___", "4294967295;IDM_HIGH"};
    }
    void linesFromTheEntries()
    {
        QFETCH(Entries, entries);
        QFETCH(QStringList, lines);
        QCOMPARE(QuonFormularListe::lines(entries), lines);
    }

    void exportWritesAndOpensTheFile()
    {
        // Only entries of "formular.h" named "IDM_..." count.
        KLT::Translate::getInstance().setSource("formular.h", {{"IDM_A", "3"}, {"IDM_B", "5"}, {"IDM_C", "6"}, {"X_D", "4"}});
        // If this entry counted, the list would run on to 9; if "X_D" above did, it would stand in
        // place of the filler at 4.
        KLT::Translate::getInstance().setSource("andere.h", {{"IDM_E", "9"}});
        QFile old(csvPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old content is longer than the new list, so an export that did not truncate the file
        // would leave a tail of x and fail the compare below.
        old.write(QByteArray(5000, 'x'));
        old.close();
        // Has to exist before the export runs, so that the request to open the file is recorded.
        KltServices::Desktop::Recorder desktop;
        QCOMPARE(QuonFormularListe::exportFormulare(), csvPath());
        QFile file(csvPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("3;IDM_A\n4;___LEER___\n5;IDM_B\n6;IDM_C\n"));
        QCOMPARE(desktop.openedUrls(), QList<QUrl>{QUrl::fromLocalFile(csvPath())});
    }

    // The program hands in the form set's entries as a function: they are
    // made once, when the list first asks, not at start-up.
    void entriesMadeAtTheFirstAsk()
    {
        int made = 0;
        // The function counts its calls in a local of this test, so it must not be called after
        // the test ends; cleanup() clears the source.
        KLT::Translate::getInstance().setSource(QStringLiteral("formular.h"),
                                                std::function<QHash<QString, QString>()>([&made] {
                                                    ++made;
                                                    return QHash<QString, QString>{{"IDM_A", "3"}, {"IDM_B", "4"}};
                                                }));
        // Registering the function must not call it yet.
        QCOMPARE(made, 0);
        KltServices::Desktop::Recorder desktop;
        QCOMPARE(QuonFormularListe::exportFormulare(), csvPath());
        QCOMPARE(QuonFormularListe::exportFormulare(), csvPath());
        // Two exports but one call: the second export works from the entries made for the first.
        QCOMPARE(made, 1);
        QFile file(csvPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("3;IDM_A\n4;IDM_B\n"));
    }

    void exportWithoutEntriesWritesNothing()
    {
        // The only entry is a bound, which is left out, so no lines remain. The export then
        // returns an empty path, and neither writes nor opens anything.
        KLT::Translate::getInstance().setSource("formular.h", {{"IDM_FORMSTART", "1"}});
        KltServices::Desktop::Recorder desktop;
        QCOMPARE(QuonFormularListe::exportFormulare(), QString());
        QVERIFY(!QFile::exists(csvPath()));
        QVERIFY(desktop.openedUrls().isEmpty());
    }


    void importKinds_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        // The ids are the ones passed to DebugCommands::run() below, and the display name recurs
        // in the file dialog's title and in the error texts.
        QTest::newRow("70") << 70 << int(TSteuer::XmlSteuerSchaetzer) << "SteuerSchätzer";
        QTest::newRow("72") << 72 << int(TSteuer::XmlQuon) << "Varkel-Steuer";
    }
    void importKinds()
    {
        QFETCH(int, id);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QCOMPARE(QuonSteuerXml::importKindOf(id).kind, kind);
        QCOMPARE(QuonSteuerXml::importKindOf(id).displayName, name);
    }

    void entriesListTheSetAlternatives()
    {
        TSteuer steuer;
        TSteuer one, three;
        // Slots 1 and 3 are set and 2 stays empty. Empty slots are skipped, but the captions keep
        // the array index, so the third entry is called "MultiSteuerPtr[3]".
        steuer.MultiSteuerPtr[1] = &one;
        steuer.MultiSteuerPtr[3] = &three;
        const auto entries = QuonSteuerXml::viewEntries(&steuer, "Varkel-Steuer");
        // The alternatives are locals declared after steuer and therefore destroyed before it;
        // without this reset steuer would be left holding dangling pointers. The entries were
        // built before and still point to live objects in the checks below.
        steuer.MultiSteuerPtr = {};
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0).second, QString("Varkel-Steuer"));
        QCOMPARE(entries.at(1).second, QString("MultiSteuerPtr[1]"));
        QVERIFY(entries.at(1).first == &one);
        QCOMPARE(entries.at(2).second, QString("MultiSteuerPtr[3]"));
    }

    void importShowsTheVariables_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("found");  // the "Gefundene Steuervariablen" note, "" none
        QTest::addColumn<QString>("error");  // fragment of the error box, "" none
        QTest::addColumn<QStringList>("shown");
        TSteuer written;
        written.setWert("Einkommen.zvE", DatenTyp(40000));
        written.setWert("Festsetzung.ESt", DatenTyp(8000));
        // The XML comes from the program's own writer, so the rows with id 72 also check that what
        // it writes can be read back.
        const QByteArray two = written.writeDOMTree(false, false).toUtf8();
        QTest::newRow("72 with variables") << 72 << two << "2 Steuervariablen gelesen." << ""
                                           << QStringList{"Einkommen.zvE", "Festsetzung.ESt"};
        // Valid XML without variables is no error: the note is skipped, but the view still opens
        // and shows its caption alone.
        QTest::newRow("72 without variables") << 72 << TSteuer().writeDOMTree(false, false).toUtf8() << "" << ""
                                              << QStringList{};
        // The %1 stands for the file's path, which is known only once the test function runs.
        QTest::newRow("72 not XML") << 72 << QByteArray("<tsteuer") << ""
                                    << "Varkel-Steuer-XML-Datei %1 konnte nicht importiert werden.\n\nFehler: Die Datei ist kein gültiges XML"
                                    << QStringList{};
        // The same content that id 72 reads ends in the error box here. The fragment stops after
        // "Fehler: ", so the reason given is not checked.
        QTest::newRow("70 never lists what it found") << 70 << two << ""
                                                      << "SteuerSchätzer-XML-Datei %1 konnte nicht importiert werden.\n\nFehler: "
                                                      << QStringList{};
    }
    void importShowsTheVariables()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, content);
        QFETCH(QString, found);
        QFETCH(QString, error);
        QFETCH(QStringList, shown);
        const QString path = fixture->dir.filePath("steuer.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closed before the command runs, so that the import finds the full content on disk.
        file.close();
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QuonDevTools::registerAtStartup();
        QStringList names;
        Interaction::ScriptGuard script;
        // The script lists what the command asks: the file, then the note if variables were found,
        // then either the error box or the view.
        script.expect(FileOpen).title(QuonSteuerXml::importKindOf(id).displayName + "-XML-Datei auswählen").answerValue(path);
        if (!found.isEmpty())
            script.expect(Message).title("Gefundene Steuervariablen").text(found).answer("OK");
        if (!error.isEmpty())
            script.expect(Message).title("Fehler").text(error.arg(path)).answer("OK");
        else
            script.expect(Dialog).onDialog([&](QDialog* d) {
                // Another kind of dialog leaves names empty, which the compare at the end reports.
                // The handler must return an int, so it gathers names instead of using QVERIFY,
                // which returns without a value.
                auto* view = qobject_cast<VarlistHtmlDlg*>(d);
                if (view && !view->entries().isEmpty()) {
                    const auto& first = view->entries().first();
                    names << first.caption;
                    // The names follow the caption in the varlist's order. If the value 40000 is
                    // missing from the HTML, "ohne Wert" is added, so that the final compare fails
                    // with a readable hint.
                    for (const Variable* v : first.varlist->variables())
                        names << v->getName();
                    // The window shows the values too.
                    if (!shown.isEmpty() && !view->html().contains("40000"))
                        names << "ohne Wert";
                }
                return 1;
            });
        // True is expected in the error rows as well, so the result does not tell whether the
        // import succeeded.
        QVERIFY(DebugCommands::run(window, id));
        QVERIFY(script.verify());
        if (error.isEmpty())
            QCOMPARE(names, QStringList{"Varkel-Steuer"} + shown);
    }

    void importCancelledOrUnreadable()
    {
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QuonDevTools::registerAtStartup();
        Interaction::ScriptGuard script;
        // The first run uses up only this cancelled choice and must stay silent; the second picks
        // a file that does not exist and gets the error box. Its text says "geladen", unlike the
        // "importiert" for content that could not be read.
        script.expect(FileOpen).cancel();
        script.expect(FileOpen).answerValue(fixture->dir.filePath("fehlt.xml"));
        script.expect(Message).title("Fehler").text("Varkel-Steuer-XML-Datei " + fixture->dir.filePath("fehlt.xml")
                                                    + " konnte nicht geladen werden.").answer("OK");
        QVERIFY(DebugCommands::run(window, 72));
        QVERIFY(DebugCommands::run(window, 72));
        QVERIFY(script.verify());
    }

    void exportWithoutCaseDoesNothing()
    {
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QuonDevTools::registerAtStartup();
        Interaction::ScriptGuard script;
        // With no case open, the export command still returns true but must not even ask for a
        // file name.
        QVERIFY(DebugCommands::run(window, 71));
        QVERIFY(script.asked().isEmpty());
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QUON_TEST(TestFormularListe)
#include "tst_formularliste.moc"
