// The record form of the older submission list and the print option bits.
#include <mainapp/caseopen/sendeberichtvorjahr.h>
#include <platform/core/optionsglobal.h>
#include <platform/elstergui/druckdialog.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

namespace SV = SendeberichtVorjahr;

namespace {
// A record of 14 fields with the reports in field 4 and the kind in field 13.
QString record(const QStringList& reports, int kind, const QString& name = QStringLiteral("Erika"))
{
    QStringList fields;
    for (int i = 0; i < 14; ++i)
        fields << QStringLiteral("x");
    QStringList encoded;
    for (const QString& r : reports)
        encoded << SV::toEncodedVorjahr(r);
    // Each report is encoded by itself and the separator is put between the encoded texts in plain
    // form. An empty list leaves field 4 empty.
    fields[4] = encoded.join(QStringLiteral("-|||-"));
    fields[11] = SV::toEncodedVorjahr(name);
    fields[13] = QString::number(kind);
    // Commas divide the fields, so the positions 4, 11 and 13 hold only as long as no encoded text
    // contains a comma itself.
    return fields.join(QLatin1Char(','));
}
} // namespace

// The selection, version and text cases work on strings alone. The option cases write to the
// global options and therefore set up a QuonFixture first.
class TestPrintAndReports : public QObject
{
    Q_OBJECT
private slots:
    void chooseRecord_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("selector");
        QTest::addColumn<int>("chosen");
        // The kinds are 1, 1, 2 at the indexes 0, 1, 2, so "last of kind 1" (index 1) differs from
        // both the first record and the last one.
        const QStringList three{record({}, 1), record({}, 1), record({}, 2)};
        QTest::newRow("-1: the last of kind 1") << three << -1 << 1;
        QTest::newRow("-2: the last of kind 2") << three << -2 << 2;
        QTest::newRow("-2 without kind 2: the last") << QStringList{record({}, 1), record({}, 1)} << -2 << 1;
        QTest::newRow("other negative: the last") << three << -5 << 2;
        QTest::newRow("0 directly") << three << 0 << 0;
        // A selector of zero or more is returned unchanged, even 7 with three records, so the
        // caller has to check the range.
        QTest::newRow("beyond the end stays beyond") << three << 7 << 7;
        // "a,b,2" ends in a 2 but has only three fields. It is passed over, and the full record at
        // index 0 is chosen.
        QTest::newRow("short records do not count") << QStringList{record({}, 2), QStringLiteral("a,b,2")} << -2 << 0;
    }
    void chooseRecord()
    {
        QFETCH(QStringList, records);
        QFETCH(int, selector);
        QFETCH(int, chosen);
        QCOMPARE(SV::chooseRecord(records, selector), chosen);
    }

    void oldFormat_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("old");
        // For 2009 the build decides, and 8370 is the last one that counts as old.
        QTest::newRow("2009 build 8370") << "2009 x 8370" << true;
        QTest::newRow("2009 build 8371") << "2009 x 8371" << false;
        // The dot is dropped, not read as a decimal point: 20085 is greater than 2009, so even
        // build 1 is not old.
        QTest::newRow("2008.5 is 20085") << "2008.5 x 1" << false;
        // An earlier year is old whatever its build, here 9999, which is above the 2009 limit.
        QTest::newRow("2007") << "2007 x 9999" << true;
        QTest::newRow("two parts") << "2007 x" << false;
        QTest::newRow("four parts") << "2007 x 1 2" << false;
    }
    void oldFormat()
    {
        QFETCH(QString, version);
        QFETCH(bool, old);
        QCOMPARE(SV::isOldFormat(version), old);
    }

    void textFromList()
    {
        const QString tenCommas = QStringLiteral("a,b,c,d,e,f,g,h,i,j,k");
        // Only the entry with ten commas and the one with "#" are kept, joined without a
        // separator. The braced entry, the empty one and "a,b" with its single comma are left out.
        const QStringList entries{QStringLiteral("{\"Abgabe\":1}"), QString(), tenCommas, QStringLiteral("a#b"),
                                  QStringLiteral("a,b")};
        QCOMPARE(SV::textFromList(entries), tenCommas + QStringLiteral("a#b"));
    }

    // Two reports give pages 0 and 1 titled by their kind of return; the
    // old format puts the stored name in place of the sent one.
    void pagesOfARecord()
    {
        // The sent name is "Erica" while record() stores "Erika" by default, so finding "Erika" in
        // the page proves the replacement. The title takes the text after the "Art der ..." label,
        // which differs between the two reports.
        const QString r1 = QStringLiteral("{\\rtf1 \\b Art der Erklärung\\b0 \\line ESt 2009\\line \\b Name\\b0 \\line Erica\\line }");
        const QString r2 = QStringLiteral("{\\rtf1 \\b Art der Anmeldung\\b0 \\line USt-VA\\line }");
        const QList<SV::Page> pages = SV::pages(record({r1, r2}, 1), true);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[0].number, 0);
        QCOMPARE(pages[1].number, 1);
        QCOMPARE(pages[0].title, QStringLiteral("Sendebericht ESt 2009"));
        QCOMPARE(pages[1].title, QStringLiteral("Sendebericht USt-VA"));
        QVERIFY(pages[0].report.contains(QStringLiteral("\\line Erika\\line")));
        // A damaged record (fewer than five fields) gives no pages.
        QVERIFY(SV::pages(QStringLiteral("a,b,c"), false).isEmpty());
    }

    // Bits 13 and 16 both set restore "Abgabeart" 4; neither gives 1.
    void optionBitsRestored_data()
    {
        QTest::addColumn<quint32>("bits");
        QTest::addColumn<unsigned>("abgabeart");
        QTest::newRow("13 and 16") << (kxPrintBits::Abgabeart2 | kxPrintBits::Abgabeart4) << 4u;
        QTest::newRow("13") << kxPrintBits::Abgabeart2 << 2u;
        QTest::newRow("none") << 0u << 1u;
    }
    void optionBitsRestored()
    {
        QFETCH(quint32, bits);
        QFETCH(unsigned, abgabeart);
        QuonFixture fixture;
        // The Gatte bit is added in every row while the bit for the other person is missing, so
        // one selection must become 1 and the other must be written as 0.
        EPA_::restoreOptions(bits | kxPrintBits::Gatte);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), QStringLiteral("Printer")).toUInt(), abgabeart);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("AuswahlStpfl"), QStringLiteral("Printer")).toInt(), 0);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("AuswahlGatte"), QStringLiteral("Printer")).toInt(), 1);
        EPA_ epa(nullptr);
        // The way back is not always the same bits: 13 and 16 together return as 16 alone, and
        // "Abgabeart" 1 sets neither. The mask keeps Gatte and other bits out of the comparison.
        QCOMPARE(epa.getOption(0xFFFFFFFF, true) & (kxPrintBits::Abgabeart2 | kxPrintBits::Abgabeart4),
                 abgabeart == 4 ? kxPrintBits::Abgabeart4 : abgabeart == 2 ? kxPrintBits::Abgabeart2 : 0u);
    }

    // The guard puts the options back however the scope ends.
    void optionGuardRestores()
    {
        QuonFixture fixture;
        kxOptionsGlobal::updateOptionData(DatenTyp(4u), QStringLiteral("Abgabeart"), QStringLiteral("Printer"));
        {
            // The guard is created while the value is still 4. The inner block then sets 2, so the
            // final 4 can only come from the guard's end of scope.
            kxOptionRestoreGuard guard(QStringLiteral("Printer"), {QStringLiteral("Abgabeart")});
            kxOptionsGlobal::updateOptionData(DatenTyp(2u), QStringLiteral("Abgabeart"), QStringLiteral("Printer"));
        }
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), QStringLiteral("Printer")).toUInt(), 4u);
    }
};

QUON_TEST(TestPrintAndReports)
#include "tst_printandreports.moc"
