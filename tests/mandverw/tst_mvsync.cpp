// The field synchronisation between a case and the client's PersData row of
// a real client database, by mode and direction; the import dialog on it.
#include "clientdb.h"

#include <mandverw/mvdlg.h>
#include <platform/core/datenbase.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/core/varkelparameter.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/services/interactiontest.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QDate>
#include <QTableWidget>

namespace Ia = KltServices::Interaction;

namespace {
constexpr qint64 Peer = 4242;
// The SQL texts in SyncFixture repeat this number as a plain 7, so both have to change together.
constexpr unsigned long Client = 7;

const QString Person = QStringLiteral("Aa_[M]\\Aa0001_");
const QString Spouse = QStringLiteral("Aa_[M]\\Aa0006_");
// The mapping row names Aa0020_, yet the account values lie here, in that section's alternative.
// The IBAN row passes only when the synchronisation follows this detour.
const QString Account = QStringLiteral("Ad_[M]\\Ad0020_");

// Asked for anew on each use, because init() creates another case for every test row and cleanup()
// deletes it; a kept pointer would dangle.
Steuer* steuer() { return GetSteuerPtr(ProjektIndex::activeIndex()); }

// "record|variable" -> value: the case's values.
void setCase(const QVariantMap& values)
{
    // The part of the key before the bar names the record, the rest the variable, and both are
    // created when missing. For "Aa_[M]\Aa0001_|aa1_Name" that is the record Aa0001_ below Aa_[M]
    // and the variable aa1_Name.
    for (auto it = values.begin(); it != values.end(); ++it) {
        DatenBase* r = steuer()->GetDB(it.key().section(QLatin1Char('|'), 0, 0), true);
        const QVariant& v = it.value();
        r->getVar(it.key().section(QLatin1Char('|'), 1), QString(), true)
            ->setValue(v.type() == QVariant::Int    ? DatenTyp(v.toInt())
                       : v.type() == QVariant::Date ? DatenTyp(v.toDate())
                                                    : DatenTyp(v.toString()));
    }
}

// Looks without creating, so that reading does not alter the case. The special text for a missing
// record or variable keeps it apart from one with an empty value.
QString caseValue(const QString& key)
{
    const DatenBase* r = steuer()->findDB(key.section(QLatin1Char('|'), 0, 0));
    const Variable* v = r ? r->getVar(key.section(QLatin1Char('|'), 1)) : nullptr;
    return v ? v->toQString() : QStringLiteral("<fehlt>");
}

// Gives label, client value and case value of a row, in this order for both directions:
// "Vorname|Johanna|Jana" means Johanna in the database and Jana in the case. The first three cells
// of a row must exist, which holds once mode 1 has filled the table.
QStringList rows(const QTableWidget& table)
{
    QStringList out;
    for (int r = 0; r < table.rowCount(); ++r)
        out << QStringLiteral("%1|%2|%3").arg(table.item(r, 0)->text(), table.item(r, 1)->text(), table.item(r, 2)->text());
    return out;
}

void untick(QTableWidget& table, const QString& label)
{
    for (int r = 0; r < table.rowCount(); ++r)
        if (table.item(r, 0)->text() == label)
            table.item(r, 3)->setCheckState(Qt::Unchecked);
}

// A client database with the client's row and the mapping rows
// "dlgname|variante|dlgfeldname|dbfeldname|bezeichnung|typ".
struct SyncFixture {
    ClientDb db;
    SyncFixture(const QStringList& mappings, const QVariantMap& pers)
    {
        for (const QString& m : mappings) {
            // Missing fields read as empty text, so a row may leave the type out after its last
            // bar. The variant stands second in the text but goes last into map().
            const QStringList f = m.split(QLatin1Char('|'));
            db.map(f.value(0), f.value(2), f.value(3), f.value(4), f.value(5), f.value(1).toInt());
        }
        // Column names cannot be bound, so they are joined into the statement while the values go
        // in as parameters. One entry mv1_Name gives INSERT INTO PersData (MandantNr,mv1_Name)
        // VALUES (?,?), and without entries the row has just its number.
        QStringList columns{QStringLiteral("MandantNr")};
        QStringList marks{QStringLiteral("?")};
        QVariantList values{qulonglong(Client)};
        for (auto it = pers.begin(); it != pers.end(); ++it) {
            columns << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        db.exec(QStringLiteral("INSERT INTO PersData (%1) VALUES (%2)").arg(columns.join(','), marks.join(',')), values);
        db.exec(QStringLiteral("INSERT INTO Mandanten VALUES (7, 'M-007', 'Meier', 'Meier')"));
        mvHandOver(Peer, db.path, Client, 3);
    }
    QString pers(const QString& column)
    {
        const QVariant v = db.value(QStringLiteral("SELECT \"%1\" FROM PersData WHERE MandantNr = 7").arg(column));
        return v.isNull() ? QString() : v.toString();
    }
};

} // namespace

class TestMvSync : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        mv_reset();
        VarkelParameter::setMVMode(1);
        KLT::Project::setCurrentModi(1);
        kx_neuesProjekt(ProjektIndex::activeIndex());
        KltPlatformApi::LogCapture::clear();
    }
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        // The fixture is gone by now, but the global object still holds its connection; without
        // the reset the next row, which uses client 7 again, could be taken for the same client
        // and keep the old one.
        GetMandantGlobal(1)->reset();
        VarkelParameter::setMVMode(0);
        mv_reset();
    }

    // One run of a mode; modes 2 and 3 work on the table a mode 1 run of the
    // same direction filled, with one row unticked by label.
    void modes_data()
    {
        // Mode 1 fills the table with the differences of either direction. Modes 2 and 3 write the
        // ticked rows of that table, 2 into the client's row and 3 into the case. Modes 4 and 5
        // work without a table, 4 into the case and 5 into the client's row. The direction in
        // intoCase has to fit the mode.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("intoCase"); // false: from the case into the client row
        QTest::addColumn<uint>("modi");
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("mappings");
        QTest::addColumn<QVariantMap>("pers");
        QTest::addColumn<QVariantMap>("fall");
        QTest::addColumn<QString>("untick");
        // The result counts differences and not writes: a row left out by its tick is counted, and
        // so is one whose column does not exist. Left out of the count are fields a rule excludes
        // and the client number that mode 3 writes by itself.
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("listed");    // mode 1's table
        QTest::addColumn<QVariantMap>("fallAfter"); // "record|variable" -> text
        QTest::addColumn<QVariantMap>("persAfter"); // column -> text

        const QString vorname = QStringLiteral("Aa0001_|0|aa1_Vorname|mv1_Vorname|Vorname|");
        const QString name = QStringLiteral("Aa0001_|0|aa1_Name|mv1_Name|Name|");
        const QString telefon = QStringLiteral("Aa0001_|0|aa1_Telefon|mv1_Telefon|Telefon|");
        const QString strasse = QStringLiteral("Aa0001_|0|aa1_StrasseHausNr|StrasseHNrMG|Straße|");
        const QString v = Person + QStringLiteral("|aa1_Vorname");
        const QString n = Person + QStringLiteral("|aa1_Name");
        const QString t = Person + QStringLiteral("|aa1_Telefon");
        const QString s = Person + QStringLiteral("|aa1_StrasseHausNr");

        for (int mode = 1; mode <= 5; ++mode)
            QTest::addRow("equal gives 0 in mode %d", mode)
                << mode << (mode == 1 || mode == 3 || mode == 4) << 1u << 2019 << QStringList{vorname, name}
                << QVariantMap{{"mv1_Vorname", "Jana"}, {"mv1_Name", "Meier"}} << QVariantMap{{v, "Jana"}, {n, "Meier"}}
                << QString() << 0 << QStringList{} << QVariantMap{{v, "Jana"}, {n, "Meier"}}
                << QVariantMap{{"mv1_Vorname", "Jana"}, {"mv1_Name", "Meier"}};
        // The client's column has no value and the case holds 0. For a field mapped as INT_TYPE
        // these two count as equal, so no difference is listed.
        QTest::newRow("empty whole number against 0")
            << 1 << true << 1u << 2019 << QStringList{QStringLiteral("Aa0001_|0|aa1_Religion|mv1_Religion|Religion|INT_TYPE")}
            << QVariantMap{} << QVariantMap{{Person + "|aa1_Religion", 0}} << QString() << 0 << QStringList{} << QVariantMap{}
            << QVariantMap{};
        // Separators are left out of the comparison: "12 345 678 901" and "12/345/678/901" both
        // stand for 12345678901 and give no row.
        QTest::newRow("identification number with / and with blanks")
            << 1 << true << 1u << 2019
            << QStringList{QStringLiteral("Aa0001_|0|aa1_IdentifikationsnummerString|mv1_IdentifikationsnummerString|IdNr|")}
            << QVariantMap{{"mv1_IdentifikationsnummerString", "12 345 678 901"}}
            << QVariantMap{{Person + "|aa1_IdentifikationsnummerString", "12/345/678/901"}} << QString() << 0 << QStringList{}
            << QVariantMap{} << QVariantMap{};
        // The placeholder Neu in the case counts as no number, which equals the client's empty
        // column.
        QTest::newRow("tax number Neu against an empty one")
            << 1 << true << 1u << 2019 << QStringList{QStringLiteral("Aa0001_|0|aa30_Steuernummer|mv1_SteuernummerMG|StNr|")}
            << QVariantMap{} << QVariantMap{{Person + "|aa30_Steuernummer", "Neu"}} << QString() << 0 << QStringList{}
            << QVariantMap{} << QVariantMap{};
        // The table shows the number in groups of four while the case keeps it unbroken: the 22
        // characters become five groups and a rest of 51.
        QTest::newRow("IBAN in groups, case to client")
            << 1 << false << 1u << 2019 << QStringList{QStringLiteral("Aa0020_|4176|ad20_IBAN|mv1_IBAN|IBAN|")} << QVariantMap{}
            << QVariantMap{{Account + "|ad20_IBAN", "DE02120300000000202051"}} << QString() << 1
            << QStringList{QStringLiteral("IBAN||DE02 1203 0000 0000 2020 51")} << QVariantMap{} << QVariantMap{};
        // With mv1_kontaktuebernahme at 0 the telephone is skipped before counting, so two
        // differing fields give 1. In the mode 3 row further down the flag is 1, and the telephone
        // is listed and written.
        QTest::newRow("no contact takeover: telephone neither listed")
            << 1 << true << 1u << 2019 << QStringList{vorname, telefon}
            << QVariantMap{{"mv1_Vorname", "Johanna"}, {"mv1_Telefon", "030 2222"}, {"mv1_kontaktuebernahme", 0}}
            << QVariantMap{{v, "Jana"}, {t, "030 1111"}} << QString() << 1
            << QStringList{QStringLiteral("Vorname|Johanna|Jana")} << QVariantMap{} << QVariantMap{};
        QTest::newRow("no contact takeover: nor taken in mode 4")
            << 4 << true << 1u << 2019 << QStringList{vorname, telefon}
            << QVariantMap{{"mv1_Vorname", "Johanna"}, {"mv1_Telefon", "030 2222"}, {"mv1_kontaktuebernahme", 0}}
            << QVariantMap{{v, "Jana"}, {t, "030 1111"}} << QString() << 1 << QStringList{}
            << QVariantMap{{v, "Johanna"}, {t, "030 1111"}} << QVariantMap{};
        QTest::newRow("0x800 leaves the occupation out")
            << 1 << true << 0x800u << 2019 << QStringList{QStringLiteral("Aa0001_|0|aa1_AusgeuebterBeruf|mv1_Beruf|Beruf|")}
            << QVariantMap{{"mv1_Beruf", "Lehrerin"}} << QVariantMap{{Person + "|aa1_AusgeuebterBeruf", "Ärztin"}} << QString()
            << 0 << QStringList{} << QVariantMap{} << QVariantMap{};
        // Three differences are listed and the result is still 3, but Name was unticked, so the
        // case keeps Meier while the other two fields take the client's values.
        QTest::newRow("mode 3 leaves the unticked row")
            << 3 << true << 1u << 2019 << QStringList{vorname, name, telefon}
            << QVariantMap{{"mv1_Vorname", "Johanna"}, {"mv1_Name", "Meier-Schulz"}, {"mv1_Telefon", "030 2222"},
                           {"mv1_kontaktuebernahme", 1}}
            << QVariantMap{{v, "Jana"}, {n, "Meier"}, {t, "030 1111"}} << QStringLiteral("Name") << 3
            << QStringList{QStringLiteral("Vorname|Johanna|Jana"), QStringLiteral("Name|Meier-Schulz|Meier"),
                           QStringLiteral("Telefon|030 2222|030 1111")}
            << QVariantMap{{v, "Johanna"}, {n, "Meier"}, {t, "030 2222"}} << QVariantMap{};
        // Mode 1 lists the client number, mode 3 writes it unasked: the
        // unticked first name is found by its key, not by its position.
        QTest::newRow("client number shifts no tick")
            << 3 << true << 1u << 2019
            << QStringList{QStringLiteral("Aa0001_|0|aa1_Mandantennummer|aa1_Mandantennummer|Mandantennummer|"), vorname}
            << QVariantMap{{"aa1_Mandantennummer", "M-007"}, {"mv1_Vorname", "Johanna"}}
            << QVariantMap{{Person + "|aa1_Mandantennummer", ""}, {v, "Jana"}} << QStringLiteral("Vorname") << 1
            << QStringList{QStringLiteral("Mandantennummer|M-007|"), QStringLiteral("Vorname|Johanna|Jana")}
            << QVariantMap{{Person + "|aa1_Mandantennummer", "M-007"}, {v, "Jana"}} << QVariantMap{};
        // The whole text goes to StrasseHNrMG and is also cut into parts: the street before the
        // number, the digits 12, the suffix a, both together as 12a, and the text after the comma.
        // StrasseHNrEP, the other combined street, must stay untouched.
        QTest::newRow("mode 2 splits the street")
            << 2 << false << 1u << 2018 << QStringList{strasse} << QVariantMap{}
            << QVariantMap{{s, QStringLiteral("Hauptstraße 12a, Hinterhaus")}} << QString() << 1
            << QStringList{QStringLiteral("Straße||Hauptstraße 12a, Hinterhaus")} << QVariantMap{}
            << QVariantMap{{"StrasseHNrMG", QStringLiteral("Hauptstraße 12a, Hinterhaus")},
                           {"mv1_NurStrasse", QStringLiteral("Hauptstraße")},
                           {"mv1_Hausnummer", "12"},
                           {"mv1_Hausnummerzusatz", "a"},
                           {"mv1_HausnummerUndZusatz", "12a"},
                           {"mv1_Adressergaenzung", "Hinterhaus"},
                           {"StrasseHNrEP", ""}};
        // The parts have to be emptied along with the combined street; left alone, they would
        // still say Alte Gasse 1 for a client whose street is empty.
        QTest::newRow("mode 2: an empty street empties the parts")
            << 2 << false << 1u << 2018 << QStringList{strasse}
            << QVariantMap{{"StrasseHNrMG", "Alte Gasse 1"}, {"mv1_NurStrasse", "Alte Gasse"}, {"mv1_Hausnummer", "1"},
                           {"mv1_HausnummerUndZusatz", "1"}}
            << QVariantMap{{s, ""}} << QString() << 1 << QStringList{QStringLiteral("Straße|Alte Gasse 1|")} << QVariantMap{}
            << QVariantMap{{"StrasseHNrMG", ""}, {"mv1_NurStrasse", ""}, {"mv1_Hausnummer", ""},
                           {"mv1_HausnummerUndZusatz", ""}};
        QTest::newRow("mode 2 writes no unticked row")
            << 2 << false << 1u << 2018 << QStringList{strasse} << QVariantMap{{"StrasseHNrMG", "Alte Gasse 1"}}
            << QVariantMap{{s, QStringLiteral("Hauptstraße 12a")}} << QStringLiteral("Straße") << 1
            << QStringList{QStringLiteral("Straße|Alte Gasse 1|Hauptstraße 12a")} << QVariantMap{}
            << QVariantMap{{"StrasseHNrMG", "Alte Gasse 1"}, {"mv1_NurStrasse", ""}};
        // The streets are put together from their parts even when no field differs, hence a count
        // of 0 and changed columns. As mv2_AdressdatenNichtMandant is 0, StrasseHNrEP takes the
        // client's Hauptstraße 12a and not Nebenweg 4.
        QTest::newRow("2019: the combined streets follow their parts")
            << 5 << false << 1u << 2019 << QStringList{vorname}
            << QVariantMap{{"mv1_Vorname", "Jana"}, {"mv1_NurStrasse", QStringLiteral("Hauptstraße")},
                           {"mv1_HausnummerUndZusatz", "12a"}, {"mv2_AdressdatenNichtMandant", "0"},
                           {"mv2_NurStrasse", "Nebenweg"}, {"mv2_HausnummerUndZusatz", "4"},
                           {"st1_NurStrasse", "Marktplatz"}, {"st1_HausnummerUndZusatz", "3"}}
            << QVariantMap{{v, "Jana"}} << QString() << 0 << QStringList{} << QVariantMap{}
            << QVariantMap{{"StrasseHNrMG", QStringLiteral("Hauptstraße 12a")},
                           {"StrasseHNrEP", QStringLiteral("Hauptstraße 12a")},
                           {"st1_Strasse", "Marktplatz 3"}};
        // Here the flag is 1, so StrasseHNrEP follows the spouse's own data, and
        // mv2_WohntImAusland picks the foreign street. Without a house number StrasseHNrMG is just
        // Hauptstraße, with no blank at the end.
        QTest::newRow("2019: the spouse's own address, abroad")
            << 5 << false << 1u << 2019 << QStringList{vorname}
            << QVariantMap{{"mv1_Vorname", "Jana"}, {"mv1_NurStrasse", "Hauptstraße"}, {"mv2_AdressdatenNichtMandant", "1"},
                           {"mv2_WohntImAusland", "1"}, {"mv2_AuslandStrasse", "Rue Neuve 5"}}
            << QVariantMap{{v, "Jana"}} << QString() << 0 << QStringList{} << QVariantMap{}
            << QVariantMap{{"StrasseHNrMG", QStringLiteral("Hauptstraße")}, {"StrasseHNrEP", "Rue Neuve 5"}};
        // For the year before, nothing is recombined, so Alt 1 remains beside the part
        // Hauptstraße.
        QTest::newRow("2018: the combined streets stay")
            << 2 << false << 1u << 2018 << QStringList{vorname}
            << QVariantMap{{"mv1_Vorname", "Jana"}, {"mv1_NurStrasse", "Hauptstraße"}, {"StrasseHNrMG", "Alt 1"}}
            << QVariantMap{{v, "Jana"}} << QString() << 0 << QStringList{} << QVariantMap{}
            << QVariantMap{{"StrasseHNrMG", "Alt 1"}, {"StrasseHNrEP", ""}};
        // A mapped column PersData does not have is never put into a statement.
        QTest::newRow("a column name that is no column")
            << 5 << false << 1u << 2019
            << QStringList{QStringLiteral("Aa0001_|0|aa1_Vorname|x; DROP TABLE PersData|Vorname|"), name}
            << QVariantMap{{"mv1_Name", "Meier"}} << QVariantMap{{v, "Jana"}, {n, "Schulz"}} << QString() << 2
            << QStringList{} << QVariantMap{} << QVariantMap{{"mv1_Name", "Schulz"}};
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(bool, intoCase);
        QFETCH(uint, modi);
        QFETCH(int, year);
        QFETCH(QStringList, mappings);
        QFETCH(QVariantMap, pers);
        QFETCH(QVariantMap, fall);
        QFETCH(QString, untick);
        QFETCH(int, count);
        QFETCH(QStringList, listed);
        QFETCH(QVariantMap, fallAfter);
        QFETCH(QVariantMap, persAfter);
        SyncFixture f(mappings, pers);
        setCase(fall);
        // The table starts with one blank row. Data rows that expect an empty list pass only when
        // mode 1 sets the row count itself.
        QTableWidget table(1, 4);
        if (mode <= 3) {
            const int listedCount = mv_abgleichFelder(1, intoCase, modi, &table, &year);
            QCOMPARE(rows(table), listed);
            // The listing may hold more rows than the later write counts, two against one in the
            // client number row, so its result is compared only when mode 1 is what the row tests.
            if (mode == 1)
                QCOMPARE(listedCount, count);
            ::untick(table, untick);
        }
        if (mode != 1)
            QCOMPARE(mv_abgleichFelder(mode, intoCase, modi, mode <= 3 ? &table : nullptr, &year), count);
        for (auto it = fallAfter.begin(); it != fallAfter.end(); ++it)
            QCOMPARE(caseValue(it.key()), it.value().toString());
        for (auto it = persAfter.begin(); it != persAfter.end(); ++it)
            QCOMPARE(f.pers(it.key()), it.value().toString());
        // The synchronisation updates the client's row and adds none, and the table has survived
        // the mapping with DROP TABLE in its column name.
        QVERIFY(f.db.value(QStringLiteral("SELECT COUNT(*) FROM PersData")).toInt() == 1);
    }

    void aColumnThatIsNoColumnIsLogged()
    {
        SyncFixture f({QStringLiteral("Aa0001_|0|aa1_Vorname|x; DROP TABLE PersData|Vorname|")}, {});
        setCase({{Person + QStringLiteral("|aa1_Vorname"), QStringLiteral("Jana")}});
        const int year = 2019;
        QCOMPARE(mv_abgleichFelder(5, false, 1, nullptr, &year), 1);
        bool logged = false;
        for (const auto& a : KltPlatformApi::LogCapture::asserts())
            logged = logged || a.text.contains(QStringLiteral("Datenbankfeld x; DROP TABLE PersData nicht gefunden"));
        QVERIFY(logged);
        QCOMPARE(f.db.value(QStringLiteral("SELECT COUNT(*) FROM PersData")).toInt(), 1);
    }

    // A write the client database refuses takes back the run's other writes
    // and is told.
    void aRefusedWriteLeavesTheRowAsItWas()
    {
        SyncFixture f({QStringLiteral("Aa0001_|0|aa1_Vorname|mv1_Vorname|Vorname|"),
                       QStringLiteral("Aa0001_|0|aa1_Name|mv1_Name|Name|")},
                      {{"mv1_Vorname", "Jana"}, {"mv1_Name", "Meier"}});
        setCase({{Person + QStringLiteral("|aa1_Vorname"), QStringLiteral("Johanna")},
                 {Person + QStringLiteral("|aa1_Name"), QStringLiteral("Schulz")}});
        // The trigger fires only when mv1_Name is set, so the first name could be written by
        // itself. That it still reads Jana afterwards shows that the run's writes stand or fall
        // together.
        f.db.exec(QStringLiteral("CREATE TRIGGER keinName BEFORE UPDATE OF mv1_Name ON PersData "
                                 "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Message).title(QStringLiteral("Fehler")).text(QStringLiteral("dort ist nichts geändert"));
        const int year = 2018;
        // Both differences are counted although neither is kept; the error message is what tells
        // this run from a successful one.
        QCOMPARE(mv_abgleichFelder(5, false, 1, nullptr, &year), 2);
        QVERIFY(script.verify());
        QCOMPARE(f.pers(QStringLiteral("mv1_Vorname")), QStringLiteral("Jana"));
        QCOMPARE(f.pers(QStringLiteral("mv1_Name")), QStringLiteral("Meier"));
    }

    // After a new case the spouse's data stay only where the marital status
    // calls for them.
    void spouseRuleAfterANewCase_data()
    {
        QTest::addColumn<int>("familienstand");
        QTest::addColumn<int>("veranlagungsart");
        QTest::addColumn<int>("beide");
        QTest::addColumn<uint>("modi");
        QTest::addColumn<bool>("clientManagement");
        QTest::addColumn<bool>("kept");
        QTest::newRow("single") << 0 << 0 << 0 << 1u << true << false;
        QTest::newRow("single, no client's case: left alone") << 0 << 0 << 0 << 1u << false << true;
        // 0x80001 carries the bit 0x80000 beside the usual 1; with it the spouse's section stays
        // even for a single person.
        QTest::newRow("single in the mode for both persons") << 0 << 0 << 0 << 0x80001u << true << true;
        // For a married client the kind of assessment decides: 1, joint, keeps the spouse's
        // section. With 2, separately, it stays only if aa1_beideEintragen is 1.
        QTest::newRow("married, joint") << 1 << 1 << 0 << 1u << true << true;
        QTest::newRow("married, separately, one person") << 1 << 2 << 0 << 1u << true << false;
        QTest::newRow("married, separately, both persons") << 1 << 2 << 1 << 1u << true << true;
    }
    void spouseRuleAfterANewCase()
    {
        QFETCH(int, familienstand);
        QFETCH(int, veranlagungsart);
        QFETCH(int, beide);
        QFETCH(uint, modi);
        QFETCH(bool, clientManagement);
        QFETCH(bool, kept);
        KLT::Project::setCurrentModi(modi);
        VarkelParameter::setMVMode(clientManagement ? 1 : 0);
        // Without mapping rows there is no field to compare, so what the run does to the spouse's
        // section comes from the rule alone.
        SyncFixture f({}, {});
        // The first name in Aa0006_ creates the spouse's section; without it there would be
        // nothing to remove, and the rows that keep the section could not pass.
        setCase({{Person + QStringLiteral("|aa1_Familienstand"), familienstand},
                 {Person + QStringLiteral("|aa1_Veranlagungsart"), veranlagungsart},
                 {Person + QStringLiteral("|aa1_beideEintragen"), beide},
                 {Person + QStringLiteral("|aa1_VerheiratetSeit"), QDate(2010, 6, 1)},
                 {Spouse + QStringLiteral("|aa6_Vorname"), QStringLiteral("Max")}});
        const int year = 2019;
        KltPlatformApi::LogCapture::clear();
        mv_abgleichFelder(4, true, modi, nullptr, &year);
        // Looked up with findDB(), because GetDB() with true would create the section and hide
        // that it had been removed.
        QCOMPARE(steuer()->findDB(Spouse) != nullptr, kept);
        // A new case outside the mode looks for no client database.
        if (!clientManagement) {
            QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
            QVERIFY(KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Warning).isEmpty());
        }
    }

    // The import dialog drives the synchronisation.
    void importDialog_data()
    {
        // The number goes to command() of the dialog: 900 applies, 901 leaves without writing, 903
        // shows help. In the first row no dialog opens and the number is unused.
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("vornameAfter");
        QTest::addColumn<int>("helpCalls");
        QTest::newRow("no differences: no window") << 0 << false << QStringLiteral("Johanna") << 0;
        QTest::newRow("900 writes the ticked rows") << 900 << true << QStringLiteral("Johanna") << 0;
        QTest::newRow("901 writes nothing") << 901 << true << QStringLiteral("Jana") << 0;
        QTest::newRow("903 opens the help page, the dialog stays") << 903 << true << QStringLiteral("Jana") << 1;
    }
    void importDialog()
    {
        QFETCH(int, button);
        QFETCH(bool, shown);
        QFETCH(QString, vornameAfter);
        QFETCH(int, helpCalls);
        SyncFixture f({QStringLiteral("Aa0001_|0|aa1_Vorname|mv1_Vorname|Vorname|")}, {{"mv1_Vorname", "Johanna"}});
        setCase({{Person + QStringLiteral("|aa1_Vorname"), shown ? QStringLiteral("Jana") : QStringLiteral("Johanna")}});
        KLT::QuonHelp::Recorder help;
        bool stillOpen = false;
        Ia::ScriptGuard script;
        if (shown)
            script.expect(Ia::Kind::Dialog)
                .title(QStringLiteral("Unterschiede beim Einladen (Mandantendaten -> Fall)"))
                .onDialog([&](QDialog* d) {
                    // The script hands out a plain QDialog; the cast relies on the import dialog
                    // being the one that opens, which the expected title above narrows down.
                    auto* dialog = static_cast<kxMVImportDialog*>(d);
                    const int handled = dialog->command(button);
                    // Noted inside the callback, while the dialog is still there to be asked. A
                    // handled command with result 0 means that it has not been closed.
                    stillOpen = handled == 1 && dialog->result() == 0;
                    return dialog->result();
                });
        int year = 2019;
        const int count = mv_showImportDialog(nullptr, true, 1, &year);
        QVERIFY(script.verify());
        // The count tells how many differences were offered, so 901 gives 1 as well although
        // nothing is written.
        QCOMPARE(count, shown ? 1 : 0);
        QCOMPARE(caseValue(Person + QStringLiteral("|aa1_Vorname")), vornameAfter);
        QCOMPARE(help.calls.size(), helpCalls);
        if (helpCalls) {
            QCOMPARE(help.calls.first().page, QStringLiteral("tech/import_ekv.html"));
            QVERIFY(stillOpen);
        }
    }
};

QUON_TEST(TestMvSync)
#include "tst_mvsync.moc"
