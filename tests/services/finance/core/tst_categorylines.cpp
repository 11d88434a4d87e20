#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/core/zdate.h>
#include <platform/imports/sks0001.h>
#include <platform/resources/resourcemodule.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

// Every category of the catalogue against the line of the return it feeds,
// worked by hand: a category with a line reaches it through "Passende
// Buchungen übernehmen" on that form with the amount the law counts there
// (the whole payment, of a craftsman's invoice the labour it names); a
// category the return has no line for reaches none. A category added to the
// catalogue without a row here fails, so no new category is left without a
// decision about its line.
namespace {

struct Row {
    const char* category;
    const char* line;      // "" for none
    const char* purpose;   // of the one booking filed under it
    qint64 cents;          // its amount
    qint64 onLine;         // what the line holds after it was taken
};

const Row rows[] = {
    // Income: the employer's certificate, the pension notice and the bank's
    // statement of capital income are the sources of these lines.
    {"1000000", "", "", 10000, 0},
    {"1010000", "", "", 10000, 0},
    {"1010256", "", "GEHALT", 250000, 0},
    {"1010512", "", "WEIHNACHTSGELD", 120000, 0},
    {"1020000", "", "", 10000, 0},
    {"1020256", "", "RENTE", 140000, 0},
    {"1020512", "", "PENSION", 200000, 0},
    {"1020768", "", "BETRIEBSRENTE", 31240, 0},
    {"1030000", "", "", 10000, 0},
    {"1030256", "", "ALG I", 130000, 0},
    {"1030512", "", "ELTERNGELD", 145000, 0},
    {"1030768", "", "KRANKENGELD", 164000, 0},
    {"1040000", "", "KINDERGELD", 25500, 0},
    {"1050000", "", "", 10000, 0},
    {"1050256", "", "ERSTATTUNG", 81200, 0},
    {"1050512", "", "BONUS", 6000, 0},
    {"1060000", "", "MIETE", 62000, 0},
    {"1070000", "", "", 10000, 0},
    {"1070256", "Kap_[M]\\Kap0001_\\Kapitalertraege", "ZINSEN", 3412, 3412},
    {"1070512", "Kap_[M]\\Kap0001_\\Kapitalertraege", "DIVIDENDE", 27150, 27150},
    // Expenses
    {"2000000", "", "", -10000, 0},
    {"2010000", "", "", -10000, 0},
    {"2010256", "", "MIETE", -91234, 0},
    {"2010512", "", "HAUSGELD", -34000, 0},
    {"2020000", "", "HAUSRAT", -9810, 0},
    {"2020256", "So_[M]\\So0001_\\Krankenversicherung", "BEITRAG", -38800, 38800},
    {"2020272", "So_[M]\\So0001_\\Krankenversicherung", "BEITRAG", -51230, 51230},
    {"2020288", "So_[M]\\So0001_\\Krankenversicherung", "BEITRAG", -6120, 6120},
    {"2020304", "So_[M]\\So0001_\\WeitereVersicherungen", "ZAHNZUSATZ", -3240, 3240},
    {"2020512", "Vs_[M]\\Vs0001_\\Haftpflichtversicherung", "HAFTPFLICHT", -7230, 7230},
    {"2020768", "Vs_[M]\\Vs0001_\\Unfallversicherung", "UNFALL", -9600, 9600},
    {"2021024", "So_[M]\\So0001_\\WeitereVersicherungen", "BU", -4860, 4860},
    {"2021280", "Vs_[M]\\Vs0001_\\Lebensversicherung", "RISIKOLEBEN", -2500, 2500},
    // a car insurance with hull cover: only the liability share it names counts
    {"2021536", "Vs_[M]\\Vs0001_\\Haftpflichtversicherung", "KFZ-HAFTPFLICHT 298,20 TEILKASKO 114,60", -41280, 29820},
    {"2021552", "Vs_[M]\\Vs0001_\\Haftpflichtversicherung", "KFZ-HAFTPFLICHT", -29800, 29800},
    {"2021792", "", "RECHTSSCHUTZ", -21200, 0},
    {"2022048", "So_[M]\\So0001_\\Altersvorsorgebeitraege", "RIESTER", -5000, 5000},
    {"2030000", "", "", -10000, 0},
    {"2030256", "So_[M]\\So0001_\\Spenden", "SPENDE", -10000, 10000},
    {"2030512", "", "MITGLIEDSBEITRAG", -3000, 0},
    {"2030768", "So_[M]\\So0001_\\Parteispenden", "SPENDE", -10000, 10000},
    {"2040000", "So_[M]\\So0001_\\KirchensteuerGezahlt", "KIRCHENSTEUER", -3690, 3690},
    {"2050000", "Ki_[M]\\Ki0000_\\Ki0001_\\ki1_Kinderbetreuungskosten", "BETREUUNG", -9500, 9500},
    {"2050256", "Ki_[M]\\Ki0000_\\Ki0001_\\ki1_Kinderbetreuungskosten", "ELTERNBEITRAG", -24800, 24800},
    {"2050512", "Ki_[M]\\Ki0000_\\Ki0001_\\ki1_Kinderbetreuungskosten", "HORT", -11800, 11800},
    {"2050768", "Ki_[M]\\Ki0000_\\Ki0001_\\ki1_Schulgeld", "SCHULGELD", -21000, 21000},
    {"2060000", "", "", -500, 0},
    {"2060256", "Wk_[M]\\Wk0001_\\Kontofuehrung", "KONTOFUEHRUNG", -690, 690},
    {"2060512", "", "DEPOTENTGELT", -2000, 0},
    {"2060768", "", "KARTENENTGELT", -2900, 0},
    {"2061024", "", "FREMDGEBUEHR", -395, 0},
    {"2070000", "", "", -10000, 0},
    // craftsmen and household services: the labour the invoice names, never its material
    {"2070256", "Hh_[M]\\Hh0001_\\Handwerkerleistungen", "MONTAGEKOSTEN 180,00 MATERIAL 240,00", -42000, 18000},
    {"2070512", "Hh_[M]\\Hh0001_\\HaushaltsnaheDienste", "RECHNUNG ARBEITSKOSTEN 186,00", -18600, 18600},
    {"2070768", "Hh_[M]\\Hh0001_\\Handwerkerleistungen", "KEHRUNG ARBEITSLOHN 62,00", -7850, 6200},
    {"2071024", "Hh_[M]\\Hh0001_\\HaushaltsnaheDienste", "ARBEITSLOHN 280,00 ANFAHRT 20,00", -34000, 30000},
    {"2071280", "Hh_[M]\\Hh0001_\\HaushaltsnaheDienste", "ANFAHRT UND ARBEITSZEIT 120,00", -12000, 12000},
    // a household's mini-job: the wage whole, no question for a labour share
    {"2071536", "Hh_[M]\\Hh0001_\\MiniJobs", "LOHN HAUSHALTSHILFE MINIJOB", -30000, 30000},
    {"2080000", "", "", -10000, 0},
    {"2080256", "", "GA", -20000, 0},
    {"2090000", "", "EINLAGEN", -6000, 0},
    {"2090256", "Ab_[M]\\Ab0001_\\Aufwendungen", "EIGENANTEIL", -14500, 14500},
    {"2090512", "Ab_[M]\\Ab0001_\\Aufwendungen", "ZUZAHLUNG REZEPT", -1000, 1000},
    {"2090768", "Ab_[M]\\Ab0001_\\Aufwendungen", "BRILLE", -18900, 18900},
    {"2091024", "Ab_[M]\\Ab0001_\\Aufwendungen", "ZUZAHLUNG", -10000, 10000},
    {"2100000", "", "UMZUG BERUFLICH", -189000, 0},
    {"2100256", "Wk_[M]\\Wk0001_\\Arbeitsmittel", "BERUFSKLEIDUNG", -11840, 11840},
    {"2100512", "Wk_[M]\\Wk0001_\\Berufsverbaende", "BEITRAG", -2410, 2410},
    {"2100768", "Wk_[M]\\Wk0001_\\Fortbildungskosten", "FORTBILDUNG", -29000, 29000},
    {"2101024", "Wk_[M]\\Wk0001_\\Arbeitsmittel", "FACHBUCH", -5499, 5499},
    {"2101280", "", "TELEFON", -3999, 0},
    // tax advice of an employee (a tax-aid association's fee): a work expense
    {"2101536", "Wk_[M]\\Wk0001_\\WeitereWerbungskosten", "LOHNSTEUERHILFEVEREIN", -13500, 13500},
    {"2110000", "", "PARKEN", -1400, 0},
    {"2110256", "", "DEUTSCHLANDTICKET", -5800, 0},
    {"2110512", "", "FAHRKARTE", -8990, 0},
    {"2110768", "", "FLUG", -61200, 0},
    {"2111024", "", "HOTEL", -78000, 0},
    {"2120000", "", "GRUNDSTEUER", -8800, 0},
    // a tax office's payment: only the church tax it names is a special expense
    {"2120256", "So_[M]\\So0001_\\KirchensteuerGezahlt", "EST 2016 412,00; SOLZ 22,66; KIST RK 37,08", -47174, 3708},
    {"2120512", "", "KFZ-STEUER", -15400, 0},
    {"2120768", "", "RUNDFUNK", -5508, 0},
    {"2130000", "", "UNTERHALT", -38000, 0},
    {"9000000", "", "EINKAUF", -8734, 0},
};

void collect(const QJsonArray& nodes, QStringList& ids)
{
    for (const QJsonValue& n : nodes) {
        ids << QString::number(n.toObject().value(QStringLiteral("id")).toInt());
        collect(n.toObject().value(QStringLiteral("children")).toArray(), ids);
    }
}

QString dialogOf(const QString& line) { return line.section(QLatin1Char('\\'), 0, -2); }

const QString ChildKind = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_");

// The households the lines are checked in: children by name and birth date,
// the taxpayer and, where there is one, the spouse by their given names.
enum Household { OneChild, TwoChildren, Spouse };

void put(Steuer& steuer, const QString& record, const QString& field, const DatenTyp& value)
{
    steuer.GetDB(record, true)->addVar(field, DatenTyp())->setValue(value);
}

void enter(Steuer& steuer, Household household)
{
    put(steuer, QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname"), DatenTyp(QStringLiteral("Max")));
    put(steuer, ChildKind + QStringLiteral("{1}"), QStringLiteral("ki1_Vorname"), DatenTyp(QStringLiteral("Lena")));
    put(steuer, ChildKind + QStringLiteral("{1}"), QStringLiteral("ki1_Geburtsdatum"), DatenTyp(zDate(12, 3, 2014)));
    if (household == TwoChildren) {
        put(steuer, ChildKind + QStringLiteral("{2}"), QStringLiteral("ki1_Vorname"), DatenTyp(QStringLiteral("Jörg")));
        put(steuer, ChildKind + QStringLiteral("{2}"), QStringLiteral("ki1_Geburtsdatum"), DatenTyp(zDate(1, 9, 2010)));
    }
    if (household == Spouse)
        put(steuer, QStringLiteral("Aa_[M]\\Aa0006_"), QStringLiteral("aa6_Vorname"), DatenTyp(QStringLiteral("Anna")));
}

KLT::BoxItem bookingOf(const QString& id, const Row& r, const QString& purpose)
{
    KLT::BoxItem b(KLT::BoxItem::TypeBooking, id);
    b.setDate(QDate(2025, 5, 20));
    b.setAmount(EuroType::fromCents(r.cents));
    b.setPerson(QStringLiteral("Zahlungsempfänger"));
    b.setPurpose({purpose});
    b.setCategory(QString::fromLatin1(r.category));
    return b;
}

qint64 valueAt(const Steuer& steuer, const QString& line)
{
    const DatenBase* form = steuer.findDB(dialogOf(line));
    const Variable* v = form ? form->getVar(line.section(QLatin1Char('\\'), -1)) : nullptr;
    return v ? v->value().toEuro().cents() : 0;
}

} // namespace

class TestCategoryLines : public QObject {
    Q_OBJECT
private slots:
    void everyCategoryDecided();
    void categoryIntoItsLine_data();
    void categoryIntoItsLine();
    void miniJobYear();
    void personsLines_data();
    void personsLines();
    void sharesOnTheLines_data();
    void sharesOnTheLines();
};

// The catalogue the program loads and the table above name the same categories.
void TestCategoryLines::everyCategoryDecided()
{
    QByteArray data;
    QVERIFY(KLT::global::kx_loadDBResource(QStringLiteral("qmisc19"), QStringLiteral("TAMRIK_AUTOKATEGORISIERUNG_CATEGORIES"),
                                           QStringLiteral("XMLRES"), data));
    QStringList catalogue;
    collect(QJsonDocument::fromJson(data).object().value(QStringLiteral("categories")).toArray(), catalogue);
    QVERIFY(catalogue.size() > 1);
    QStringList table;
    for (const Row& r : rows)
        table << QString::fromLatin1(r.category);
    catalogue.sort();
    table.sort();
    QCOMPARE(table, catalogue);
}

void TestCategoryLines::categoryIntoItsLine_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(rows)); ++i)
        QTest::newRow(rows[i].category) << i;
}

void TestCategoryLines::categoryIntoItsLine()
{
    QFETCH(int, row);
    const Row& r = rows[row];
    const QString category = QString::fromLatin1(r.category);
    const QString line = QString::fromLatin1(r.line);
    const QVector<KLT::BookingPathFragments> fragments = Sks0001_::getDatapathFragmentListForTaxCategory(category);
    if (line.isEmpty()) {
        QVERIFY2(fragments.isEmpty(), qPrintable(fragments.value(0).dialog + QLatin1Char('\\') + fragments.value(0).datapath));
        return;
    }
    QCOMPARE(fragments.size(), 1);  // one line for each category
    QCOMPARE(fragments.first().dialog + QLatin1Char('\\') + fragments.first().datapath, line);

    Steuer steuer;
    steuer.setSteuerjahr(2025);  // the bookings' year
    enter(steuer, OneChild);
    Sks0001_ table(&steuer);
    KLT::BoxItem b(KLT::BoxItem::TypeBooking, QStringLiteral("b1"));
    b.setDate(QDate(2025, 5, 20));
    b.setAmount(EuroType::fromCents(r.cents));
    b.setPerson(QStringLiteral("Zahlungsempfänger"));
    b.setPurpose({QString::fromLatin1(r.purpose)});
    b.setCategory(category);
    int first = 0, second = 0, third = 0;
    QCOMPARE(table.setBookingsFromCSV(KLT::BookingAccount(QStringLiteral("DE89370400440532013000")), {b}, first,
                                      second, third),
             KLT::ImportBoxItemNoError);
    // The form's page offers it and takes it, without asking for a labour
    // share (a child's costs: the page of the one child).
    const QString page = line.startsWith(ChildKind) ? ChildKind + QStringLiteral("{1}") : dialogOf(line);
    QCOMPARE(table.fittingBookings(page).size(), 1);
    QVERIFY(table.labourShareMissing(page).isEmpty());
    QCOMPARE(table.assignFittingBookings(page), 1);
    const DatenBase* form = steuer.findDB(page);
    QVERIFY(form);
    const Variable* v = form->getVar(line.section(QLatin1Char('\\'), -1));
    QVERIFY(v);
    QCOMPARE(v->value().toEuro().cents(), r.onLine);
}

// A household's mini-job of a year in the Haushaltsscheck procedure: twelve
// wages of 300.00 and two levies of the Minijob-Zentrale of 268.20 fill the
// mini-job line with 4,136.40 (§ 35a Abs. 1 EStG; 20 % of it, 827.28, is
// capped at 510.00 by the computation), the household services' line stays
// empty.
void TestCategoryLines::miniJobYear()
{
    Steuer steuer;
    steuer.setSteuerjahr(2025);  // the bookings' year
    Sks0001_ table(&steuer);
    QList<KLT::BoxItem> year;
    for (int m = 1; m <= 12; ++m) {
        KLT::BoxItem b(KLT::BoxItem::TypeBooking, QStringLiteral("w%1").arg(m));
        b.setDate(QDate(2025, m, 28));
        b.setAmount(EuroType::fromCents(-30000));
        b.setPerson(QStringLiteral("Maria Kowalski"));
        b.setPurpose({QStringLiteral("Lohn Haushaltshilfe %1/2025 Minijob").arg(m)});
        b.setCategory(QStringLiteral("2071536"));
        year << b;
    }
    for (int h = 1; h <= 2; ++h) {
        KLT::BoxItem b(KLT::BoxItem::TypeBooking, QStringLiteral("a%1").arg(h));
        b.setDate(QDate(2025, h == 1 ? 1 : 7, 15));
        b.setAmount(EuroType::fromCents(-26820));
        b.setPerson(QStringLiteral("Minijob-Zentrale"));
        b.setPurpose({QStringLiteral("Haushaltsscheck-Verfahren Abgaben %1. Halbjahr").arg(h)});
        b.setCategory(QStringLiteral("2071536"));
        year << b;
    }
    int first = 0, second = 0, third = 0;
    QCOMPARE(table.setBookingsFromCSV(KLT::BookingAccount(QStringLiteral("DE12500500001234567890")), year, first,
                                      second, third),
             KLT::ImportBoxItemNoError);
    QVERIFY(table.labourShareMissing(QStringLiteral("Hh_[M]\\Hh0001_")).isEmpty());
    QCOMPARE(table.assignFittingBookings(QStringLiteral("Hh_[M]\\Hh0001_")), 14);
    const DatenBase* form = steuer.findDB(QStringLiteral("Hh_[M]\\Hh0001_"));
    QVERIFY(form);
    QCOMPARE(form->getVar(QStringLiteral("MiniJobs"))->value().toEuro().cents(), qint64(413640));
    const Variable* services = form->getVar(QStringLiteral("HaushaltsnaheDienste"));
    QVERIFY(!services || services->value().toEuro().cents() == 0);
}

void TestCategoryLines::personsLines_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("household");
    const char* names[] = {"ein Kind", "zwei Kinder", "Ehegatte"};
    for (int h : {OneChild, TwoChildren, Spouse})
        for (int i = 0; i < int(std::size(rows)); ++i)
            if (*rows[i].line)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QString::fromLatin1(names[h]),
                                                                       QString::fromLatin1(rows[i].category))))
                    << i << h;
}

// Every category with a line, in a case with one child, with two and with
// a spouse: a child's costs reach that child's page, never a new record; a
// person's (work expenses, capital income) the page of the person the
// booking names. Where the booking names no one and more than one may have
// it, it is offered on each of their pages and taken on none until the
// user chose. What lands on a line is what the law counts (the table above).
void TestCategoryLines::personsLines()
{
    QFETCH(int, row);
    QFETCH(int, household);
    const Row& r = rows[row];
    const QString line = QString::fromLatin1(r.line);
    const bool childs = line.startsWith(ChildKind);
    const bool persons = line.startsWith(QLatin1String("Wk_[M]")) || line.startsWith(QLatin1String("Kap_[M]"));
    Steuer steuer;
    steuer.setSteuerjahr(2025);
    enter(steuer, Household(household));
    Sks0001_ table(&steuer);
    const QString field = line.section(QLatin1Char('\\'), -1);
    // Whose page a booking naming someone goes to, and the pages where one
    // naming no one may go.
    QString namedPage = dialogOf(line), naming;
    QStringList mayBe{dialogOf(line)};
    if (childs) {
        namedPage = ChildKind + QStringLiteral("{1}");
        mayBe = QStringList{namedPage};
        if (household == TwoChildren) {
            // the second child by the birth date, the umlaut spelled out as banks do
            namedPage = ChildKind + QStringLiteral("{2}");
            naming = r.cents % 2 ? QStringLiteral(" JOERG") : QStringLiteral(" GEB. 01.09.2010");
            mayBe = QStringList{ChildKind + QStringLiteral("{1}"), namedPage};
        }
    } else if (persons && household == Spouse) {
        namedPage = QString(dialogOf(line)).replace(QStringLiteral("_[M]"), QStringLiteral("_[F]"));
        naming = QStringLiteral(" ANNA");
        mayBe << namedPage;
    }
    int first = 0, second = 0, third = 0;
    QCOMPARE(table.setBookingsFromCSV(KLT::BookingAccount(QStringLiteral("DE89370400440532013000")),
                                      {bookingOf(QStringLiteral("named"), r, QString::fromLatin1(r.purpose) + naming),
                                       bookingOf(QStringLiteral("open"), r, QString::fromLatin1(r.purpose))},
                                      first, second, third),
             KLT::ImportBoxItemNoError);
    // The list node of the children offers nothing and makes no child.
    QVERIFY(table.fittingBookings(ChildKind).isEmpty());
    QCOMPARE(table.assignFittingBookings(ChildKind), 0);

    const bool ask = mayBe.size() > 1;
    for (const QString& page : mayBe) {
        const QList<KLT::BoxItem> offered = table.fittingBookings(page);
        QStringList ids;
        for (const KLT::BoxItem& b : offered)
            ids << b.getID();
        ids.sort();
        QStringList want;
        if (page == namedPage)
            want << QStringLiteral("named");
        if (ask || page == namedPage)
            want << QStringLiteral("open");
        want.sort();
        QCOMPARE(ids, want);
        QCOMPARE(table.ownerMissing(page).size(), ask ? 1 : 0);
    }
    // Taken on the named one's page: the named booking, the other waits for the choice.
    QCOMPARE(table.assignFittingBookings(namedPage), ask ? 1 : 2);
    QCOMPARE(valueAt(steuer, namedPage + QLatin1Char('\\') + field), ask ? r.onLine : 2 * r.onLine);
    if (ask) {
        const QString other = mayBe.first();
        QVERIFY(!table.setOwner(QStringLiteral("open"), QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{7}")));
        QVERIFY(table.setOwner(QStringLiteral("open"), other));
        QVERIFY(table.ownerMissing(other).isEmpty());
        QVERIFY(table.fittingBookings(namedPage).isEmpty());
        QCOMPARE(table.assignFittingBookings(other), 1);
        QCOMPARE(valueAt(steuer, other + QLatin1Char('\\') + field), r.onLine);
        QCOMPARE(valueAt(steuer, namedPage + QLatin1Char('\\') + field), r.onLine);
    }
    // No child record was made beside those entered.
    const DatenBase* children = steuer.findDB(QStringLiteral("Ki_[M]\\Ki0000_"));
    QVERIFY(children);
    QCOMPARE(children->GetChildlist().size(), household == TwoChildren ? 2 : 1);
}

void TestCategoryLines::sharesOnTheLines_data()
{
    // bookings: category, purpose, cents, person each ("|" between fields, ";" between bookings)
    QTest::addColumn<QString>("bookings");
    QTest::addColumn<QString>("line");
    QTest::addColumn<qint64>("onLine");  // worked by hand
    QTest::addColumn<int>("offered");
    QTest::newRow("labour abbreviated") << "2070768|Feuerstaettenschau Rg 118 Arbeitsl. 58,31|-7910|Kurz"
                                        << "Hh_[M]\\Hh0001_\\Handwerkerleistungen" << qint64(5831) << 1;
    QTest::newRow("labour in whole euros") << "2070256|Rechnung 331 Arbeitsleistung: 356,- inkl. MwSt Material 120,-|-47600|Maler"
                                           << "Hh_[M]\\Hh0001_\\Handwerkerleistungen" << qint64(35600) << 1;
    QTest::newRow("labour alone") << "2071280|Rechnung 02/2025 Unterhaltsreinigung reine Arbeitsleistung|-8925|Blitzblank"
                                  << "Hh_[M]\\Hh0001_\\HaushaltsnaheDienste" << qint64(8925) << 1;
    QTest::newRow("car, liability abbreviated") << "2021536|Kfz MU-HW 55 KH 187,40 TK 96,10 Schutzbrief 9,90|-29340|Allianz"
                                                << "Vs_[M]\\Vs0001_\\Haftpflichtversicherung" << qint64(18740) << 1;
    QTest::newRow("car, liability and full cover") << "2021536|Kfz-Vers. K-MK 88 Haftpflicht 245,10 Vollkasko 388,20|-63330|DEVK"
                                                   << "Vs_[M]\\Vs0001_\\Haftpflichtversicherung" << qint64(24510) << 1;
    QTest::newRow("car, no share named") << "2021536|Kfz-Versicherung Vollkasko 2025|-61200|HUK"
                                         << "Vs_[M]\\Vs0001_\\Haftpflichtversicherung" << qint64(0) << 0;
    QTest::newRow("prepayment with church tax") << "2120256|ESt-VZ III/2025 300,00 SolZ 16,50 KiSt 27,00|-34350|Finanzamt"
                                                << "So_[M]\\So0001_\\KirchensteuerGezahlt" << qint64(2700) << 1;
    QTest::newRow("back payment, church tax spelled out")
        << "2120256|Einkommensteuer 2024 Nachzahlung 512,00 Solidaritaetszuschlag 28,16 Kirchensteuer ev 46,08|-58624|Finanzkasse"
        << "So_[M]\\So0001_\\KirchensteuerGezahlt" << qint64(4608) << 1;
    QTest::newRow("tax payment without church tax") << "2120256|ESt-VZ I/2025 StNr 123/456/78901|-30000|Finanzamt"
                                                    << "So_[M]\\So0001_\\KirchensteuerGezahlt" << qint64(0) << 0;
    // 480,00 paid, 190,00 refunded: 290,00 borne
    QTest::newRow("refund of illness costs")
        << "2090256|Rechnung 0211 Zahnersatz|-48000|Dr. Lehmann;2090256|Erstattung Zahnarztrechnung 0211|19000|Barmenia"
        << "Ab_[M]\\Ab0001_\\Aufwendungen" << qint64(29000) << 2;
    // debited twice and returned once: the labour of one invoice
    QTest::newRow("returned double debit")
        << "2071280|Rechnung 05/2025 Unterhaltsreinigung reine Arbeitsleistung|-8925|Blitzblank;"
           "2071280|Rechnung 05/2025 Unterhaltsreinigung reine Arbeitsleistung|-8925|Blitzblank;"
           "2071280|RUECKLASTSCHRIFT Rechnung 05/2025 Unterhaltsreinigung|8925|Blitzblank"
        << "Hh_[M]\\Hh0001_\\HaushaltsnaheDienste" << qint64(8925) << 3;
    // a returned debit takes off the labour its debit added, not the whole sum
    QTest::newRow("returned debit of an invoice with material")
        << "2070256|Rechnung 440 Reparatur Klingel Arbeitslohn 85,00 Material 22,40|-10740|Elektro Brandt;"
           "2070256|Ruecklastschrift Rechnung 440|10740|Elektro Brandt"
        << "Hh_[M]\\Hh0001_\\Handwerkerleistungen" << qint64(0) << 2;
}

// The share of a booking that counts on its line, as its purpose names it
// (labour in many wordings, a car's liability share, the church tax of a
// tax payment), and refunds and returned debits taking off the line what
// the booking they reverse put there; a booking naming no share that
// counts is not offered.
void TestCategoryLines::sharesOnTheLines()
{
    QFETCH(QString, bookings);
    QFETCH(QString, line);
    Steuer steuer;
    steuer.setSteuerjahr(2025);
    Sks0001_ table(&steuer);
    QList<KLT::BoxItem> items;
    int n = 0;
    for (const QString& text : bookings.split(QLatin1Char(';'))) {
        const QStringList f = text.split(QLatin1Char('|'));
        QCOMPARE(f.size(), 4);
        KLT::BoxItem b(KLT::BoxItem::TypeBooking, QStringLiteral("b%1").arg(++n));
        b.setDate(QDate(2025, 5, 1 + n));
        b.setAmount(EuroType::fromCents(f[2].toLongLong()));
        b.setPerson(f[3]);
        b.setPurpose({f[1]});
        b.setCategory(f[0]);
        b.setAccountID(QStringLiteral("DE89370400440532013000"));
        items << b;
    }
    int first = 0, second = 0, third = 0;
    QCOMPARE(table.setBookingsFromCSV(KLT::BookingAccount(QStringLiteral("DE89370400440532013000")), items, first,
                                      second, third),
             KLT::ImportBoxItemNoError);
    QCOMPARE(second, items.size());
    const QString page = dialogOf(line);
    QTEST(int(table.fittingBookings(page).size()), "offered");
    QVERIFY(table.labourShareMissing(page).isEmpty());
    QTEST(table.assignFittingBookings(page), "offered");
    QTEST(valueAt(steuer, line), "onLine");
}

QUON_TEST(TestCategoryLines)
#include "tst_categorylines.moc"
