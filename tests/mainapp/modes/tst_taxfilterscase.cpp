// The program's filter accessors (kxTaxFilters) read and write the words of
// the slot's case: a new case starts without filter, an empty slot keeps
// nothing, and each slot's case has its own words.
#include <mainapp/modes/modedecisions.h>
#include <platform/core/projektindex.h>
#include <tests/support/testmain.h>

class TaxFiltersOnCaseTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { kx_deleteAllSteuerPtr(); }
    void cleanup() { kx_deleteAllSteuerPtr(); }

    void accessorsWorkOnTheCase()
    {
        Steuer* steuer = kx_neuesProjekt(0);
        kxTaxFilters::setMainFilter(0, 0x2001);
        kxTaxFilters::setSubFilter(0, 0xFFFFFFFDu);
        QCOMPARE(steuer->getThemenfilter(), 0x2001u);
        QCOMPARE(steuer->getThemenfilterFlags(), 0xFFFFFFFDu);
        QCOMPARE(kxTaxFilters::mainFilter(0), 0x2001u);

        // Another slot's case keeps its own words.
        kx_neuesProjekt(3)->setThemenfilter(0x100);
        QCOMPARE(kxTaxFilters::mainFilter(3), 0x100u);
        QCOMPARE(kxTaxFilters::mainFilter(0), 0x2001u);

        kxTaxFilters::clearMainFilter(0);
        kxTaxFilters::clearSubFilter(0);
        QCOMPARE(steuer->getThemenfilter(), kxTaxFilters::None);
        QCOMPARE(steuer->getThemenfilterFlags(), kxTaxFilters::None);

        // A new case in the slot starts without filter: no topic hidden.
        kxTaxFilters::setMainFilter(0, 0x8);
        kx_neuesProjekt(0);
        QCOMPARE(kxTaxFilters::mainFilter(0), kxTaxFilters::None);

        kxTaxFilters::reset();
        QCOMPARE(kxTaxFilters::mainFilter(3), kxTaxFilters::None);
    }

    void emptySlotKeepsNothing()
    {
        QVERIFY(!GetSteuerPtr(5));
        kxTaxFilters::setMainFilter(5, 0x2000);
        QCOMPARE(kxTaxFilters::mainFilter(5), 0u);
        QCOMPARE(kxTaxFilters::subFilter(5), 0u);
        kx_neuesProjekt(5);
        QCOMPARE(kxTaxFilters::mainFilter(5), kxTaxFilters::None); // nothing was kept for it
    }
};

QUON_TEST(TaxFiltersOnCaseTest)
#include "tst_taxfilterscase.moc"
