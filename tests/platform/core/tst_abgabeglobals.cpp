// The filing deadline by §149 AO and the reasons of a mandatory assessment
// by §46(2) EStG, read from the case's records.
#include "abgabefall.h"

#include <platform/core/abgabeglobals.h>
#include <platform/core/datehelper.h>
#include <tests/support/testmain.h>

using KLT::AbgabeGlobals;

namespace {

// The prefixes end in a backslash so that a field name can be appended to form the path setze()
// splits. [M] marks the taxpayer's records and [F] the spouse's.
const QString kLohn = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\");
// The index [1] addresses a second wage record of the same person, which is how the tests give
// somebody two employers.
const QString kLohn2 = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_[1]\\");
const QString kLohnFrau = QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_\\");
const QString kLst = QStringLiteral("Lst_[M]\\Lst0001_\\");
const QString kLstFrau = QStringLiteral("Lst_[F]\\Lst0001_\\");
const QString kRente = QStringLiteral("R_[M]\\R0001_\\");

DatenTyp euro(double v)
{
    return DatenTyp(EuroType(v));
}

} // namespace

// The deadline rows call abgabefrist() with plain values and need no case. The other tests fill
// the active case and let AbgabeGlobals read it through the project index. Where the result
// depends on the current day, the test sets it through DateHelper first.
class TestAbgabeGlobals : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        // The day set by a test is global state like the case itself; left in place, it would
        // decide whether deadlines have passed in later tests.
        DateHelper::setToday(QDate());
    }

    // The state number selects the regional holidays: 2 is Bavaria, 3 Berlin, and 0 leaves only
    // the nationwide ones. A deadline on a Saturday, Sunday or holiday moves on to the next
    // working day, over several free days if need be.
    void deadline_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<bool>("beraten");
        QTest::addColumn<int>("land");
        QTest::addColumn<QDate>("frist");
        QTest::newRow("2018: end of July") << 2018 << false << 0 << QDate(2019, 7, 31);
        QTest::newRow("2019: end of July 2020") << 2019 << false << 0 << QDate(2020, 7, 31);
        // Advised 2018: 29.2.2020 is a Saturday.
        QTest::newRow("2018 advised: end of February, Saturday") << 2018 << true << 0 << QDate(2020, 3, 2);
        QTest::newRow("2019 advised: extended to August 2021") << 2019 << true << 0 << QDate(2021, 8, 31);
        // Extended to 31.10.2021, a Sunday; 1.11. is All Saints in Bavaria.
        QTest::newRow("2020 in Berlin") << 2020 << false << 3 << QDate(2021, 11, 1);
        QTest::newRow("2020 in Bavaria") << 2020 << false << 2 << QDate(2021, 11, 2);
        // 31.5.2018 was Corpus Christi, a holiday in some states only. With state 0 it counts as a
        // working day, so the date stays.
        QTest::newRow("2017: end of May") << 2017 << false << 0 << QDate(2018, 5, 31);
        QTest::newRow("2017 advised: end of the next year") << 2017 << true << 0 << QDate(2018, 12, 31);
        // 31.5.2009 a Sunday, 1.6.2009 Whit Monday.
        QTest::newRow("2008: Sunday then Whit Monday") << 2008 << false << 0 << QDate(2009, 6, 2);
        // 31.7.2027 is a Saturday.
        QTest::newRow("2026: the plain rule again") << 2026 << false << 0 << QDate(2027, 8, 2);
    }
    void deadline()
    {
        QFETCH(int, jahr);
        QFETCH(bool, beraten);
        QFETCH(int, land);
        QFETCH(QDate, frist);
        QCOMPARE(AbgabeGlobals::abgabefrist(jahr, beraten, land), frist);
    }

    void withoutCaseNothingIsAnswered()
    {
        kx_deleteAllSteuerPtr();
        // The output values start as the opposite of what is expected, so the checks below show
        // that a failed call resets them instead of leaving them untouched.
        bool pflicht = true, beraten = true, abgelaufen = true;
        QStringList gruende{QStringLiteral("alt")};
        QDate frist(2000, 1, 1);
        QVERIFY(!AbgabeGlobals::getAbgabefristSteuerwerte(pflicht, gruende, beraten, frist, abgelaufen));
        QVERIFY(!pflicht && !beraten && !abgelaufen && gruende.isEmpty() && !frist.isValid());
        QString title = QStringLiteral("x"), text = QStringLiteral("y");
        QVERIFY(!AbgabeGlobals::getAbgabefristText(AbgabeGlobals::Abgeben, title, text));
        QVERIFY(title.isEmpty() && text.isEmpty());
        QVERIFY(!AbgabeGlobals::showAbgabefristText(AbgabeGlobals::Abgeben));
        QVERIFY(!AbgabeGlobals::getPflichtveranlagungGruende(text));
        QVERIFY(AbgabeGlobals::pflichtveranlagungGruende(ProjektIndex::activeIndex()).isEmpty());
    }

    // Each row builds a case and names the paragraph the reason must cite
    // ("" for no duty to file).
    void reasons_data()
    {
        // The words in "fall" are applied by reasons() from left to right. "grund" need only occur
        // somewhere in the reason, so a fragment such as "Nr. 3a" is enough.
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("grund");
        QTest::newRow("wages only") << "lohn" << "";
        // Of 5,000 € begun in 2010, 60 % or 3,000 € is taxed; less 102 € that leaves 2,898 €,
        // above 410 €. In the next row 500 € gives 300 less 102 = 198 €, below it.
        QTest::newRow("pension above 410 beside wages") << "lohn,rente5000" << "§ 46 Abs. 2 Nr. 1 EStG";
        QTest::newRow("small pension beside wages") << "lohn,rente500" << "";
        QTest::newRow("two employers at once") << "lohn,lohn2" << "§ 46 Abs. 2 Nr. 2 EStG";
        // The first job ends on 30.06. and the second begins on 01.07., so the wages never
        // overlap. The row above sets no dates, and its two records count as held at once.
        QTest::newRow("two employers one after the other") << "lohn,lohn2nach" << "";
        // One wage record is enough here: class VI by itself gives the same reason as two
        // employers.
        QTest::newRow("tax class VI") << "lohn,klasse6" << "§ 46 Abs. 2 Nr. 2 EStG";
        QTest::newRow("joint, classes III and V") << "paar,lohn,lohnfrau,klasse3,klassefrau5" << "Nr. 3a";
        QTest::newRow("joint, classes IV and IV") << "paar,lohn,lohnfrau,klasse4,klassefrau4" << "";
        // The allowance is 1,200 € in both rows; only the wage differs, 30,000 € here and 11,000 €
        // in the next, which lies below the limit.
        QTest::newRow("allowance above the wage limit") << "lohn,freibetrag" << "§ 46 Abs. 2 Nr. 4 EStG";
        QTest::newRow("allowance below the wage limit") << "lohnklein,freibetrag" << "";
        QTest::newRow("business income") << "lohn,gewerbe" << "§ 25 Abs. 3 und 4 EStG";
        // Without wages the basic allowance decides: 60 % of 20,000 = 12,000 less 102 = 11,898 €,
        // above 9,000 €. In the next row 12,000 € gives 7,200 less 102 = 7,098 €, below it.
        QTest::newRow("pensioner above the basic allowance") << "rente20000" << "§ 56 EStDV";
        QTest::newRow("pensioner below the basic allowance") << "rente12000" << "";
        // The computation's rule: the exempt part is fixed in the year after
        // the start, the rises since are taxed in full. Begun 2005 (50 %),
        // 17,000 € with 3,000 € of rises: exempt 7,000, taxed 10,000 less
        // 102 = 9,898 € above 9,000 € (the share of the year's pension alone,
        // 8,398 €, would not be).
        QTest::newRow("pension with rises above the basic allowance") << "rente17000,beginn2005,anpassung3000" << "§ 56 EStDV";
        // Reaches the result of the row above by another field: half of the first full year's
        // 14,000 € is exempt, so 17,000 - 7,000 - 102 = 9,898 € is taxed.
        QTest::newRow("the pension letter's first full year") << "rente17000,beginn2005,erster14000" << "§ 56 EStDV";
        // With neither rises nor a first full year given, the half applies to the whole pension:
        // 8,500 less 102 = 8,398 €, below 9,000 €.
        QTest::newRow("the same pension without rises") << "rente17000,beginn2005" << "";
        // In the year it began the share of that year's pension: 2018, 76 %
        // of 12,000 = 9,120 less 102 = 9,018 €.
        QTest::newRow("a pension begun in the tax year") << "rente12000,beginn2018" << "§ 56 EStDV";
    }
    void reasons()
    {
        QFETCH(QString, fall);
        QFETCH(QString, grund);
        // The year is fixed because the rows are worked out against the limits of 2018, such as
        // the basic allowance of 9,000 €.
        Steuer* f = AbgabeFall::neu(2018);
        const QStringList parts = fall.split(QLatin1Char(','));
        // The branches compare whole words or prefixes, and the number is cut from the rest of the
        // word. "klassefrau" must be tested before "klasse": "klassefrau5" begins with both, and
        // the shorter prefix would put the spouse's class into the taxpayer's record.
        for (const QString& p : parts) {
            if (p == QLatin1String("paar"))
                AbgabeFall::verheiratet(f);
            else if (p == QLatin1String("lohn"))
                AbgabeFall::setze(f, kLohn + "Bruttoarbeitslohn", euro(30000));
            else if (p == QLatin1String("lohnklein"))
                AbgabeFall::setze(f, kLohn + "Bruttoarbeitslohn", euro(11000));
            else if (p == QLatin1String("lohn2"))
                AbgabeFall::setze(f, kLohn2 + "Bruttoarbeitslohn", euro(5000));
            else if (p == QLatin1String("lohn2nach")) {
                // Only ends the first job; its wage comes from the word "lohn", which the row must
                // name as well.
                AbgabeFall::setze(f, kLohn + "BeschaeftigtBis", DatenTyp(QStringLiteral("30.06.2018")));
                AbgabeFall::setze(f, kLohn2 + "Bruttoarbeitslohn", euro(5000));
                AbgabeFall::setze(f, kLohn2 + "BeschaeftigtVon", DatenTyp(QStringLiteral("01.07.2018")));
            } else if (p == QLatin1String("lohnfrau"))
                AbgabeFall::setze(f, kLohnFrau + "Bruttoarbeitslohn", euro(20000));
            else if (p.startsWith(QLatin1String("klassefrau")))
                AbgabeFall::setze(f, kLstFrau + "lst1_Steuerklasse", DatenTyp(p.right(1).toInt()));
            else if (p.startsWith(QLatin1String("klasse")))
                AbgabeFall::setze(f, kLst + "lst1_Steuerklasse", DatenTyp(p.right(1).toInt()));
            else if (p == QLatin1String("freibetrag"))
                AbgabeFall::setze(f, kLst + "lst1_Freibetrag", euro(1200));
            else if (p.startsWith(QLatin1String("rente"))) {
                // Begun in 2010 unless said: 60 % taxed.
                AbgabeFall::setze(f, kRente + "Rentenbetrag", euro(p.mid(5).toDouble()));
                // A "beginn" word overwrites this default and so must follow "rente" in the row:
                // "rente17000,beginn2005" ends with 2005, while the reverse order would end with
                // 2010.
                AbgabeFall::setze(f, kRente + "Rentenbeginn", DatenTyp(2010));
            } else if (p.startsWith(QLatin1String("beginn")))
                AbgabeFall::setze(f, kRente + "Rentenbeginn", DatenTyp(p.mid(6).toInt()));
            else if (p.startsWith(QLatin1String("anpassung")))
                AbgabeFall::setze(f, kRente + "Rentenanpassungsbetrag", euro(p.mid(9).toDouble()));
            else if (p.startsWith(QLatin1String("erster")))
                AbgabeFall::setze(f, kRente + "ErsterVollerJahresbetrag", euro(p.mid(6).toDouble())); else if (p == QLatin1String("gewerbe"))
                AbgabeFall::setze(f, QStringLiteral("Ge_[M]\\Ge0001_\\Gewinn"), euro(8000));
        }
        const QStringList gruende = AbgabeGlobals::pflichtveranlagungGruende(ProjektIndex::activeIndex());
        if (grund.isEmpty()) {
            QVERIFY2(gruende.isEmpty(), qPrintable(gruende.join(QLatin1Char('|'))));
        } else {
            // Exactly one reason is required, so a case that also triggers another paragraph
            // fails. The size check also guards first(), since QCOMPARE leaves the function when
            // it fails.
            QCOMPARE(gruende.size(), 1);
            QVERIFY2(gruende.first().contains(grund), qPrintable(gruende.first()));
        }
    }

    // The deadline day itself has not passed; the day after it has.
    void deadlinePassesTheDayAfter_data()
    {
        QTest::addColumn<QDate>("heute");
        QTest::addColumn<bool>("abgelaufen");
        QTest::newRow("deadline day") << QDate(2019, 7, 31) << false;
        QTest::newRow("day after") << QDate(2019, 8, 1) << true;
    }
    void deadlinePassesTheDayAfter()
    {
        QFETCH(QDate, heute);
        QFETCH(bool, abgelaufen);
        Steuer* f = AbgabeFall::neu(2018);
        AbgabeFall::setze(f, kLohn + "Bruttoarbeitslohn", euro(30000));
        // Class VI makes filing mandatory. With wages alone the return would be voluntary and the
        // deadline of 31.7.2019 would not be the one shown.
        AbgabeFall::setze(f, kLst + "lst1_Steuerklasse", DatenTyp(6));
        DateHelper::setToday(heute);
        // Each flag starts as the opposite of its expected value, so an output the call does not
        // write makes the test fail.
        bool pflicht = false, beraten = true, vorbei = !abgelaufen;
        QStringList gruende;
        QDate frist;
        QVERIFY(AbgabeGlobals::getAbgabefristSteuerwerte(pflicht, gruende, beraten, frist, vorbei));
        QVERIFY(pflicht);
        QVERIFY(!beraten);
        QCOMPARE(frist, QDate(2019, 7, 31));
        QCOMPARE(vorbei, abgelaufen);
        QString title, text;
        QVERIFY(AbgabeGlobals::getAbgabefristText(AbgabeGlobals::Vorbereiten, title, text));
        // Once the day has passed the title drops the date, but the text keeps naming it and cites
        // § 152 AO instead of § 149 AO.
        QCOMPARE(title, abgelaufen ? QStringLiteral("Abgabefrist abgelaufen") : QStringLiteral("Abgabefrist: 31.07.2019"));
        QVERIFY(text.contains(QStringLiteral("31.07.2019")));
        QVERIFY(text.contains(abgelaufen ? QStringLiteral("§ 152 AO") : QStringLiteral("§ 149 AO")));
    }

    void voluntaryReturnShowsItsDeadlineOnlyWhileFiling()
    {
        // Wages alone give no duty to file, so the note stays hidden while preparing and appears
        // only when filing. The date in the title is the end of the fourth year after 2018.
        Steuer* f = AbgabeFall::neu(2018);
        AbgabeFall::setze(f, kLohn + "Bruttoarbeitslohn", euro(30000));
        QVERIFY(!AbgabeGlobals::showAbgabefristText(AbgabeGlobals::Vorbereiten));
        QVERIFY(AbgabeGlobals::showAbgabefristText(AbgabeGlobals::Abgeben));
        QString title, text;
        QVERIFY(AbgabeGlobals::getAbgabefristText(AbgabeGlobals::Abgeben, title, text));
        QCOMPARE(title, QStringLiteral("Freiwillige Abgabe bis 31.12.2022"));
        // The text still holds the deadline note from the call above, so finding it empty shows
        // that the function clears it when there is no reason to list.
        QVERIFY(!AbgabeGlobals::getPflichtveranlagungGruende(text));
        QVERIFY(text.isEmpty());
    }

    void advisorGivesTheLongerDeadlineAndReasonsAreAnHtmlList()
    {
        Steuer* f = AbgabeFall::neu(2018);
        AbgabeFall::setze(f, kLohn + "Bruttoarbeitslohn", euro(30000));
        // The second wage record has no dates and counts as held at the same time, which supplies
        // the single reason, § 46 Abs. 2 Nr. 2, expected in the list below.
        AbgabeFall::setze(f, kLohn2 + "Bruttoarbeitslohn", euro(3000));
        AbgabeFall::setze(f, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_MitwirkungBerater"), DatenTyp(true));
        bool pflicht = false, beraten = false, abgelaufen = false;
        QStringList gruende;
        QDate frist;
        // This day lies after the plain deadline of 31.7.2019 and before the advised one of
        // 2.3.2020, so the result "not passed" can only come from the longer deadline.
        DateHelper::setToday(QDate(2019, 9, 1));
        QVERIFY(AbgabeGlobals::getAbgabefristSteuerwerte(pflicht, gruende, beraten, frist, abgelaufen));
        QVERIFY(beraten);
        QCOMPARE(frist, QDate(2020, 3, 2));
        QVERIFY(!abgelaufen);
        QVERIFY(AbgabeGlobals::showAbgabefristText(AbgabeGlobals::Vorbereiten));
        QString text;
        QVERIFY(AbgabeGlobals::getPflichtveranlagungGruende(text));
        QVERIFY(text.startsWith(QStringLiteral("<p>")));
        QCOMPARE(text.count(QStringLiteral("<li>")), 1);
        QVERIFY(text.contains(QStringLiteral("Nr. 2 EStG")));
    }
};

QUON_TEST(TestAbgabeGlobals)
#include "tst_abgabeglobals.moc"
