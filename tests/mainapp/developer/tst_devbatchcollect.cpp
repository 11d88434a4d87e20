// Developer command 135 on a window of the program: the ELSTER data of the
// case files below a folder go into the batch-filing table per person who
// files, each case is saved again and the report lists every file; the
// developer is asked first, and the persons' selection, the open case and
// its properties come back as they were.
#include <mainapp/developer/devbatchcollect.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/elster/elsterstapel.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

const QString Printer = QStringLiteral("Printer");

// A file that cannot be opened gives an empty array, so a missing option file and an empty one
// compare as equal in the before/after checks.
QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A married couple of 2018 (kind "joint", "separate"), a single person
// ("single"), or a couple whose taxpayer has no name ("noname").
QString writeCase(const QString& path, const QString& kind)
{
    // The case is built in memory and written once at the end. Calling this again with the same
    // path replaces the case, which is how everyFailureNamesItsFile gets its nameless one.
    Steuer fall;
    fall.setModi(EST);
    fall.setSteuerjahr(2018);
    auto set = [&fall](const char* record, const char* name, const DatenTyp& value) {
        fall.GetDB(QString::fromUtf8(record), true)->getVar(QString::fromUtf8(name), QString(), true)->setValue(value);
    };
    const char* a = "Aa_[M]\\Aa0001_";
    // For "noname" just the taxpayer's surname is left out. First name, birth date and the whole
    // spouse record are still written, so the missing name is the one difference from "joint".
    if (kind != QLatin1String("noname"))
        set(a, "aa1_Name", QStringLiteral("Musterfrau"));
    set(a, "aa1_Vorname", QStringLiteral("Erika"));
    set(a, "aa1_Geburtsdatum", zDate(QDate(1980, 5, 17)));
    set("Ad_[M]\\Sts0000_\\Sts0003_", "Bruttoarbeitslohn", EuroType::fromCents(4235000));
    // Any kind other than "single" becomes a couple, and the assessment type is 2 for "separate"
    // alone. "noname" therefore counts as a joint case with type 1.
    if (kind != QLatin1String("single")) {
        set(a, "aa1_Familienstand", DatenTyp(1));
        set(a, "aa1_Veranlagungsart", DatenTyp(kind == QLatin1String("separate") ? 2 : 1));
        const char* e = "Aa_[M]\\Aa0006_";
        set(e, "aa6_Vorname", QStringLiteral("Max"));
        set(e, "aa6_Name", QStringLiteral("Musterfrau"));
        set(e, "aa6_Geburtsdatum", zDate(QDate(1978, 9, 2)));
        set("Ad_[F]\\Sts0000_\\Sts0003_", "Bruttoarbeitslohn", EuroType::fromCents(2810000));
    }
    FilePropertiesDict props;
    props.insert(QLatin1String(FallInfo::KeyName), DatenTyp(QFileInfo(path).fileName()));
    // Creates the parent folders first, so callers may pass nested paths such as "faelle/a.quon"
    // without preparing them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A failed write is a warning and not a test failure, and the path is returned all the same.
    // The caller notices it later, when the file cannot be collected.
    QString error;
    if (CaseFile::writeCase(path, fall, props, &error) != 0)
        qWarning() << error;
    return path;
}

// Takes key before value, the reverse of updateOptionData, and fixes the Printer section in which
// the persons' selection is looked up.
void setOption(const QString& key, const DatenTyp& value)
{
    kxOptionsGlobal::updateOptionData(value, key, Printer);
}

// Opens the table anew from its path and returns the owner of each line in table order. Callers
// compare exact lists, so order and duplicates count. As the data rows show, 1 is the taxpayer, 2
// the spouse and 3 a joint or single return.
QList<int> storedPersons(const QString& table)
{
    kltElsterStapelData stapel(table);
    QList<int> persons;
    for (const kltElsterStapelZeile& z : stapel.getTableDataPtr()->zeilen())
        persons << z.besitzer;
    return persons;
}

} // namespace

// Drives DevBatchCollect in two ways: through collect() and report() directly, and as command 135
// of a real window with scripted dialogs. init() gives every data row a fresh fixture, window and
// open case, so rows do not see each other's options or table.
class TestDevBatchCollect : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuonFixture> m_fixture;
    std::unique_ptr<kxQvkMainWindow> m_window;
    QString m_table;

    // The open case of the window: slot 0 with properties of its own.
    void openCase()
    {
        Steuer* open = kx_neuesProjekt(0);
        open->setModi(EST);
        open->setSteuerjahr(2018);
        ProjektIndex::setActiveIndex(0);
        FilePropertiesDict props;
        props.insert(QLatin1String(FallInfo::KeyName), DatenTyp(QStringLiteral("offen.quon")));
        // The name "offen.quon" serves as a marker: personsWhoFile looks for it after the run to
        // see that the open case's properties came back.
        FallInfo::setActiveProperties(props);
    }

private slots:
    // Qt Test calls this before every test function and again for every data row. Year and mode
    // are set to match the cases from writeCase, and the slots are emptied before openCase() fills
    // slot 0.
    void init()
    {
        m_fixture = std::make_unique<QuonFixture>();
        GlobalInst::instance().setSteuerjahr(2018);
        KLT::Project::setAvailibleModi(EST);
        KLT::Project::setCurrentModi(EST);
        kx_deleteAllSteuerPtr();
        m_table = m_fixture->dir.filePath(QStringLiteral("stapel.json"));
        // Points the batch table at a file in the fixture's folder. storedPersons() and the checks
        // that no table exists rely on this path.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(m_table), QStringLiteral("ElsterStapel"), Printer);
        DevBatchCollect::registerCommand();
        m_window = std::make_unique<kxQvkMainWindow>(nullptr, Qt::WindowFlags());
        openCase();
    }
    // Takes down in reverse order of init(): the window goes while cases and folder still exist,
    // and the fixture goes last because its folder holds the table and the case files.
    void cleanup()
    {
        m_window.reset();
        kx_deleteAllSteuerPtr();
        kxOptionsGlobal::clearFileProperties();
        m_fixture.reset();
    }

    void appendHtmlList_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("html");
        // An empty list returns 0 and leaves the text alone, heading included. report() depends on
        // this to leave out sections without entries.
        QTest::newRow("empty") << QStringList() << 0 << "vorher";
        QTest::newRow("two items") << QStringList{"a.quon", "b.quon"} << 2
                                   << "vorher<p><b>Kopf</b></p><ol><li>a.quon</li><li>b.quon</li></ol><br>";
        // Items are plain text and must be escaped: "&" becomes "&amp;" and angle brackets become
        // entities, while the list's own markup stays.
        QTest::newRow("markup escaped") << QStringList{"<b>x</b> & y.quon"} << 1
                                        << "vorher<p><b>Kopf</b></p><ol><li>&lt;b&gt;x&lt;/b&gt; &amp; y.quon</li></ol><br>";
    }
    void appendHtmlList()
    {
        QFETCH(QStringList, items);
        QFETCH(int, answer);
        QFETCH(QString, html);
        QString text = QStringLiteral("vorher");
        // The leading :: is needed because the test slot of the same name hides the free function
        // inside this class.
        QCOMPARE(::appendHtmlList(items, QStringLiteral("Kopf"), &text), answer);
        QCOMPARE(text, html);
    }

    // The stored selection decides who files for a separate couple alone. Joint and single cases
    // yield person 3 whatever is selected, and a selection that was never stored counts like
    // nobody selected.
    void personsWhoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("stpfl"); // the selection before; null: no option
        QTest::addColumn<QVariant>("gatte");
        QTest::addColumn<QList<int>>("persons");
        QTest::newRow("separate, both selected") << "separate" << QVariant(1) << QVariant(1) << QList<int>{1, 2};
        QTest::newRow("separate, only the spouse") << "separate" << QVariant(0) << QVariant(1) << QList<int>{2};
        QTest::newRow("separate, nobody selected") << "separate" << QVariant(0) << QVariant(0) << QList<int>{};
        QTest::newRow("separate, no selection stored") << "separate" << QVariant() << QVariant() << QList<int>{};
        QTest::newRow("joint filing") << "joint" << QVariant() << QVariant() << QList<int>{3};
        QTest::newRow("joint filing, selection kept") << "joint" << QVariant(0) << QVariant(1) << QList<int>{3};
        QTest::newRow("single") << "single" << QVariant(1) << QVariant(0) << QList<int>{3};
    }
    void personsWhoFile()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, stpfl);
        QFETCH(QVariant, gatte);
        QFETCH(QList<int>, persons);
        // A null QVariant means the option is not written at all, which differs from storing 0.
        // The getOption check near the end tells the two apart.
        if (!stpfl.isNull())
            setOption(QStringLiteral("AuswahlStpfl"), DatenTyp(stpfl.toInt()));
        if (!gatte.isNull())
            setOption(QStringLiteral("AuswahlGatte"), DatenTyp(gatte.toInt()));
        // Taken after the selection is stored, so the snapshot holds this row's starting state and
        // any later difference comes from collect().
        const QByteArray optionsBefore = bytes(kxOptionsGlobal::storePath());
        // Joins both selection values into one string, so a single comparison covers taxpayer and
        // spouse.
        const auto inForce = [] {
            return kxOptionsGlobal::getOptionData(QStringLiteral("AuswahlStpfl"), Printer).toStorageText() + QLatin1Char('|')
                   + kxOptionsGlobal::getOptionData(QStringLiteral("AuswahlGatte"), Printer).toStorageText();
        };
        const QString selectionBefore = inForce();
        const QString file = writeCase(m_fixture->dir.filePath(QStringLiteral("faelle/a.quon")), kind);
        const QByteArray fileBefore = bytes(file);

        const DevBatchCollect::Result r = DevBatchCollect::collect({file}, m_window->font());
        QCOMPARE(r.loadErrors, QStringList());
        QCOMPARE(r.saveErrors, QStringList());
        // Persons {1, 2} give the same path twice, {3} gives it once, and an empty list expects
        // nothing in done.
        QStringList listed;
        for (int i = 0; i < persons.size(); ++i)
            listed << file; // a case saved per person is listed per person
        QCOMPARE(r.done, listed);
        QCOMPARE(storedPersons(m_table), persons);
        // Saved only when taken over; the case still loads as before.
        QCOMPARE(bytes(file) == fileBefore, persons.isEmpty());
        // Code 0 means loaded without a remark, which is stricter than merely readable:
        // LoadedWithRemark would fail here.
        QCOMPARE(CaseFile::readCase(file).error, 0);

        // The selection as it was, byte for byte in the option file; only
        // "Abgabeart" is new, 4 as the run leaves it.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), Printer).toUInt(), 4u);
        // Writing an empty value takes the entry out of the store again. Without this step the
        // byte comparison that follows would differ by that one new option.
        kxOptionsGlobal::updateOptionData(DatenTyp(), QStringLiteral("Abgabeart"), Printer);
        QCOMPARE(bytes(kxOptionsGlobal::storePath()), optionsBefore);
        QCOMPARE(inForce(), selectionBefore);
        QCOMPARE(kxOptionsGlobal::getOption(QStringLiteral("AuswahlStpfl"), Printer) != nullptr, !stpfl.isNull());
        // The open case is active again with its own properties and mode.
        QCOMPARE(ProjektIndex::activeIndex().slot(), 0);
        QCOMPARE(FallInfo::activeProperties().value(QLatin1String(FallInfo::KeyName)).toQString(),
                 QStringLiteral("offen.quon"));
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), quint32(EST));
        // Slot 0 belongs to the open case. The remaining slots must be empty, so a case loaded by
        // collect() may not stay behind after the run.
        for (int slot = 1; slot < ProjektIndex::SlotCount; ++slot)
            QVERIFY(!GetSteuerPtr(slot));
    }

    // Three files fail for different reasons and one succeeds in the same run, so a failure must
    // not stop the files after it. The messages are expected in the order the files were passed
    // in.
    void everyFailureNamesItsFile()
    {
        QDir().mkpath(m_fixture->dir.filePath(QStringLiteral("faelle")));
        const QString good = writeCase(m_fixture->dir.filePath(QStringLiteral("faelle/gut.quon")), QStringLiteral("joint"));
        const QString damaged =
            writeCase(m_fixture->dir.filePath(QStringLiteral("faelle/kaputt.quon")), QStringLiteral("joint"));
        // Drops the last third of the file: of 900 bytes, 600 remain. The end of the document is
        // lost, and the file must be reported as damaged.
        QByteArray cut = bytes(damaged);
        cut.chop(cut.size() / 3);
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(cut);
        f.close();
        const QString noname = writeCase(m_fixture->dir.filePath(QStringLiteral("faelle/ohne name.quon")), QStringLiteral("joint"));
        // The taxpayer's name is missing in this one.
        writeCase(noname, QStringLiteral("noname"));
        const QByteArray nonameBefore = bytes(noname);

        // With an entry this version does not know: it loads with that
        // entry left out, which a save would lose.
        const QString newer = writeCase(m_fixture->dir.filePath(QStringLiteral("faelle/neuer.quon")), QStringLiteral("joint"));
        {
            QByteArray text = bytes(newer);
            text.replace("<daten>", "<daten><spaeter n=\"neu\"/>");
            // The checksum covers the text before its own tag, so it has to be computed again
            // after the insertion; otherwise the file would not match its checksum.
            const int tag = text.lastIndexOf("<pruefsumme>");
            const int end = text.indexOf("</pruefsumme>", tag);
            // 12 is the length of the opening tag. With the tag at 1000 and the closing tag at
            // 1076, the 64 hex digits from 1012 on are replaced by the new digest.
            text.replace(tag + 12, end - tag - 12, QCryptographicHash::hash(text.left(tag), QCryptographicHash::Sha256).toHex());
            // The file object lives in this block, so its destructor flushes and closes the file
            // before readCase() opens it below.
            QFile n(newer);
            QVERIFY(n.open(QIODevice::WriteOnly | QIODevice::Truncate));
            n.write(text);
        }
        // Makes sure the prepared file really loads with a remark, and is not rejected as damaged,
        // before collect() is judged on it.
        QCOMPARE(CaseFile::readCase(newer).error, int(CaseFile::LoadedWithRemark));
        const QByteArray newerBefore = bytes(newer);

        const DevBatchCollect::Result r = DevBatchCollect::collect({damaged, good, noname, newer}, m_window->font());
        QCOMPARE(r.loadErrors.size(), 3);
        QVERIFY2(r.loadErrors.at(0).startsWith(QStringLiteral("Fehler1: %1 [").arg(damaged)), qPrintable(r.loadErrors.at(0)));
        QVERIFY2(r.loadErrors.at(0).contains(QStringLiteral("beschädigt")), qPrintable(r.loadErrors.at(0)));
        QVERIFY2(r.loadErrors.at(1).startsWith(QStringLiteral("Fehler1: %1 [Elster-Daten nicht valide.").arg(noname)),
                 qPrintable(r.loadErrors.at(1)));
        QVERIFY2(r.loadErrors.at(1).contains(QStringLiteral("Name (Steuerpflichtige Person)")), qPrintable(r.loadErrors.at(1)));
        QVERIFY2(r.loadErrors.at(2).startsWith(QStringLiteral("Fehler1: %1 [Die Datei wurde geöffnet. Einige Angaben").arg(newer)),
                 qPrintable(r.loadErrors.at(2)));
        QCOMPARE(r.done, QStringList{good});
        // None of the three refused files may be written. For the newer one a save would drop the
        // unknown entry for good.
        QCOMPARE(bytes(newer), newerBefore);
        QCOMPARE(bytes(damaged), cut);
        QCOMPARE(bytes(noname), nonameBefore);

        const QString html = DevBatchCollect::report(r);
        QVERIFY(html.startsWith(QStringLiteral("<p><b>Bei folgenden Dateien sind Fehler beim Einladen aufgetreten</b></p><ol><li>Fehler1: ")));
        QVERIFY(html.contains(QStringLiteral("<p><b>Folgende Dateien wurden erfolgreich übernommen</b></p><ol><li>%1</li></ol><br>").arg(good)));
        // No save failed, so the section about saving must be missing altogether, heading
        // included.
        QVERIFY(!html.contains(QStringLiteral("Speichern")));
    }

    void markupInAFileNameIsEscaped()
    {
        // The slash in the closing tag splits the path: the folder is called "<b>fett<" and the
        // file "b> & Co.quon". writeCase creates that folder, and since the report lists full
        // paths, the whole markup appears in the text.
        const QString file = writeCase(m_fixture->dir.filePath(QStringLiteral("faelle/<b>fett</b> & Co.quon")),
                                       QStringLiteral("joint"));
        const DevBatchCollect::Result r = DevBatchCollect::collect({file}, m_window->font());
        QCOMPARE(r.done, QStringList{file});
        const QString html = DevBatchCollect::report(r);
        QVERIFY2(html.contains(QStringLiteral("&lt;b&gt;fett&lt;/b&gt; &amp; Co.quon</li>")), qPrintable(html));
        QVERIFY(!html.contains(QStringLiteral("<b>fett")));
    }

    // The only file sits in a subfolder and is not a case, so the search has something to pass
    // over and must still report that nothing was found.
    void aFolderWithoutCases()
    {
        const QString folder = m_fixture->dir.filePath(QStringLiteral("leer"));
        QDir().mkpath(folder + QStringLiteral("/unten"));
        QFile other(folder + QStringLiteral("/unten/notiz.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        // The expected dialogs are set up before the command runs, in the order in which they are
        // to appear. verify() afterwards checks that the script was met.
        Interaction::ScriptGuard script;
        script.expect(Kind::Folder)
            .title(QStringLiteral("Bitte wählen Sie das Startverzeichnis der rekursiven Suche"))
            .answerValue(folder);
        script.expect(Kind::Message)
            .title(QStringLiteral("Ergebnis der Stapeldatenübernahme"))
            .text(QStringLiteral("In dem angegeben Verzeichnis [%1] sowie den Unterverzeichnissen konnte keine "
                                 "übernahmefähige Datei gefunden werden.")
                      .arg(folder))
            .answer(QStringLiteral("OK"));
        m_window->debugHistory(135);
        QVERIFY(script.verify());
        QCOMPARE(script.asked().size(), 2); // no report after the message
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), Printer).toUInt(), 4u);
        // With nothing to take over, not even an empty table file may be created.
        QVERIFY(!QFile::exists(m_table));
    }

    void askedFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Nein") << "Nein";
        QTest::newRow("Ja") << "Ja";
    }
    void askedFirst()
    {
        QFETCH(QString, answer);
        const QString folder = m_fixture->dir.filePath(QStringLiteral("baum"));
        QDir().mkpath(folder + QStringLiteral("/2018/a"));
        // One case lies two folders down and one at the top, so a count of 2 in the question shows
        // that the search covers both levels.
        const QStringList files{writeCase(folder + QStringLiteral("/2018/a/eins.quon"), QStringLiteral("joint")),
                                writeCase(folder + QStringLiteral("/zwei.quon"), QStringLiteral("separate"))};
        // Both persons are selected because the separate case would otherwise be taken over for
        // nobody.
        setOption(QStringLiteral("AuswahlStpfl"), DatenTyp(1));
        setOption(QStringLiteral("AuswahlGatte"), DatenTyp(1));
        const QByteArray options = bytes(kxOptionsGlobal::storePath());
        QList<QByteArray> before;
        for (const QString& f : files)
            before << bytes(f);
        Interaction::ScriptGuard script;
        script.expect(Kind::Folder).answerValue(folder);
        script.expect(Kind::Message)
            .title(QStringLiteral("Frage"))
            .text(QStringLiteral("In dem Verzeichnis [%1] sowie den Unterverzeichnissen wurden 2 Dateien gefunden.").arg(folder))
            .answer(answer);
        // The result message is expected after "Ja" alone; after "Nein" the script ends with the
        // question.
        if (answer == QLatin1String("Ja"))
            script.expect(Kind::Message)
                .title(QStringLiteral("Ergebnis der Stapeldatenübernahme"))
                .text(QStringLiteral("<p><b>Folgende Dateien wurden erfolgreich übernommen</b></p><ol><li>"))
                .answer(QStringLiteral("OK"));
        m_window->debugHistory(135);
        QVERIFY(script.verify());
        if (answer == QLatin1String("Nein")) {
            // A refusal must leave no trace: case files and option file stay the same byte for
            // byte, and no table appears.
            for (int i = 0; i < files.size(); ++i)
                QCOMPARE(bytes(files.at(i)), before.at(i));
            QCOMPARE(bytes(kxOptionsGlobal::storePath()), options);
            QVERIFY(!QFile::exists(m_table));
        } else {
            // The joint case once, the separate one per person.
            QCOMPARE(storedPersons(m_table), (QList<int>{3, 1, 2}));
            // One item for the joint case plus two for the separate one, which is listed once per
            // person.
            QCOMPARE(script.asked().last().text.count(QStringLiteral("<li>")), 3);
        }
    }
};

QUON_TEST(TestDevBatchCollect)
#include "tst_devbatchcollect.moc"
