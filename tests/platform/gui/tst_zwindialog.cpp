/*
 * Feeds small XML page descriptions to zWinDialog and checks the controls, conditions, failures
 * and log lines that come out. In the dialog tests with data, SetEditDaten is called first, then
 * readXml builds the controls, and values travel both ways: an edit writes into the record, and
 * refreshControls brings record changes back. Faulty pages must end in an error message or a false
 * result, not in an assertion. Further tests cover the lookup of page resources and the writer
 * that puts outside text into a page.
 */
#include <platform/core/datenbase.h>
#include <platform/gui/zwindialog.h>
#include <platform/services/interactiontest.h>
#include <platform/system/log.h>
#include <platform/widgets/kxcontrols.h>
#include <tests/support/testmain.h>

#include <QDomDocument>

namespace {

// Collects the links instead of following them, so a test can see what a click has asked for.
class LinkPage : public zWinDialog
{
    Q_OBJECT
public:
    LinkPage() : zWinDialog(nullptr, zResId(1)) {}
    QStringList links;
    void slot_doLink(const QString& link) override { links << link; }
};

// Wraps a body in the smallest description used here, a main element with one dialog. Callers fill
// their own placeholders before they pass the body in.
QString page(const QString& body)
{
    return QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><main><dialog name=\"T\"><title>Test</title>%1"
                          "</dialog></main>").arg(body);
}

// A record with a number, a text and an indexed variable, all starting as zero or empty. The
// dialog is given only a plain pointer, so each test declares the record before the dialog and it
// is destroyed after it.
std::unique_ptr<DatenBase> record()
{
    auto r = std::make_unique<DatenBase>(QStringLiteral("Rec"));
    r->addVar(QStringLiteral("a"), DatenTyp(0));
    r->addVar(QStringLiteral("t"), DatenTyp(QString()));
    r->addVar(QStringLiteral("liste"), DatenTyp(0), 2);
    return r;
}

// A record with a derived value: Rechnung turns the number in "a" into the text "1 gewählt".
class CountingRecord : public DatenBase
{
public:
    CountingRecord() : DatenBase(QStringLiteral("Rec"))
    {
        addVar(QStringLiteral("a"), DatenTyp(0));
        addVar(QStringLiteral("anzahlText"), DatenTyp(QString()));
    }
    void Rechnung() override
    {
        getVar(QStringLiteral("anzahlText"))->setValue(DatenTyp(QStringLiteral("%1 gewählt").arg(getVar("a")->toInt())));
    }
};

} // namespace

class TestZWinDialog : public QObject
{
    Q_OBJECT
private slots:
    // A value longer than its field shows its beginning, not its end (a
    // line edit puts the cursor behind a text it is given).
    void longValueShowsItsBeginning()
    {
        kxEdit e;
        // The field is far too narrow for the text, so the cursor position decides which part is
        // seen. At position 0 the edit shows the start.
        e.resize(80, 24);
        e.setControlValue(QStringLiteral("Kinder – Kinderbetreuungskosten: 1.000,00 – Kinderbetreuungskosten zählen nur ..."));
        QCOMPARE(e.cursorPosition(), 0);
    }

    void hideConditions_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("a");
        QTest::addColumn<QString>("t");
        QTest::addColumn<bool>("hidden");
        // A true condition hides the control. Numbers are compared with 0 and texts with the empty
        // str(); the last row has no comparison, and its 5 counts as true.
        QTest::newRow("zero number hides") << "get(a) == 0" << 0 << "" << true;
        QTest::newRow("number set shows") << "get(a) == 0" << 1 << "" << false;
        QTest::newRow("empty text hides") << "get(t)==str()" << 0 << "" << true;
        QTest::newRow("text set shows") << "get(t)==str()" << 0 << "x" << false;
        QTest::newRow("bare truth") << "get(a)" << 5 << "" << true;
    }
    void hideConditions()
    {
        QFETCH(QString, condition);
        QFETCH(int, a);
        QFETCH(QString, t);
        QFETCH(bool, hidden);
        auto rec = record();
        rec->getVar("a")->setValue(DatenTyp(a));
        rec->getVar("t")->setValue(DatenTyp(t));
        zWinDialog d(nullptr, zResId(1));
        d.SetEditDaten(rec.get());
        QVERIFY(d.readXml(page(QStringLiteral("<control varname=\"c\" ctrltype=\"kxStaticText\" ctrlid=\"-1\">"
                                             "<text>x</text><condition action=\"hide\"><![CDATA[%1]]></condition>"
                                             "</control>").arg(condition)), false));
        // Nothing has refreshed the page by now, so readXml itself must already have applied the
        // condition.
        QCOMPARE(d.isHiddenByCondition("c"), hidden);
        // isHidden is asked rather than isVisible, because the dialog is never shown and no
        // control in it would count as visible.
        QCOMPARE(d.getControl("c")->isHidden(), hidden);
    }

    void bindings_data()
    {
        QTest::addColumn<QString>("ctrltype");
        QTest::addColumn<QString>("varname");
        QTest::addColumn<QString>("expected");
        // The expected value is what the record holds after the user's action, as text. An indexed
        // name such as "liste[2]" must reach that one element.
        QTest::newRow("edit to text") << "kxEdit" << "t" << "abc";
        QTest::newRow("toggle to 1") << "kxOnOffToggle" << "a" << "1";
        QTest::newRow("check box to 1") << "kxCheckBox" << "a" << "1";
        QTest::newRow("indexed toggle") << "kxOnOffToggle" << "liste[2]" << "1";
        QTest::newRow("check label link") << "kxCheckLabel" << "a" << "1";
    }
    void bindings()
    {
        QFETCH(QString, ctrltype);
        QFETCH(QString, varname);
        QFETCH(QString, expected);
        auto rec = record();
        zWinDialog d(nullptr, zResId(1));
        d.SetEditDaten(rec.get());
        QVERIFY(d.readXml(page(QStringLiteral("<control varname=\"%1\" ctrltype=\"%2\" ctrlid=\"5\">"
                                             "<text>T</text><antext>an</antext><austext><![CDATA[<a href=show>aus</a>]]></austext>"
                                             "</control>").arg(varname, ctrltype)), false));
        QWidget* w = d.getControl(varname);
        QVERIFY(w);
        // Each kind of control is worked the way a user would do it: typing, clicking, or
        // following the link in a label.
        if (auto* e = qobject_cast<kxEdit*>(w))
            QTest::keyClicks(e, "abc");
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->click();
        else if (auto* l = qobject_cast<kxCheckLabel*>(w)) {
            // The value is 0, so the label shows the "off" text with its link. Following the link
            // sets the value to 1, and the label changes to the "on" text.
            QVERIFY(l->text().contains("aus"));
            emit l->linkActivated("show");
            QCOMPARE(l->text(), QStringLiteral("an"));
        }
        QCOMPARE(rec->getVar(varname)->toQString(), expected);
        // and back from the record into the control
        rec->getVar(varname)->setValue(DatenTyp(ctrltype == "kxEdit" ? QString("neu") : QString()));
        // The record was changed directly, which the controls do not notice by themselves here.
        // After the refresh the edit shows "neu", and the switches turn the empty text into "0".
        d.refreshControls();
        QCOMPARE(static_cast<kxControl*>(dynamic_cast<kxControl*>(w))->controlValue().toString(),
                 ctrltype == "kxEdit" ? QString("neu") : QString("0"));
    }

    void plausibility_data()
    {
        QTest::addColumn<QString>("t");
        QTest::addColumn<int>("a");
        QTest::addColumn<QStringList>("failures");
        const QStringList needName = {"Bitte tragen Sie einen Wert ein."};
        // A required field counts as a failure only when it is empty and shown. With "a" set to 1
        // the condition hides the field, so the same empty text passes.
        QTest::newRow("required empty") << "" << 0 << needName;
        QTest::newRow("required filled") << "x" << 0 << QStringList();
        QTest::newRow("required hidden does not count") << "" << 1 << QStringList();
    }
    void plausibility()
    {
        QFETCH(QString, t);
        QFETCH(int, a);
        QFETCH(QStringList, failures);
        auto rec = record();
        rec->getVar("t")->setValue(DatenTyp(t));
        rec->getVar("a")->setValue(DatenTyp(a));
        zWinDialog d(nullptr, zResId(1));
        d.SetEditDaten(rec.get());
        QVERIFY(d.readXml(page("<control varname=\"t\" ctrltype=\"kxEdit\" ctrlid=\"120\" echomode=\"Password\">"
                               "<text>PIN</text><condition action=\"hide\">get(a)</condition>"
                               "<necessary><headline><![CDATA[Bitte tragen Sie einen Wert ein.]]></headline></necessary>"
                               "</control>"), false));
        // The failure is reported with the headline of the necessary element, so the user reads
        // the page's own wording.
        QCOMPARE(d.plausiFailures(), failures);
        QCOMPARE(qobject_cast<kxEdit*>(d.getControl("t"))->echoMode(), QLineEdit::Password);
    }

    void buttonsLinksTooltipsAndPlausiBoxes()
    {
        auto rec = record();
        LinkPage d;
        d.SetEditDaten(rec.get());
        // The attributes are spelled unevenly, "controlid" beside "ctrlid" and "- 1" with a blank,
        // and the page must still be read. The layout names its controls by varname, as do the
        // tooltips.
        QVERIFY(d.readXml(page(
            "<control controlid=\"-1\" varname=\"button_0\" ctrltype=\"kxActionButton\" onclick=\"button_X1\"><text>Los</text></control>"
            "<control varname=\"info\" ctrltype=\"kxStaticText\" ctrlid=\"-1\"><text><![CDATA[<a href=dateiinfo>Info</a>]]></text></control>"
            "<plausis><control varname=\"faq\" ctrlid=\"- 1\" important=\"hint\" ctrltype=\"kxPlausiBox\">"
            "<condition action=\"hide\"><![CDATA[get(a)]]></condition><text>Fragen</text></control></plausis>"
            "<tooltips><ttip varname=\"button_0\"><![CDATA[Hilfe zum Knopf]]></ttip></tooltips>"
            "<layout col=\"default\"><para name=\"p\"><row><ctrl varname=\"button_0\" col=\"txt\" /></row>"
            "<row noindent=\"true\"><ctrl varname=\"faq\" col=\"max\" multicell=\"true\" /></row></para></layout>"), false));
        qobject_cast<QPushButton*>(d.getControl("button_0"))->click();
        emit qobject_cast<QLabel*>(d.getControl("info"))->linkActivated("dateiinfo");
        // A button's onclick and a label's href end in the same slot_doLink, in the order of the
        // clicks.
        QCOMPARE(d.links, QStringList({"button_X1", "dateiinfo"}));
        QCOMPARE(d.getControl("button_0")->toolTip(), QStringLiteral("Hilfe zum Knopf"));
        QVERIFY(qobject_cast<kxPlausiBox*>(d.getControl("faq")));
        QVERIFY(!d.getControl("faq")->isHidden());
        QVERIFY(d.plausiFailures().isEmpty()); // a hint does not refuse
        rec->getVar("a")->setValue(DatenTyp(1));
        d.refreshControls();
        // The box was visible while "a" was 0. The new value takes effect on the page only after
        // refreshControls.
        QVERIFY(d.getControl("faq")->isHidden());
    }

    // A page is outside input: an edit among the plausibility boxes is an
    // edit, not a box, and a condition that cannot be parsed is the page's
    // error, logged, never an internal assertion.
    void malformedPagesAreErrorsOfThePage()
    {
        using KltPlatformApi::LogCapture;
        auto rec = record();
        // The number 7 is not used to load anything here; it names the page in the error message
        // checked below.
        zWinDialog d(nullptr, zResId(7));
        d.SetEditDaten(rec.get());
        // Drops the lines of earlier tests, so that the errors and assertions read below come from
        // these pages.
        LogCapture::clear();
        QVERIFY(d.readXml(QStringLiteral("<main><dialog><plausis><control varname=\"a\" ctrltype=\"kxEdit\" important=\"error\">"
                                         "<text>Fehler</text></control></plausis></dialog></main>"),
                          false));
        QVERIFY(qobject_cast<kxEdit*>(d.getControl("a")));
        // Although marked important="error", the edit adds no failure, because only real boxes do.
        QVERIFY(d.plausiFailures().isEmpty());
        // The closing bracket is missing from "(1". The page is still accepted as a whole, and the
        // control with the faulty condition stays visible.
        QVERIFY(d.readXml(page("<control varname=\"t\" ctrltype=\"kxEdit\"><condition action=\"hide\">(1</condition></control>"),
                          false));
        d.refreshControls();
        QVERIFY(!d.getControl("t")->isHidden());
        QVERIFY(LogCapture::asserts().isEmpty());
        const QStringList errors = LogCapture::texts(KltPlatformApi::LogLevel::Error);
        // The message names the page number and quotes the expression, so the author of a page can
        // find the place.
        QVERIFY2(!errors.isEmpty() && errors.last().startsWith(QStringLiteral("Dialogbeschreibung 7: Ausdruck \"(1\"")),
                 qPrintable(errors.join(QLatin1Char('\n'))));
    }

    // A year offset that is no number ($Y(A)) in a page's text is an error
    // of the page naming it; the macro stays, the rest is shown.
    void malformedYearMacroIsAnErrorOfThePage()
    {
        using KltPlatformApi::LogCapture;
        auto rec = record();
        zWinDialog d(nullptr, zResId(8));
        d.SetEditDaten(rec.get());
        LogCapture::clear();
        QVERIFY(d.readXml(page("<control varname=\"info\" ctrltype=\"kxStaticText\" ctrlid=\"-1\">"
                               "<text>Jahr $Y(A) fertig</text></control>"), false));
        d.refreshControls();
        // Only the macro is faulty, so the words after it must still reach the label.
        QVERIFY(qobject_cast<QLabel*>(d.getControl("info"))->text().contains(QStringLiteral("$Y(A) fertig")));
        QVERIFY(LogCapture::asserts().isEmpty());
        const QStringList errors = LogCapture::texts(KltPlatformApi::LogLevel::Error);
        QVERIFY2(!errors.isEmpty() && errors.last().startsWith(QStringLiteral("Dialogbeschreibung 8: $Y")),
                 qPrintable(errors.join(QLatin1Char('\n'))));
    }

    void anEditComputesDerivedValuesBeforeThePageShowsThem()
    {
        CountingRecord rec;
        zWinDialog d(nullptr, zResId(1));
        d.SetEditDaten(&rec);
        QVERIFY(d.readXml(page("<control varname=\"a\" ctrltype=\"kxCheckBox\" ctrlid=\"1\"><text>A</text></control>"
                               "<control varname=\"info\" ctrltype=\"kxStaticText\" ctrlid=\"-1\">"
                               "<text>$GET(anzahlText)</text></control>"), false));
        // One click has to do three things in order: write 1 into "a", run Rechnung, and show the
        // page again. The test calls no refresh itself; if the page were shown before the
        // calculation, the label would still have the old text.
        qobject_cast<QAbstractButton*>(d.getControl("a"))->click();
        QCOMPARE(qobject_cast<QLabel*>(d.getControl("info"))->text(), QStringLiteral("1 gewählt"));
        d.setFirstFocusWidget("info");
        QCOMPARE(d.firstFocusWidget(), d.getControl("info"));
        // An unknown name gives no widget and does not keep the one set before.
        d.setFirstFocusWidget("gibtsnicht");
        QVERIFY(!d.firstFocusWidget());
    }

    void malformedXmlLeavesAnEmptyPage()
    {
        zWinDialog d(nullptr, zResId(7));
        // The text breaks off inside a tag. Reading fails, xmlError says why, and the half-read
        // control "x" must not exist.
        QVERIFY(!d.readXml("<main><dialog><control varname=\"x\"", false));
        QVERIFY(!d.xmlError().isEmpty());
        QVERIFY(!d.getControl("x"));
        // This is well-formed XML, but without a dialog element it is refused as well.
        QVERIFY(!d.readXml("<main/>", false));
    }

    void pageResourcesComeFromModuleOne()
    {
        const QByteArray page = loadResource(kx_getXmlResourceDll(1), 90001, "XMLRES");
        QVERIFY(page.contains("TestPage1"));
        // An unknown number gives a null array, which callers can tell from a resource that
        // exists.
        QVERIFY(loadResource(kx_getXmlResourceDll(1), 424242, "XMLRES").isNull());
        // The type must not lead out of its place through "..", even though the number exists.
        QVERIFY(loadResource(kx_getXmlResourceDll(1), 90001, "../XMLRES").isNull());
        // Module 2 has no page resources, so there is no handle at all.
        QVERIFY(!kx_getXmlResourceDll(2));
        const QByteArray replaced("<main/>");
        // The replacement is set under the name "qdlg19" and is seen through module 1. It is
        // passed by pointer; the local array lives until the overrides are cleared.
        kxResourceDll::setOverride("qdlg19", 90001, "XMLRES", &replaced);
        QCOMPARE(loadResource(kx_getXmlResourceDll(1), 90001, "XMLRES"), replaced);
        // A null replacement makes the resource count as absent. It does not bring the original
        // back; that takes clearOverrides.
        kxResourceDll::setOverride("qdlg19", 90001, "XMLRES", nullptr);
        QVERIFY(loadResource(kx_getXmlResourceDll(1), 90001, "XMLRES").isNull());
        kxResourceDll::clearOverrides();
        QVERIFY(loadResource(kx_getXmlResourceDll(1), 90001, "XMLRES").contains("TestPage1"));
    }

    void writerKeepsOutsideTextAsItIs_data()
    {
        QTest::addColumn<QString>("outside");
        // Each text would change the page if it were written as it is: by ending a CDATA section,
        // as markup, or as a macro. The last row tries all of it at once and would add a control
        // named "x".
        QTest::newRow("cdata end") << "a]]>b";
        QTest::newRow("markup") << "<b>&amp;</b> \"x\"";
        QTest::newRow("macro") << "$GET(t) $TR(X)";
        QTest::newRow("everything") << "]]><control varname=\"x\"/>$IF(1;a;b)";
    }
    void writerKeepsOutsideTextAsItIs()
    {
        QFETCH(QString, outside);
        auto rec = record();
        // If the macro $GET(t) were carried out, this word would appear in place of the macro
        // text.
        rec->getVar("t")->setValue(DatenTyp(QString("geheim")));
        kxDialogXmlWriter w;
        w.start("main");
        w.start("dialog");
        // An attribute has to be written after its start and before any content. Each of the four
        // start calls is closed by its own end before finish.
        w.attribute("name", outside);
        w.start("control");
        w.attribute("varname", "lbl");
        w.attribute("ctrltype", "kxStaticText");
        // The label gets the text through outsideText and the button through plainText, so both
        // ways of writing it are tested.
        w.outsideText("text", outside);
        w.end();
        w.start("control");
        w.attribute("varname", "btn");
        w.attribute("ctrltype", "kxActionButton");
        w.plainText("text", outside);
        w.end();
        w.end();
        w.end();
        const QString xml = w.finish();
        QDomDocument doc;
        // Qt's own parser reads the result first, so a fault in the writer shows up apart from how
        // the dialog reads pages.
        QVERIFY2(doc.setContent(xml), qPrintable(xml));
        QCOMPARE(doc.documentElement().firstChildElement("dialog").attribute("name"), outside);
        zWinDialog d(nullptr, zResId(1));
        d.SetEditDaten(rec.get());
        QVERIFY(d.readXml(xml, false));
        QCOMPARE(d.findChildren<QWidget*>().size() > 0, true);
        QVERIFY(d.getControl("lbl"));
        QVERIFY(!d.getControl("x"));
        // The text has to survive the whole way: written, parsed, run through the macros and set
        // on the control, without a single character changed.
        QCOMPARE(qobject_cast<QLabel*>(d.getControl("lbl"))->text(), outside);
        QCOMPARE(qobject_cast<QPushButton*>(d.getControl("btn"))->text(), outside);
    }

    void writerTakesOnlyPlainIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("taken");
        QTest::newRow("plain") << "Konto_1.a-b" << true;
        // The limit is 64 characters: this id is just long enough to be taken, and the next row
        // with 65 is refused.
        QTest::newRow("64 chars") << QString(64, 'a') << true;
        QTest::newRow("65 chars") << QString(65, 'a') << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("quote") << "a\"b" << false;
        QTest::newRow("space") << "a b" << false;
        // Only plain ASCII letters count, so a letter of another alphabet range is refused even
        // though it is a letter.
        QTest::newRow("umlaut") << QString::fromUtf8("ä") << false;
        // A pattern that ends in "$" can match before a final line break, so this row makes sure
        // the whole text is checked.
        QTest::newRow("newline at end") << "abc\n" << false;
    }
    void writerTakesOnlyPlainIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, taken);
        kxDialogXmlWriter w;
        w.start("control");
        // A refused id returns false and also marks the writer as failed, so a caller who ignores
        // the result can still ask failed() at the end.
        QCOMPARE(w.idAttribute("onclick", id), taken);
        QCOMPARE(w.failed(), !taken);
        w.end();
        // The refused attribute is left out entirely, name included, rather than written with an
        // empty or shortened value.
        QCOMPARE(w.finish().contains("onclick"), taken);
    }
};

QUON_TEST(TestZWinDialog)
#include "tst_zwindialog.moc"
