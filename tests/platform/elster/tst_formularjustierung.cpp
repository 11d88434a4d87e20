// The form alignment: the dialog keeps its offsets in the options (bounded
// to 10 mm), and the printed forms' page moves by them.
#include <platform/core/optionsglobal.h>
#include <platform/elstergui/druckdialog.h>
#include <tests/support/testmain.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSpinBox>

// Two tests work on the same pair of options, JustierungX and JustierungY under Printer. One
// starts at the stored values, goes through the dialog's two boxes and, by accept(), back into the
// options; the other stores offsets and lets apply() shift the page of a PDF writer. Options and
// boxes count in tenths of a millimetre while offsetMm() answers in millimetres, so a stored -12
// is -1.2 mm. The options are global, so each test sets up its guard before the first write.
class TestFormularJustierung : public QObject
{
    Q_OBJECT
private slots:
    void dialogKeepsBoundedOffsets()
    {
        const kxOptionsScopeGuard keep({{QStringLiteral("JustierungX"), QStringLiteral("Printer")},
                                        {QStringLiteral("JustierungY"), QStringLiteral("Printer")}});
        kxOptionsGlobal::updateOptionData(DatenTyp(250), QStringLiteral("JustierungX"), QStringLiteral("Printer"));
        kxOptionsGlobal::updateOptionData(DatenTyp(-12), QStringLiteral("JustierungY"), QStringLiteral("Printer"));
        // A stored value beyond the bound counts as the bound.
        QCOMPARE(kxFormularJustierung::offsetMm(), QPointF(10.0, -1.2));
        kxFormularJustierung dialog(nullptr);
        // The stored 250 is out of bounds, so the box shows 100, which is 10.0 mm; -12 is within
        // them and stays as it is.
        QCOMPARE(dialog.horizontal()->value(), 100);
        QCOMPARE(dialog.vertical()->value(), -12);
        dialog.horizontal()->setValue(35);
        dialog.vertical()->setValue(-500);  // the box stops at its bound
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Only accept() has run since the boxes changed, so the 35 found here was written by it.
        // offsetMm() then makes 3.5 mm of it, and the -500 held at -100 becomes -10.0 mm.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("JustierungX"), QStringLiteral("Printer")).toInt(), 35);
        QCOMPARE(kxFormularJustierung::offsetMm(), QPointF(3.5, -10.0));
    }

    // The margins give way on the other side, never below none.
    void printedPageMoves_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        // A positive x moves the page right, a positive y moves it down. From 12 mm all round, 50
        // and -30 give left 12 + 5, top 12 - 3, right 12 - 5 and bottom 12 + 3. Opposite margins
        // still add up to 24 mm, so the printed area keeps its size.
        QTest::addColumn<QList<double>>("m");  // left, top, right, bottom in mm
        QTest::newRow("none") << 0 << 0 << QList<double>{12, 12, 12, 12};
        QTest::newRow("right and up") << 50 << -30 << QList<double>{17, 9, 7, 15};
        QTest::newRow("left beyond the margin") << -100 << 100 << QList<double>{2, 22, 22, 2};
    }
    void printedPageMoves()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QList<double>, m);
        const kxOptionsScopeGuard keep({{QStringLiteral("JustierungX"), QStringLiteral("Printer")},
                                        {QStringLiteral("JustierungY"), QStringLiteral("Printer")}});
        kxOptionsGlobal::updateOptionData(DatenTyp(x), QStringLiteral("JustierungX"), QStringLiteral("Printer"));
        kxOptionsGlobal::updateOptionData(DatenTyp(y), QStringLiteral("JustierungY"), QStringLiteral("Printer"));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        // Set before apply(), which shifts the margins it finds on the writer.
        writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        kxFormularJustierung::apply(&writer);
        const QMarginsF now = writer.pageLayout().margins(QPageLayout::Millimeter);
        // The margins are doubles that may have been converted between units, hence the tolerance
        // of 0.01 mm; the message lists all four as found.
        QVERIFY2(qAbs(now.left() - m.at(0)) < 0.01 && qAbs(now.top() - m.at(1)) < 0.01 && qAbs(now.right() - m.at(2)) < 0.01
                     && qAbs(now.bottom() - m.at(3)) < 0.01,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(now.left()).arg(now.top()).arg(now.right()).arg(now.bottom())));
    }
};

QUON_TEST(TestFormularJustierung)
#include "tst_formularjustierung.moc"
