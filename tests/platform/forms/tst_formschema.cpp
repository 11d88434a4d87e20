// The form set's schema: what it holds, how it is read, and that it knows
// every data path and navigation node the program's code names.
#include <platform/core/datenbase.h>
#include <platform/core/project.h>
#include <platform/forms/formschema.h>
#include <platform/gui/kxnaviview.h>
#include <platform/resources/resourcemodule.h>
#include <tests/support/testmain.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

// Bytes come back as the resource holds them, not reformatted, because
// shippedSchemaIsTheSourceFile compares them one to one with forms.json.
QByteArray shippedJson()
{
    QByteArray json;
    KLT::global::kx_loadDBResource(QStringLiteral("qmisc19"), QStringLiteral("QUON_FORMULARE"), QStringLiteral("XMLRES"),
                                   json);
    return json;
}

// Parses the shipped set anew on every call, so a test owns its schema and shares no state with
// the others. A refused parse gives a null pointer after the reason went to the test log. Keep the
// returned pointer in a local as long as records, fields or nodes obtained from it are in use.
std::unique_ptr<FormSchema> shipped()
{
    FormSchema::Result r = FormSchema::fromJson(shippedJson());
    if (!r.schema)
        qWarning("%s", qPrintable(r.error));
    return std::move(r.schema);
}

// Source files of the program (no tests, benchmarks or build output).
QStringList programSources()
{
    // The root must not be empty here: the test that reaches this function through literals()
    // skips itself first when no source directory is set.
    QStringList files;
    const QString root = QuonTest::sourceDir();
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    // Anchored at the start and closed by a slash, so it takes top-level folders:
    // "build-debug/a.cpp" is skipped, while "platform/tests/a.cpp" and a file "builder.cpp" in the
    // root stay in.
    static const QRegularExpression skipped(QStringLiteral("^(tests|bench|build[^/]*|\\.git)/"));
    while (it.hasNext()) {
        const QString file = it.next();
        // The pattern is tried on the path below the root, so a checkout that itself lies in a
        // folder named "build" is still read. The + 1 drops the separating slash: with root
        // "/src/app" (8 characters), "/src/app/platform/a.cpp" becomes "platform/a.cpp". This
        // relies on a root without a trailing slash.
        const QString relative = file.mid(root.size() + 1);
        if (!skipped.match(relative).hasMatch())
            files << file;
    }
    return files;
}

// Every string literal of the sources that matches, unescaped, with the file it is in.
QMultiHash<QString, QString> literals(const QRegularExpression& pattern)
{
    // A multi-hash keeps one entry per occurrence, so a path used in three files is reported for
    // all three, and size() counts occurrences and not distinct paths.
    QMultiHash<QString, QString> found;
    for (const QString& file : programSources()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Comment lines name examples, not paths the code uses.
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // Lines that start with the comment sign are emptied. A comment behind code on the same
        // line, or inside a block comment, is still searched, so a path given as an example there
        // has to exist too.
        for (QString& line : lines)
            if (line.trimmed().startsWith(QLatin1String("//")))
                line.clear();
        const QString text = lines.join(QLatin1Char('\n'));
        auto it = pattern.globalMatch(text);
        while (it.hasNext()) {
            // Group 1 is the literal without its quotes; a pattern handed to this function must
            // therefore have a first capturing group.
            QString path = it.next().captured(1);
            // The file text holds a path as it is typed in C++, with two backslash characters
            // between records. The schema's paths have one, so each pair is reduced to one, as the
            // compiler does it; without this no path with a child record would be found.
            path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            found.insert(path, file.mid(QuonTest::sourceDir().size() + 1));
        }
    }
    return found;
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. A failed QVERIFY or QCOMPARE leaves the current slot at once, so pointer checks stand
// before the lines that follow the pointer.
class TestFormSchema : public QObject
{
    Q_OBJECT
private slots:
    void shippedSchemaIsTheSourceFile()
    {
        // Without a source tree there is nothing to compare with, so the test counts as skipped
        // and not as failed.
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QFile source(QuonTest::sourceDir() + QStringLiteral("/resources/forms/forms.json"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        // Compared byte for byte: a change in forms.json that has not reached the resource fails
        // here, even one in white space or line ends. The parse after it shows that these same
        // bytes are accepted.
        QCOMPARE(shippedJson(), source.readAll());
        QVERIFY(shipped());
    }

    void namedRecordsNodesAndThemesAreThere()
    {
        const auto schema = shipped();
        QVERIFY(schema);
        // The list mixes plain records, records with an index "[1]", an instance "{1}" or a number
        // in parentheses, and paths ending in a field. A schema path carries no instance itself
        // (see the row "path with instance" below), so knowsPath has to see past these suffixes to
        // find the record.
        for (const char* path :
             {"Aa_[M]\\Aa0001_", "Aa_[M]\\Aa0006_", "Ki_[M]\\Ki0000_\\Ki0001_{1}", "Ad_[M]\\Sks0001_", "Ad_[M]\\Ad0031_",
              "Losst_[M]\\Bds003_[1](1)", "Losst_[M]\\Bds003_[0]", "Ad_[M]\\Ad0020_", "Losst_[M]\\ElsterBDSListe_",
              "Zmm_[M]\\Va0020_(16)", "Va_[M]\\Va0040_", "Va_[M]\\Va0031_", "Va_[M]\\Va0010_", "Gef_[M]\\Gef0080_",
              "Gef_[M]\\Gef0050_[3]", "Ad_[M]\\Ob0000_\\Ob0002_", "Ad_[M]\\Ad0060_", "Zmz_[M]\\Zmz0001_[0]",
              "Kont_[M]\\Stamm001_", "Re_[F]\\Re0001_", "Kv_[M]\\Kv10u11_", "Va0000_", "Stb_\\Stb2553_",
              "Aa_[M]\\Aa0006_\\aa6_IdentifikationsnummerString", "Aa_[M]\\Aa0001_\\aa1_IdentifikationsnummerString",
              "Ad_[M]\\Ad0031_\\ad31_Steuernummer.Frau", "Ad_[M]\\Sts0000_\\Sts0003_[3]\\Bruttoarbeitslohn",
              "Ad_[F]\\Sts0000_\\Sts0003_\\Kirchensteuer", "Wk_[F]\\Wk0001_\\Arbeitstage", "So_[M]\\So0001_\\Spenden",
              "Hh_[M]\\Hh0001_\\Handwerkerleistungen", "Ab_[M]\\Ab0001_\\Aufwendungen"})
            QVERIFY2(schema->knowsPath(QString::fromUtf8(path)), path);
        // Counter-checks against a lookup that is too generous: a known record with an unknown
        // field, and a known record under a person that does not have it. A match on the beginning
        // of the path alone would let the first one through.
        QVERIFY(!schema->knowsPath(QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Unbekannt")));
        QVERIFY(!schema->knowsPath(QStringLiteral("Aa_[F]\\Aa0001_")));
        // Nodes are asked for with and without a person and with index and parentheses, as in
        // "NB[M]\STLBDIALOG[1](2)".
        for (const char* node : {"UEBER[M]", "NB[M]", "NB[B]", "PILOT[M]", "TIPPS", "TIPPS[M]", "TRICKS[B]", "STEUER[M]",
                                 "STEUER[M]\\Y500", "AA[M]\\AA0001", "AA[M]\\AA0006", "NB[M]\\STLBDIALOG[1](2)",
                                 "ZMM_PRIVAT[M]\\ZMM0001(16)", "KONT_B[M]\\AUSW002[9](10)", "VA[M]\\VA0050"})
            QVERIFY2(schema->node(QString::fromUtf8(node)), node);
        for (const char* key : {"KI", "EA", "AN", "KV", "VV", "SO", "SA12", "AB25", "SPE0"})
            QVERIFY2(schema->theme(QString::fromLatin1(key)), key);
        // The pointer can be followed because the loop above has already required the theme "SO".
        // The mask is compared bit for bit: 0x1FC00E0 has bits 5 to 7 and 18 to 24 set, and one
        // bit more or less fails.
        QCOMPARE(schema->theme(QStringLiteral("SO"))->mask, 0x1FC00E0u);
        // A class name counts as known in two ways: listed by classNames(), or used as the class
        // of a record. The records are searched when the list does not have it.
        for (const char* cls : {"MandantenModus_", "KontoEinrichtungDialog_", "Bds003_", "Sks0001_"})
            QVERIFY2(schema->classNames().contains(QLatin1String(cls))
                         || [&] {
                                for (const auto& r : schema->records())
                                    if (r->className == QLatin1String(cls))
                                        return true;
                                return false;
                            }(),
                     cls);
    }

    void formsOpenTheirRecords_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("path");
        // The enum travels through the table as int, and the test casts the record's value the
        // same way before comparing.
        QTest::addColumn<int>("repeat");
        QTest::newRow("taxpayer") << 2001 << "Aa_[M]\\Aa0001_" << int(kxRepeat::None);
        QTest::newRow("spouse") << 2002 << "Aa_[M]\\Aa0006_" << int(kxRepeat::None);
        // The two kinds of repetition show in the data paths: wages repeat by index, as in
        // "Sts0003_[1]", children by instance, as in "Ki0001_{1}". The expected path is the one
        // without either.
        QTest::newRow("wages") << 2003 << "Ad_[M]\\Sts0000_\\Sts0003_" << int(kxRepeat::Index);
        QTest::newRow("spouse's wages") << 2013 << "Ad_[F]\\Sts0000_\\Sts0003_" << int(kxRepeat::Index);
        QTest::newRow("children") << 2004 << "Ki_[M]\\Ki0000_\\Ki0001_" << int(kxRepeat::Instance);
        QTest::newRow("wage-tax items") << 2030 << "Lst_[M]\\Lst0001_" << int(kxRepeat::None);
        QTest::newRow("spouse's wage-tax items") << 2031 << "Lst_[F]\\Lst0001_" << int(kxRepeat::None);
        QTest::newRow("computation") << 2553 << "Stb_\\Stb2553_" << int(kxRepeat::None);
    }
    // Goes from a form number to its record. A mistyped number in the set, or the same form tied
    // to the other person's record, shows up as a different path: 2003 must give "Ad_[M]", 2013
    // "Ad_[F]".
    void formsOpenTheirRecords()
    {
        QFETCH(int, form);
        QFETCH(QString, path);
        QFETCH(int, repeat);
        const auto schema = shipped();
        const kxRecordSchema* r = schema->recordOfForm(form);
        QVERIFY(r);
        QCOMPARE(r->path, path);
        QCOMPARE(int(r->repeat), repeat);
        // A record may do without a node, so the name is checked for being empty first; a form
        // that can be opened by number has to have a node that exists.
        QVERIFY(!r->node.isEmpty() && schema->node(r->node));
    }

    void wageTaxModeFields()
    {
        const auto schema = shipped();
        const kxRecordSchema* lst = schema->recordFor(QStringLiteral("Lst_[F]\\Lst0001_"));
        QVERIFY(lst);
        // The type decides how an entry is parsed, so a field that changes from Choice to Number,
        // for instance, would store other values for the same text.
        const QList<QPair<const char*, kxFieldType>> wanted = {
            {"lst1_Steuerklasse", kxFieldType::Choice}, {"lst1_Zeitraum", kxFieldType::Choice},
            {"lst1_Bruttolohn", kxFieldType::Amount},   {"lst1_Freibetrag", kxFieldType::Amount},
            {"lst1_Kinderfreibetraege", kxFieldType::Number}, {"lst1_KinderPV", kxFieldType::YesNo},
            {"lst1_KVArt", kxFieldType::Choice},        {"lst1_RVArt", kxFieldType::Choice}};
        for (const auto& w : wanted) {
            // A missing field and a wrong type fail alike, with the field's name as message; the
            // null check has to come first in the condition.
            const kxFieldSchema* f = lst->field(QString::fromLatin1(w.first));
            QVERIFY2(f && f->type == w.second, w.first);
        }
        // A choice is entered as its text and stored as its number: "Woche" becomes 3, and further
        // down "privat" becomes 2. Saved cases hold the number, so giving the choices other values
        // changes what such a number means. The fields followed here were all required by the loop
        // above.
        QCOMPARE(kxFieldCheck::parse(*lst->field(QStringLiteral("lst1_Zeitraum")), QStringLiteral("Woche")).value,
                 DatenTyp(3));
        QCOMPARE(lst->field(QStringLiteral("lst1_Steuerklasse"))->choices.size(), 6);
        QCOMPARE(kxFieldCheck::parse(*lst->field(QStringLiteral("lst1_KVArt")), QStringLiteral("privat")).value,
                 DatenTyp(2));
        // The decimal comma is read as such: "0,5" gives 0.5, half an allowance, and not 0 or 5.
        QCOMPARE(kxFieldCheck::parse(*lst->field(QStringLiteral("lst1_Kinderfreibetraege")), QStringLiteral("0,5")).value,
                 DatenTyp(0.5));
    }

    void malformedSchemaIsRefusedWithItsPlace_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        // A correct beginning with a single node "AA[M]", left open after the comma so that a row
        // can append its records and close the object. One flaw per row keeps it clear which rule
        // answered. In these raw strings the doubled backslash is JSON's escape and means one
        // backslash in the path.
        const QByteArray head = R"({"format":"quon-formulare","version":1,"nodes":[{"path":"AA[M]","title":"A"}],)";
        QTest::newRow("not json") << QByteArray("{") << "kein gültiges JSON";
        QTest::newRow("other format") << QByteArray(R"({"format":"x","version":1})") << "Format oder Version";
        // The place counts from zero, so the first field of the first record is
        // "records[0].fields[0]".
        QTest::newRow("unknown type")
            << head + R"("records":[{"path":"Aa_[M]\\Aa0001_","class":"A","title":"T","fields":[{"name":"a","type":"geld","label":"A"}]}]})"
            << "records[0].fields[0]: unbekannte Feldart \"geld\"";
        QTest::newRow("choice without values")
            << head + R"("records":[{"path":"Aa_[M]\\Aa0001_","class":"A","title":"T","fields":[{"name":"a","type":"choice","label":"A"}]}]})"
            << "Auswahlfeld \"a\" ohne Werte";
        // A record's node has to be declared in the same document; the beginning above declares
        // "AA[M]" alone, so "XX[M]" is unknown.
        QTest::newRow("unknown node")
            << head + R"("records":[{"path":"Aa_[M]\\Aa0001_","class":"A","title":"T","node":"XX[M]"}]})"
            << "unbekannter Knoten \"XX[M]\"";
        // The second occurrence is the one reported, hence index 1 for two equal records.
        QTest::newRow("record twice")
            << head + R"("records":[{"path":"Aa_[M]\\Aa0001_","class":"A","title":"T"},{"path":"Aa_[M]\\Aa0001_","class":"A","title":"T"}]})"
            << "records[1]: Datensatz \"Aa_[M]\\Aa0001_\" doppelt";
        QTest::newRow("shown from itself")
            << head + R"("records":[{"path":"Aa_[M]\\Aa0001_","class":"A","title":"T","fields":[{"name":"a","type":"text","label":"A","shownFrom":"a"}]}]})"
            << "\"shownFrom\" nennt das Feld selbst";
        // "shownFrom" is for a value that has no field on the page. The record has both "a" and
        // "b" here, so "a" may not show the value of "b". The tax office of form 2020 is the
        // accepted case, see oneTaxOfficePerPage.
        QTest::newRow("shown from a field of the page")
            << head + R"("records":[{"path":"Aa_[M]\\Aa0001_","class":"A","title":"T","fields":[{"name":"a","type":"text","label":"A","shownFrom":"b"},{"name":"b","type":"text","label":"B"}]}]})"
            << "\"shownFrom\" von \"a\" nennt ein Feld der Seite";
        // The flaw lies in the nodes, so this row cannot use the common beginning and writes the
        // whole document.
        QTest::newRow("modes not a mask")
            << QByteArray(R"({"format":"quon-formulare","version":1,"nodes":[{"path":"AA[M]","title":"A","modes":"EST"}]})")
            << "nodes[0]: Programmodi \"EST\" sind keine Maske";
        // The set describes a kind of record once; instances such as "{1}" come from the data of a
        // case and do not belong in its paths.
        QTest::newRow("path with instance")
            << head + R"("records":[{"path":"Ki_[M]\\Ki0001_{1}","class":"K","title":"T"}]})"
            << "kein Datenpfad ohne Index";
    }
    void malformedSchemaIsRefusedWithItsPlace()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        // Refusal means no schema at all, not a partly filled one. The expected text is looked for
        // inside the message, so wording around it may change, and a mismatch prints the full
        // message.
        const FormSchema::Result r = FormSchema::fromJson(json);
        QVERIFY(!r.schema);
        QVERIFY2(r.error.contains(error), qPrintable(r.error));
    }

    // Every field of the taxpayer's pages of the return, of the VAT returns
    // and of the invoice book has help of its own
    // in whole sentences that says where the value stands: the line of the
    // paper form beside it, or the form, certificate or document named.
    void taxpayersFieldsSayWhatAndWhere_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("help");
        QTest::addColumn<bool>("hasLine");
        // The rows are made from the set itself, so a field added to one of these pages is tested
        // without a change here. The schema may end with this function because the tests read the
        // table.
        std::unique_ptr<FormSchema> schema = shipped();
        QVERIFY(schema);
        // The bracket belongs to the pattern: "AB[M]" is meant, but not a longer name that merely
        // starts with AB. The rest of the node path is free, so pages below such a node count as
        // well.
        static const QRegularExpression returnPages(QStringLiteral("^(AA|AN|KAP|VV|RE|SA|AB|VA|KONT)\\["));
        int rows = 0;
        for (const auto& r : schema->records()) {
            // Records without a form number have no page on which the help could appear.
            if (!r->formNr || !returnPages.match(r->node).hasMatch())
                continue;
            for (const kxFieldSchema& f : r->fields) {
                // Form number and field name make the row's tag, so a failure names the place to
                // correct in the set.
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(r->formNr).arg(f.name)))
                    << f.label << f.help << !f.line.isEmpty();
                ++rows;
            }
        }
        // Guards the filter: if node names changed and few pages still matched, the remaining rows
        // could all pass while most help texts went untested.
        QVERIFY(rows > 150);
    }
    void taxpayersFieldsSayWhatAndWhere()
    {
        QFETCH(QString, label);
        QFETCH(QString, help);
        QFETCH(bool, hasLine);
        // Words that tell where a value stands. The search is unanchored and ignores case, so
        // "Steuerbescheid" counts through "Bescheid".
        static const QRegularExpression place(
            QStringLiteral("Zeile|Nummer|Vordruck|Anlage|Bescheinigung|Bescheid|Ausweis|Urkunde|Kontoauszug|Rechnung|"
                           "Abrechnung|Rentenbezugsmitteilung|Bankkarte|Belegen|Kennzahl|Lohnkonto|Buchungen"),
            QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!help.trimmed().isEmpty(), qPrintable(label));
        // Help that repeats the label says nothing. For the label "Vorname", the text "Vorname."
        // is refused here, while "Vorname laut Ausweis." passes this check and, through "Ausweis",
        // the one for the place.
        QVERIFY2(help.trimmed() != label && !help.startsWith(label + QLatin1Char('.')), qPrintable(help));
        QVERIFY2(help.endsWith(QLatin1Char('.')) || help.endsWith(QLatin1Char(')')), qPrintable(help));
        // Blanks before a semicolon or period and double blanks are what remains when a part of a
        // sentence is taken out or left empty.
        QVERIFY2(!help.contains(QLatin1String(" ;")) && !help.contains(QLatin1String(" .")) && !help.contains(QLatin1String("  ")),
                 qPrintable(help));
        // A field with a line number of the paper form has its place beside it already; the others
        // must name one in the text.
        QVERIFY2(hasLine || place.match(help).hasMatch(), qPrintable(QStringLiteral("wo steht es? ") + help));
    }

    // The tax office stands once on its page; the taxpayer's own office of
    // older cases is shown in it while the couple's is empty.
    void oneTaxOfficePerPage()
    {
        std::unique_ptr<FormSchema> schema = shipped();
        QVERIFY(schema);
        const kxRecordSchema* r = schema->recordOfForm(2020);
        QVERIFY(r);
        // Collects by prefix and compares the whole list, so a second office field under another
        // suffix fails as well as a missing one.
        QStringList offices;
        for (const kxFieldSchema& f : r->fields)
            if (f.name.startsWith(QLatin1String("ad31_Finanzamt")))
                offices << f.name;
        QCOMPARE(offices, QStringList{QStringLiteral("ad31_Finanzamt.Beide")});
        // ".Mann" is not in the list above, so it is no field of the page and may be named by
        // "shownFrom".
        QCOMPARE(r->field(QStringLiteral("ad31_Finanzamt.Beide"))->shownFrom, QStringLiteral("ad31_Finanzamt.Mann"));
        // The tax numbers, unlike the office, stay separate for the two persons.
        QVERIFY(r->field(QStringLiteral("ad31_Steuernummer.Mann")) && r->field(QStringLiteral("ad31_Steuernummer.Frau")));
    }

    // The VAT pages only where VAT is due: a trader who answered
    // "Kleinunternehmer" (UStPflicht 0 in the books' master record) has none;
    // a VAT payer has them, and so has a case without books. The wage-tax
    // registration stays, it is no VAT page.
    void vatPagesOnlyWhereVatIsDue_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Kleinunternehmer") << "0" << false;
        QTest::newRow("umsatzsteuerpflichtig") << "1" << true;
        QTest::newRow("ohne Buchhaltung") << "" << true;
    }
    void vatPagesOnlyWhereVatIsDue()
    {
        QFETCH(QString, status);
        QFETCH(bool, shown);
        const auto schema = shipped();
        QVERIFY(schema);
        DatenBase root(QStringLiteral("Steuer"));
        // The last argument has getVar create the variable, and GetDB below the record, in the new
        // case. With an empty status nothing is written, which is the case without books. The path
        // is spelled like the navigation node, "KONT[M]\STAMM001", and not like the record
        // "Kont_[M]\Stamm001_".
        if (!status.isEmpty())
            root.getVar(QStringLiteral("UStPflicht"), QStringLiteral("KONT[M]\\STAMM001"), true)
                ->setValue(DatenTyp(status.toInt()));
        // One existing return, so that the tree has an instance node "VA0010{1}" to show or to
        // hide. Its data must not bring the page back for a trader without VAT.
        root.GetDB(QStringLiteral("Va_[M]\\Va0010_{1}"), true);
        kxNaviTree_ tree;
        schema->buildNaviTree(&tree, &root);
        // One list serves both outcomes: found has to equal the expected value, so the pages
        // appear together or not at all.
        for (const char* path : {"VA[M]\\VA0000", "VA[M]\\VA0010", "VA[M]\\VA0010{1}", "VA[M]\\VA0040", "VA[M]\\VA0050"})
            QVERIFY2(bool(tree.findByPath(QString::fromLatin1(path))) == shown, path);
        QVERIFY(tree.findByPath(QStringLiteral("VA[M]\\LSTA0001")));
        QVERIFY(tree.findByPath(QStringLiteral("KONT[M]\\STAMM001")));
    }

    // Builds a small case with two children, the first one named, and two employers, then checks
    // how records turn into nodes: titles, data paths, parents, form numbers and owner.
    void navigationFollowsTheCase()
    {
        const auto schema = shipped();
        DatenBase root(QStringLiteral("Steuer"));
        root.getVar(QStringLiteral("ki1_Vorname"), QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), true)
            ->setValue(DatenTyp(QStringLiteral("Lina")));
        root.GetDB(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}"), true);
        // The record without an index is the first one and "[1]" the second, so these two calls
        // make two employers.
        root.GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), true);
        root.GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_[1]"), true);
        kxNaviTree_ tree;
        schema->buildNaviTree(&tree, &root);
        const kxNaviNode* kids = tree.findByPath(QStringLiteral("AA[M]\\KI0000\\KI0001"));
        QVERIFY(kids);
        // parent is a position in nodes(), whereas id is a separate number; use the former with
        // at() and the latter for comparing nodes.
        QCOMPARE(tree.nodes().at(kids->parent).path, QStringLiteral("AA[M]\\KI0000"));
        QCOMPARE(tree.topLevelOf(kids)->path, QStringLiteral("AA[M]"));
        QCOMPARE(kids->formNr, 2004);
        QStringList children, employers;
        for (const kxNaviNode& n : tree.nodes()) {
            // Top-level nodes have a negative parent, which at() must not be given, so this is
            // tested first.
            if (n.parent >= 0 && tree.nodes().at(n.parent).id == kids->id)
                children << n.title + QLatin1Char('|') + n.dataPath;
            // The brace leaves out the list node "AN[M]\STS0003" itself. Nodes number their
            // instances in braces even where the data path uses brackets.
            if (n.path.startsWith(QLatin1String("AN[M]\\STS0003{")))
                employers << n.dataPath;
        }
        // Title and order are both compared: a child with a first name is "Kind 1: Lina", one
        // without is just "Kind 2", with no colon left over.
        QCOMPARE(children, (QStringList{QStringLiteral("Kind 1: Lina|Ki_[M]\\Ki0000_\\Ki0001_{1}"),
                                        QStringLiteral("Kind 2|Ki_[M]\\Ki0000_\\Ki0001_{2}")}));
        // The first record is named by its index, so that its node opens its
        // own page and not the list of all of them.
        QCOMPARE(employers, (QStringList{QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_[0]"),
                                         QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_[1]")}));
        // No wages of the spouse were entered, yet the node is there to open the page for the
        // first entry.
        QCOMPARE(tree.findByPath(QStringLiteral("AN[F]\\STS0003"))->owner, 2);
        QCOMPARE(tree.findByPath(QStringLiteral("AN[F]\\STS0003"))->formNr, 2013);
        QCOMPARE(tree.findByPath(QStringLiteral("AA[M]\\KI0000"))->theme, QStringLiteral("KI"));
        // Ids are unique.
        QSet<int> ids;
        for (const kxNaviNode& n : tree.nodes())
            ids.insert(n.id);
        QCOMPARE(ids.size(), tree.nodes().size());
    }

    // The tree of a mode holds the nodes of its mode: the income-tax
    // return's topics only in the income-tax family, the general pages in
    // every mode; a node left out takes its children along, none of them
    // becomes a top-level node. Without a mode the tree has every node.
    void navigationHoldsTheNodesOfTheMode_data()
    {
        // mode is a mask as the project keeps it. The lists name samples, not the whole tree: a
        // path in neither list is not tested for that mode.
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QStringList general = {QStringLiteral("AA[M]"), QStringLiteral("AA[M]\\AA0001"),
                                     QStringLiteral("AA[M]\\AD0031"), QStringLiteral("AA[M]\\BK0001")};
        // Contains children as well as top-level nodes, so that the modes without income tax also
        // test that nothing below a dropped node remains.
        const QStringList incomeTax = {QStringLiteral("UEBER[M]\\Y70"), QStringLiteral("AA[M]\\AA0006"),
                                       QStringLiteral("AA[M]\\KI0000\\KI0001"), QStringLiteral("AA[B]"),
                                       QStringLiteral("AN[M]\\STS0003"), QStringLiteral("AN[M]\\N0001"),
                                       QStringLiteral("NB[M]\\STLBDIALOG[0](1)"), QStringLiteral("STEUER[M]\\Y500"),
                                       QStringLiteral("CHECK[B]\\BDS003"), QStringLiteral("TIPPS"),
                                       QStringLiteral("TRICKS[M]\\SA\\SPENDEN")};
        const QStringList vat = {QStringLiteral("VA[M]\\VA0010"), QStringLiteral("KONT[M]\\STAMM001")};
        QTest::newRow("no mode") << 0u << general + incomeTax + vat << QStringList();
        QTest::newRow("Einkommensteuer") << 0x1u << general + incomeTax + vat << QStringList();
        QTest::newRow("Gehaltsrechner") << 0x4000u << general + incomeTax + QStringList{QStringLiteral("LST[M]\\LST0001")}
                                        << QStringList();
        QTest::newRow("Umsatzsteuer-Voranmeldung") << 0x20000u << general + vat << incomeTax + QStringList{QStringLiteral("LST[M]")};
        QTest::newRow("Minijob") << 0x100000u << general + QStringList{QStringLiteral("ZMM_PRIVAT[M]\\ZMM0001(16)")}
                                 << incomeTax;
        QTest::newRow("Feststellung") << 0x8u << general + QStringList{QStringLiteral("GEF_AA[M]\\GEF0001")}
                                      << incomeTax + QStringList{QStringLiteral("LST[M]")};
        // This mode shares the spouse and the children with the income-tax return. Both are in the
        // list incomeTax, so that list cannot serve as the absent one and three paths of its own
        // are named.
        QTest::newRow("Zuzahlungsbefreiung")
            << 0x80000u << general + QStringList{QStringLiteral("AA[M]\\AA0006"), QStringLiteral("AA[M]\\KI0000\\KI0001")}
            << QStringList{QStringLiteral("AN[M]"), QStringLiteral("AA[B]"), QStringLiteral("STEUER[M]\\Y400")};
    }
    void navigationHoldsTheNodesOfTheMode()
    {
        QFETCH(quint32, mode);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const auto schema = shipped();
        QVERIFY(schema);
        // The mode is global to the process. It is put back right after the tree is built and
        // before the first check, because a failed check returns at once and would leave the mode
        // set for the tests that follow.
        const quint32 before = KLT::Project::getCurrentModi();
        KLT::Project::setCurrentModi(mode);
        kxNaviTree_ tree;
        // No case is given, so the nodes come from the set alone and data cannot hide or add one.
        schema->buildNaviTree(&tree, nullptr);
        KLT::Project::setCurrentModi(before);
        for (const QString& path : present)
            QVERIFY2(tree.findByPath(path), qPrintable(QStringLiteral("fehlt ") + path));
        for (const QString& path : absent)
            QVERIFY2(!tree.findByPath(path), qPrintable(QStringLiteral("zu viel ") + path));
        // A path with a backslash belongs below another node. If such a node is top-level, its
        // parent was left out and the child was not.
        for (const kxNaviNode& n : tree.nodes())
            if (n.parent < 0)
                QVERIFY2(!n.path.contains(QLatin1Char('\\')), qPrintable(QStringLiteral("eigener Knoten ") + n.path));
    }

    // The program's code names data paths and navigation nodes in its
    // literals; each must be one the form set has.
    void everyPathAndNodeTheProgramNamesIsKnown()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        const auto schema = shipped();
        QVERIFY(schema);
        // Data paths: a record with a person ("Aa_[M]", "Ad_[%1]") or a
        // record below a top-level one ("Stb_\\Stb2553_"), then records and
        // at most one variable.
        const QRegularExpression dataPath(QStringLiteral(
            R"re("([A-Z][A-Za-z0-9]*_(?:\[(?:M|F|B|%1)\]|(?=\\\\))(?:\\\\[A-Za-z0-9_.]+(?:\[\d+\])?(?:\{\d+\})?(?:\(\d+\))?)*)")re"));
        // Collected are literals that are a path from quote to quote: "Aa_[M]\\Aa0006_" by its
        // person, "Stb_\\Stb2553_" by the backslash after the first record. A bare "Va0000_" has
        // neither and is not looked at.
        const QMultiHash<QString, QString> paths = literals(dataPath);
        // If the pattern stopped matching, the list of unknown paths would be empty and the test
        // would pass without having tested anything.
        QVERIFY(paths.size() > 20);
        // The tax computation's input table still reads the spouse at the old
        // place until it moves to "Aa_[M]\\Aa0006_".
        const QString moving = QStringLiteral("Aa_[F]\\Aa0001_");
        QStringList unknown;
        for (auto it = paths.constBegin(); it != paths.constEnd(); ++it) {
            // "%1" stands for a person filled in at run time, so both results must exist:
            // "Ad_[%1]\Sts0000_" is tested as "Ad_[M]\Sts0000_" and "Ad_[F]\Sts0000_". The key is
            // copied first because replace() changes the string it is called on.
            const QStringList expanded = it.key().contains(QLatin1String("%1"))
                                             ? QStringList{QString(it.key()).replace(QLatin1String("%1"), QLatin1String("M")),
                                                           QString(it.key()).replace(QLatin1String("%1"), QLatin1String("F"))}
                                             : QStringList{it.key()};
            // The exception needs both the old place and a file of the tax computation; the same
            // path named elsewhere in the program is reported.
            for (const QString& path : expanded)
                if (!schema->knowsPath(path) && !(path.startsWith(moving) && it.value().startsWith(QLatin1String("platform/taxcalc/"))))
                    unknown << path + QStringLiteral(" (") + it.value() + QLatin1Char(')');
        }
        // A path used twice in one file gives the same line twice. All findings are gathered
        // before the check, so one run shows the complete list.
        unknown.removeDuplicates();
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QLatin1Char('\n'))));

        // Navigation nodes: upper-case names with a person, as "AA[M]\\AA0001".
        const QRegularExpression nodePath(QStringLiteral(
            R"re("([A-Z][A-Z0-9_]*\[[MFB]\](?:\\\\[A-Z0-9_]+(?:\[\d+\])?(?:\(\d+\))?)*)")re"));
        QStringList unknownNodes;
        // Node literals are told from data paths by having no lower-case letters. The pattern has
        // no place for an instance in braces or for "%1", so literals with these are not tested
        // here.
        const QMultiHash<QString, QString> nodes = literals(nodePath);
        for (auto it = nodes.constBegin(); it != nodes.constEnd(); ++it)
            if (!schema->node(it.key()))
                unknownNodes << it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')');
        unknownNodes.removeDuplicates();
        QVERIFY2(unknownNodes.isEmpty(), qPrintable(unknownNodes.join(QLatin1Char('\n'))));
    }

    // Values outside a field's range are refused at entry with a message
    // naming the range; nothing is cut to it.
    void rangesRefuseAtEntry_data()
    {
        // An empty error means that the input is accepted.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("error");
        const QString kind = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_");
        const QString lohn = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_");
        QTest::newRow("single-parent months 15") << kind << "ki1_EntlastungsbetragBeruecksichtigungsmonate" << "15"
                                                 << "Bitte geben Sie eine Zahl von 1 bis 12 ein.";
        QTest::newRow("single-parent months -5") << kind << "ki1_EntlastungsbetragBeruecksichtigungsmonate" << "-5"
                                                 << "Bitte geben Sie eine Zahl von 1 bis 12 ein.";
        QTest::newRow("single-parent months 6") << kind << "ki1_EntlastungsbetragBeruecksichtigungsmonate" << "6" << "";
        QTest::newRow("negative donation") << "So_[M]\\So0001_" << "Spenden" << "-12,00"
                                           << "Bitte geben Sie einen Betrag ab 0 € ein; kleinere Werte sind hier nicht möglich.";
        QTest::newRow("negative health share") << lohn << "KrankenversicherungAN" << "-1"
                                               << "Bitte geben Sie einen Betrag ab 0 € ein; kleinere Werte sind hier nicht möglich.";
        // Wages have no lower limit, unlike the two amounts above, so the minus sign passes along
        // with the thousands point and decimal comma.
        QTest::newRow("negative wages (a repayment)") << lohn << "Bruttoarbeitslohn" << "-2.000,00" << "";
        QTest::newRow("additional health rate 50 %") << "Lst_[M]\\Lst0001_" << "lst1_KVZusatzbeitrag" << "50"
                                                     << "Bitte geben Sie eine Zahl von 0 bis 5 ein.";
        // Together with the row above this shows both sides of the range 0 to 5: 50 is outside,
        // 1,1 is inside.
        QTest::newRow("additional health rate 1,1 %") << "Lst_[M]\\Lst0001_" << "lst1_KVZusatzbeitrag" << "1,1" << "";
        QTest::newRow("degree of disability 10") << "Aa_[M]\\Aa0001_" << "aa1_GradBehinderung" << "10"
                                                 << "Bitte geben Sie eine Zahl von 20 bis 100 ein.";
    }
    void rangesRefuseAtEntry()
    {
        QFETCH(QString, record);
        QFETCH(QString, field);
        QFETCH(QString, input);
        QFETCH(QString, error);
        const std::unique_ptr<FormSchema> schema = shipped();
        QVERIFY(schema);
        const kxRecordSchema* r = schema->recordFor(record);
        QVERIFY(r);
        const kxFieldSchema* f = r->field(field);
        QVERIFY(f);
        const kxFieldCheck::Result result = kxFieldCheck::parse(*f, input);
        // ok and the message must agree: accepted input leaves no message, refused input has
        // exactly the expected one, with the limits of the field in it.
        QCOMPARE(result.ok, error.isEmpty());
        QCOMPARE(result.error, error);
    }
};

// The moc output is included below because a class with Q_OBJECT is defined in a .cpp file;
// without it the meta-object, and with it the test slots, would be missing.
QUON_TEST(TestFormSchema)
#include "tst_formschema.moc"
