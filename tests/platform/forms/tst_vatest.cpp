// The VAT data's checker: the one-stop-shop check compares only the
// declaration's lines, the other checks on the VAT data all of it.
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/forms/comparetest.h>
#include <tests/support/testmain.h>

class TestVaTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { kx_deleteAllSteuerPtr(); }

    void mossLinesOnly_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QStringList>("lines");
        const QString oss = QStringLiteral("Va_\\Va0050_{1}\\oss_Land = U:AT");
        const QString va = QStringLiteral("Va_\\Va0010_{1}\\va10_Kz81 = I:1000");
        QTest::newRow("one-stop shop") << "MOSS_Test" << QStringList{oss};
        QTest::newRow("recapitulative statement") << "ZM_Test" << QStringList{va, oss};
        QTest::newRow("no flag") << "" << QStringList{va, oss};
    }
    void mossLinesOnly()
    {
        QFETCH(QString, flag);
        QFETCH(QStringList, lines);
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        steuer->GetDB(QStringLiteral("Va_[M]\\Va0010_{1}"), true)
            ->getVar(QStringLiteral("va10_Kz81"), QString(), true)
            ->setValue(DatenTyp(1000));
        steuer->GetDB(QStringLiteral("Va_[M]\\Va0050_{1}"), true)
            ->getVar(QStringLiteral("oss_Land"), QString(), true)
            ->setValue(DatenTyp(QStringLiteral("AT")));
        VaTest checker(kx_checkerData(steuer, "Va"));
        QHash<QString, QVariant> params;
        if (!flag.isEmpty())
            params.insert(flag, true);
        QCOMPARE(checker.lines(params), lines);
    }
};

QUON_TEST(TestVaTest)
#include "tst_vatest.moc"
