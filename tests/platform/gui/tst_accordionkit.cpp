// The accordion kit: parts open and close by state, header clicks and the
// arrow; the coloured indicator reports presses without toggling; segments,
// toggle, label elision and the info box.
#include <platform/widgets/accordion.h>
#include <platform/widgets/accordionheader.h>
#include <platform/widgets/accordionpart.h>
#include <platform/widgets/groupbox.h>
#include <platform/widgets/infobox.h>
#include <platform/widgets/label.h>
#include <platform/widgets/radiotoggle.h>
#include <platform/widgets/segmentedcontrol.h>
#include <tests/support/testmain.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// An accordion with n parts, each with a simple header and a content label.
struct Fixture {
    explicit Fixture(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto* part = new KLT::AccordionPart;
            auto* header = new KLT::AccordionSimpleHeader(part);
            header->setLeftText(QStringLiteral("Teil %1").arg(i));
            header->setColoredIndicatorVisible(true);
            part->setHeader(header);
            part->setContent(new QLabel(QStringLiteral("Inhalt %1").arg(i)));
            accordion.addAccordionPart(part);
            parts << part;
            headers << header;
        }
        accordion.resize(300, 400);
        accordion.show();
        ok = QTest::qWaitForWindowExposed(&accordion);
    }
    KLT::Accordion accordion;
    QList<KLT::AccordionPart*> parts;
    QList<KLT::AccordionSimpleHeader*> headers;
    bool ok = false;
};
} // namespace

class AccordionKitTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { KLT::AccordionPart::setAnimationDuration(0); }

    void stateChangesShowContentAndSignalOnce()
    {
        Fixture f(1);
        KLT::AccordionPart* part = f.parts[0];
        QSignalSpy changed(part, &KLT::AccordionPart::stateChanged);
        QCOMPARE(part->state(), KLT::AccordionClosed);
        QVERIFY(part->content()->isHidden());
        part->setStateAnimated(KLT::AccordionOpen);
        QCOMPARE(part->state(), KLT::AccordionOpen);
        QVERIFY(part->content()->isVisible());
        part->setStateAnimated(KLT::AccordionOpen);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<KLT::AccordionState>(), KLT::AccordionOpen);
        part->setState(KLT::AccordionClosed);
        QVERIFY(part->content()->isHidden());
        QCOMPARE(changed.count(), 2);
    }

    void animatedOpeningEndsWithFullContent()
    {
        KLT::AccordionPart::setAnimationDuration(40);
        Fixture f(1);
        KLT::AccordionPart* part = f.parts[0];
        QSignalSpy finished(part, &KLT::AccordionPart::animationFinished);
        part->setStateAnimated(KLT::AccordionOpen);
        QCOMPARE(part->state(), KLT::AccordionOpen);
        QVERIFY(finished.wait(2000));
        QCOMPARE(part->content()->maximumHeight(), QWIDGETSIZE_MAX);
        QVERIFY(part->content()->isVisible());
        part->setStateAnimated(KLT::AccordionClosed);
        QVERIFY(finished.wait(2000));
        QVERIFY(part->content()->isHidden());
    }

    void clicksOnHeaderParts_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("toggles");
        QTest::addColumn<bool>("indicatorPressed");
        QTest::newRow("left text toggles") << "left" << true << false;
        QTest::newRow("arrow toggles") << "arrow" << true << false;
        QTest::newRow("coloured indicator only reports") << "colored" << false << true;
    }

    void clicksOnHeaderParts()
    {
        QFETCH(QString, target);
        QFETCH(bool, toggles);
        QFETCH(bool, indicatorPressed);
        Fixture f(1);
        KLT::AccordionSimpleHeader* header = f.headers[0];
        QSignalSpy pressed(header, &KLT::AccordionSimpleHeader::coloredIndicatorPressed);
        QWidget* widget = target == QLatin1String("left")    ? static_cast<QWidget*>(header->leftLabel())
                          : target == QLatin1String("arrow") ? static_cast<QWidget*>(header->indicator())
                                                             : static_cast<QWidget*>(header->coloredIndicator());
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        QCOMPARE(f.parts[0]->isOpen(), toggles);
        QCOMPARE(pressed.count(), indicatorPressed ? 1 : 0);
    }

    void exclusiveAccordionClosesTheOthers_data()
    {
        QTest::addColumn<bool>("exclusive");
        QTest::newRow("exclusive") << true;
        QTest::newRow("independent") << false;
    }

    void exclusiveAccordionClosesTheOthers()
    {
        QFETCH(bool, exclusive);
        Fixture f(3);
        f.accordion.setExclusive(exclusive);
        QSignalSpy partChanged(&f.accordion, &KLT::Accordion::partStateChanged);
        f.parts[0]->setState(KLT::AccordionOpen);
        f.parts[2]->setState(KLT::AccordionOpen);
        QCOMPARE(f.parts[0]->isOpen(), !exclusive);
        QVERIFY(f.parts[2]->isOpen());
        QCOMPARE(partChanged.count(), exclusive ? 3 : 2);
    }

    void partsKeepOrderOnInsertAndRemove()
    {
        Fixture f(2);
        auto* middle = new KLT::AccordionPart;
        f.accordion.insertAccordionPart(1, middle);
        QCOMPARE(f.accordion.parts(), (QList<KLT::AccordionPart*>{f.parts[0], middle, f.parts[1]}));
        f.accordion.removeAccordionPart(middle);
        QCOMPARE(f.accordion.count(), 2);
        QCOMPARE(middle->parent(), nullptr);
        delete middle;
        QCOMPARE(f.accordion.property("style").toString(), QStringLiteral("Normal"));
    }

    void headerFlags()
    {
        KLT::AccordionPart part;
        KLT::AccordionSimpleHeader header(&part);
        QVERIFY(!header.isColoredIndicatorVisible());
        QVERIFY(header.isIndicatorVisible());
        header.setColoredIndicatorVisible(true);
        header.setColoredIndicatorHighlight(true);
        header.setIndicatorVisible(false);
        QVERIFY(header.isColoredIndicatorVisible());
        QVERIFY(header.coloredIndicatorHighlight());
        QVERIFY(!header.isIndicatorVisible());
        header.setLeftTextHighlight(true);
        QVERIFY(header.leftLabel()->font().bold());
    }

    void enterAndLeaveAreReported()
    {
        Fixture f(1);
        QSignalSpy entered(f.parts[0], &KLT::AccordionPart::entered);
        QSignalSpy left(f.parts[0], &KLT::AccordionPart::left);
        QEvent enter(QEvent::Enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(f.parts[0], &enter);
        QApplication::sendEvent(f.parts[0], &leave);
        QCOMPARE(entered.count(), 1);
        QCOMPARE(left.count(), 1);
    }

    void segmentedControlIsExclusive()
    {
        KLT::SegmentedControl control;
        QSignalSpy changed(&control, &KLT::SegmentedControl::currentChanged);
        for (const char* text : {"Eins", "Zwei", "Drei"})
            control.addSegment(QString::fromLatin1(text));
        QCOMPARE(control.currentIndex(), 0);
        QCOMPARE(changed.count(), 0);
        control.show();
        QTest::mouseClick(control.segmentButton(2), Qt::LeftButton);
        QCOMPARE(control.currentIndex(), 2);
        QVERIFY(control.segmentButton(2)->isChecked());
        QVERIFY(!control.segmentButton(0)->isChecked());
        QTest::mouseClick(control.segmentButton(2), Qt::LeftButton);
        control.setCurrentIndex(7);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 2);
        QCOMPARE(control.segmentButton(0)->property("position").toString(), QStringLiteral("first"));
        QCOMPARE(control.segmentButton(2)->property("position").toString(), QStringLiteral("last"));
    }

    void radioToggleSwitchesOnClick()
    {
        KLT::RadioToggle toggle;
        QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
        toggle.show();
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(toggle.isChecked());
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(!toggle.isChecked());
        QCOMPARE(toggled.count(), 2);
    }

    void labelElidesPlainTextOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("elided");
        QTest::newRow("long plain text") << QStringLiteral("Eine recht lange Zeile, die nicht passt") << true;
        QTest::newRow("short plain text") << QStringLiteral("Kurz") << false;
        QTest::newRow("rich text untouched") << QStringLiteral("<b>Eine recht lange Zeile, die nicht passt</b>")
                                             << false;
    }

    void labelElidesPlainTextOnly()
    {
        QFETCH(QString, text);
        QFETCH(bool, elided);
        KLT::Label label;
        label.setElide(true);
        label.setText(text);
        QSignalSpy changed(&label, &KLT::Label::elideChanged);
        label.resize(label.fontMetrics().horizontalAdvance(QStringLiteral("Kurz")) + 12, 20);
        label.show();
        QCOMPARE(label.isElided(), elided);
        QCOMPARE(label.fullText(), text);
        QCOMPARE(label.text() != text, elided);
        QCOMPARE(changed.count(), elided ? 1 : 0);
        label.resize(2000, 20);
        QVERIFY(!label.isElided());
        QCOMPARE(label.text(), text);
    }

    void infoBoxTakesAdditionalWidget()
    {
        KLT::InfoBox box(1);
        box.setText(QStringLiteral("<p>Hinweis</p>"));
        QCOMPARE(box.text(), QStringLiteral("<p>Hinweis</p>"));
        QCOMPARE(box.property("style").toInt(), 1);
        QPointer<QWidget> first = new QPushButton(QStringLiteral("A"));
        box.setAdditionalWidget(first);
        QCOMPARE(first->parentWidget(), &box);
        box.setAdditionalWidget(new QPushButton(QStringLiteral("B")));
        QVERIFY(first.isNull());
        KLT::GroupBox group(QStringLiteral("Einspruch"));
        group.setGroupBoxStyle(1);
        QCOMPARE(group.property("style").toInt(), 1);
        QCOMPARE(group.title(), QStringLiteral("Einspruch"));
    }
};

QUON_TEST(AccordionKitTest)
#include "tst_accordionkit.moc"
