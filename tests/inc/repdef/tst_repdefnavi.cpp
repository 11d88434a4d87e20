// Title, icon, case data, summary and truncation macros, and the logbook's
// values, as texts expand them.
#include <inc/repdef/repdefsp.h>
#include <platform/cloud/globalnewsmanager.h>
#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <platform/elster/abgabe.h>
#include <platform/expressions/parserfunction.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstruct.h>
#include <platform/gui/kxnaviview.h>
#include <platform/system/log.h>
#include <steuer/assfunc.h>
#include <tests/inc/repdef/reportstate.h>
#include <tests/platform/taxcalc/taxcase.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using TaxTestCase::setze;

// Runs the macro replacement and then kx_macroPlain, whose result is the text a comparison sees.
// `ps` supplies the record for macros that name a variable or page without a path; calls that
// leave it null have to give a full path or use a macro that needs no record.
QString expand(const QString& text, parseStruct* ps = nullptr)
{
    return kx_macroPlain(kx_replaceMacroText(text, ps, nullptr));
}

// Max and Eva Muster, married; both entered when `beide`.
Steuer* paar(bool beide)
{
    // Clears the cases of earlier tests and rows, then makes slot 0 active before the new case is
    // created there. The order matters because expand() is never given the case: macros have to
    // reach it through the active project. A pointer returned by an earlier call must not be used
    // after this line.
    kx_deleteAllSteuerPtr();
    ProjektIndex::setActiveIndex(0);
    Steuer* fall = kx_neuesProjekt(0);
    fall->setSteuerjahr(2018);
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Vorname", QStringLiteral("Max"));
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Name", QStringLiteral("Muster"));
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Anrede", 1);
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Familienstand", 1);
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_VerheiratetSeit", QStringLiteral("01.06.2010"));
    setze(fall, "Aa_[M]\\Aa0006_\\aa6_Vorname", QStringLiteral("Eva"));
    setze(fall, "Aa_[M]\\Aa0006_\\aa6_Name", QStringLiteral("Muster"));
    setze(fall, "Aa_[M]\\Aa0006_\\aa6_Anrede", 2);
    // The flag lives in Max's record, and Eva's data is written whatever its value. Rows with
    // `beide` false therefore show that the flag decides, not a missing spouse name.
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_beideEintragen", beide ? 1 : 0);
    return fall;
}

// Fills only what the title macros need and leaves the other fields at their defaults. `owner` is
// 1 for the taxpayer, 2 for the spouse and 3 for both, as the $DLGTITLE rows show.
kxNaviNode page(const QString& path, const QString& title, int owner, const QString& dataPath = QString())
{
    kxNaviNode n;
    n.path = path;
    n.title = title;
    n.owner = owner;
    n.dataPath = dataPath;
    return n;
}

// Points into the source tree rather than the build directory, so files rewritten by
// summaryBoxes() land where the next comparison reads them.
QString golden(const QString& name)
{
    return QuonTest::sourceDir() + QStringLiteral("/tests/inc/repdef/golden/") + name;
}

} // namespace

// One navigation tree serves all tests of the class and stays unchanged, while the case is built
// anew by the tests that need one. Values are mostly checked through expand(); the box tests also
// call the handler directly to see its text before macros in it are replaced.
class TstRepdefNavi : public QObject
{
    Q_OBJECT

    kxNaviTree_ m_tree;
    // The tree that was installed before this class ran; it is only remembered here so that
    // cleanupTestCase() can put it back.
    kxNaviTree_* m_before = nullptr;

private slots:
    void initTestCase()
    {
        // Registers the three-argument function only if the factory exists and does not know it
        // yet, so an earlier registration is not replaced.
        if (auto* factory = kxParserfunctionFactory::getParserfunctionFactory())
            if (!factory->getFunction(QStringLiteral("AssiUserFunc"), 3))
                factory->addFunction(QStringLiteral("AssiUserFunc"), new AssiUserParserfunction, 3);
        // The only page with a data path. It can be found by two keys: $DLGTITLE asks with the
        // navigation path "AA[M]\AA0001", $DBTITEL with the data path "Aa_[M]\Aa0001_".
        m_tree.addNode(page(QStringLiteral("AA[M]\\AA0001"), QStringLiteral("Persönliche Daten - Steuerpflichtiger"),
                            1, QStringLiteral("Aa_[M]\\Aa0001_")));
        m_tree.addNode(page(QStringLiteral("AN[M]"), QStringLiteral("Arbeitnehmer"), 1));
        m_tree.addNode(page(QStringLiteral("AN[F]"), QStringLiteral("Arbeitnehmer"), 2));
        m_tree.addNode(page(QStringLiteral("AA[B]"), QStringLiteral("Allgemeine Angaben"), 3));
        m_tree.addNode(page(QStringLiteral("UEBER[M]"), QStringLiteral("Übersicht"), 1));
        m_before = kxNaviTree_::getTree();
        // The tree is global and now points at a member of this object, so it has to be replaced
        // again before the object is destroyed.
        kxNaviTree_::setTree(&m_tree);
    }
    void cleanupTestCase()
    {
        kxNaviTree_::setTree(m_before);
        if (auto* factory = kxParserfunctionFactory::getParserfunctionFactory())
            factory->removeFunction(QStringLiteral("AssiUserFunc"), 3);
    }

    // Qt Test calls init() and cleanup() around every data row, not once per table. The `logged`
    // columns depend on that: they only ask whether any assert was captured, so one left over from
    // the row before would count.
    void init() { ReportState::begin(); }
    void cleanup() { ReportState::end(); }

    void dbTitel()
    {
        Steuer* fall = paar(true);
        DatenBase* personal = fall->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"));
        QVERIFY(personal);
        // Without an argument the macros take the page from this record, which is why the pointer
        // is checked first.
        parseStruct ps(personal);
        // The title comes back whole. $DLGTITLE treats the same page differently and puts the
        // first name in place of "Steuerpflichtiger".
        QCOMPARE(expand(QStringLiteral("$DBTITEL"), &ps), QStringLiteral("Persönliche Daten - Steuerpflichtiger"));
        QCOMPARE(expand(QStringLiteral("$NAVITITEL"), &ps), QStringLiteral("Persönliche Daten - Steuerpflichtiger"));
        // A path from the case's root, and one that finds nothing.
        QCOMPARE(expand(QStringLiteral("$DBTITEL(Aa_[M]\\Aa0001_)")),
                 QStringLiteral("Persönliche Daten - Steuerpflichtiger"));
        // A path without a page gives empty text, not the path itself and not a substitute title.
        QCOMPARE(expand(QStringLiteral("$NAVITITEL(Xx_[M]\\Xx0001_)")), QString());
    }

    void doppelteIds()
    {
        Steuer* fall = paar(true);
        // Neither person has a number yet. Two empty numbers must not count as a duplicate,
        // otherwise almost every new case would show the table.
        QCOMPARE(expand(QStringLiteral("$DOPPELTEIDS")), QString());
        // If this name were read as a macro, the first person in the table would appear as "Eva
        // Muster" too, because the path leads to the spouse's first name.
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Vorname", QStringLiteral("<i>$GET(Aa_[M]\\Aa0006_\\aa6_Vorname)"));
        // The same number, once with blanks and once without. It is only found as a duplicate if
        // blanks are dropped before comparing, and the table shows the form without them.
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_IdentifikationsnummerString", QStringLiteral("12 345 678 901"));
        setze(fall, "Aa_[M]\\Aa0006_\\aa6_IdentifikationsnummerString", QStringLiteral("12345678901"));
        // Names come from the case: escaped, and never read as macros.
        QCOMPARE(expand(QStringLiteral("$DOPPELTEIDS")),
                 QStringLiteral("<table><tr><td>Identifikationsnummer&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td><td>Personen</td>"
                                "</tr><tr><td>12345678901</td><td>&lt;i&gt;$GET(Aa_[M]\\Aa0006_\\aa6_Vorname) Muster"
                                "<br/>Eva Muster</td></tr></table>"));
    }

    // The parameter is a page's navigation path, optionally followed by a comma and a fallback
    // title. The page's owner decides whose first name is appended, and only when both persons are
    // entered.
    void dlgTitle_data()
    {
        QTest::addColumn<bool>("beide");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("taxpayer's page") << true << "AN[M]" << "Arbeitnehmer - Max";
        // The page exists, so the fallback "Ersatz" is ignored; owner 2 leads to Eva's first name.
        QTest::newRow("spouse's page") << true << "AN[F],Ersatz" << "Arbeitnehmer - Eva";
        QTest::newRow("both persons' page") << true << "AA[B]" << "Allgemeine Angaben";
        // The title already ends in " - Steuerpflichtiger". The name replaces that ending, so the
        // result is "Persönliche Daten - Max" and not a title with two suffixes.
        QTest::newRow("title names the taxpayer") << true << "AA[M]\\AA0001"
                                                  << "Persönliche Daten - Max";
        // Owner 1 would normally add " - Max" here; the overview page is an exception to the owner
        // rule.
        QTest::newRow("overview gets no suffix") << true << "UEBER[M]" << "Übersicht";
        // The same page as in the first row. With a single person there is nobody to tell apart,
        // so the name is left out.
        QTest::newRow("one person entered") << false << "AN[M]" << "Arbeitnehmer";
        QTest::newRow("unknown page: fallback") << true << "XY[M],Ersatztitel" << "Ersatztitel";
        QTest::newRow("no comma: no fallback") << true << "XY[M]" << "";
    }
    void dlgTitle()
    {
        QFETCH(bool, beide);
        QFETCH(QString, parameter);
        QFETCH(QString, expected);
        paar(beide);
        QCOMPARE(expand(QStringLiteral("$DLGTITLE(%1)").arg(parameter)), expected);
    }

    // The parameter has up to three parts: the person, a modifier and a format whose %1 takes the
    // word found. `logged` tells whether the row must leave an assert in the log.
    void ownerName_data()
    {
        QTest::addColumn<bool>("beide");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("logged");
        QTest::newRow("1,sn") << true << "1,sn" << "Partner" << false;
        QTest::newRow("0,sn") << true << "0,sn" << "Stpfl." << false;
        // Asking for a spouse who is not entered is a normal case: empty text and no assert.
        QTest::newRow("1,sn one person") << false << "1,sn" << "" << false;
        QTest::newRow("0 is the person") << true << "0" << "Max" << false;
        QTest::newRow("format") << true << "1,sn,für %1:" << "für Partner:" << false;
        // An assert does not always mean empty text: this row logs and still answers with the
        // spouse's word, while the unknown modifier below logs and answers nothing.
        QTest::newRow("2,n logs, spouse word") << true << "2,n" << "Ehefrau" << true;
        QTest::newRow("unknown modifier") << true << "0,x" << "" << true;
    }
    void ownerName()
    {
        QFETCH(bool, beide);
        QFETCH(QString, parameter);
        QFETCH(QString, expected);
        QFETCH(bool, logged);
        paar(beide);
        // A single arg() call fills the macro's %1 and does not look at the inserted text again.
        // The %1 inside "1,sn,für %1:" therefore reaches the macro untouched.
        QCOMPARE(expand(QStringLiteral("$OWNERNAME(%1)").arg(parameter)), expected);
        QCOMPARE(!KltPlatformApi::LogCapture::asserts().isEmpty(), logged);
    }

    // Each parameter that leads to no icon, be it an unlisted number, a word or nothing at all,
    // ends at ICON_STEUERN, so the macro always yields an icon in these rows.
    void navigationIcon_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("512") << "512" << "ICON_EINNAHMEUEBERSCHUSSRECHNUNG[n_s24]";
        QTest::newRow("4 has no row") << "4" << "ICON_STEUERN[n_s24]";
        QTest::newRow("x is no number") << "x" << "ICON_STEUERN[n_s24]";
        QTest::newRow("empty") << "" << "ICON_STEUERN[n_s24]";
        QTest::newRow("logbook") << "67108864" << "ICON_FAHRTENBUCH[n_s24]";
    }
    void navigationIcon()
    {
        QFETCH(QString, parameter);
        QFETCH(QString, expected);
        // The empty row tests the macro written without parentheses, not with an empty pair.
        const QString text = parameter.isEmpty() ? QStringLiteral("$GETNAVIGATIONICON")
                                                 : QStringLiteral("$GETNAVIGATIONICON(%1)").arg(parameter);
        QCOMPARE(expand(text), expected);
    }

    void lastPrintTimestamp()
    {
        paar(true);
        // The spouse's print-out is the older one (4 March) and the taxpayer's the newer (6 May).
        // Since the dates differ, each answer below reveals whose record was used.
        kltAbgabeDaten druckFrau(kltAbgabeDaten::VorgangFormular, BESITZER_EHEGATTE);
        druckFrau.setZeitpunkt(QDateTime(QDate(2019, 3, 4), QTime(9, 30)));
        QVERIFY(AbgabeContainer(0).update(druckFrau));
        kltAbgabeDaten druckMann(kltAbgabeDaten::VorgangFormular, BESITZER_STPFL);
        druckMann.setZeitpunkt(QDateTime(QDate(2019, 5, 6), QTime(11, 0)));
        // Stored beside the spouse's record, not over it: the query for F further down still finds
        // 4 March.
        QVERIFY(AbgabeContainer(0).update(druckMann));
        // In the income-tax modes the spouse's own print-out.
        QCOMPARE(expand(QStringLiteral("$LASTPRINTTIMESTAMP(1,F,DATE)")), QStringLiteral("04.03.2019"));
        // Another first argument asks for another kind of transmission. None is stored, so the
        // fixed text appears although a print-out exists for the same person.
        QCOMPARE(expand(QStringLiteral("$LASTPRINTTIMESTAMP(2,F,DATE)")), QStringLiteral("noch nicht gesendet"));
        // Outside them the person is ignored: the newest of both.
        KLT::Project::setCurrentModi(0x80);
        QCOMPARE(expand(QStringLiteral("$LASTPRINTTIMESTAMP(1,F,DATE)")), QStringLiteral("06.05.2019"));
        KLT::Project::setCurrentModi(2);
        // In this mode the answer is empty, neither a date nor the "noch nicht gesendet" text.
        QCOMPARE(expand(QStringLiteral("$LASTPRINTTIMESTAMP(1,F,DATE)")), QString());
    }

    // The cut is bare, without dots: length 5 gives "Steue". A length beyond the end is no error,
    // but 0 or a word is logged and leaves the text whole, where $TRUNCATEVAR answers nothing.
    void truncateText_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("logged");
        QTest::newRow("5") << "Steuererklärung,5" << "Steue" << false;
        QTest::newRow("50") << "Steuererklärung,50" << "Steuererklärung" << false;
        QTest::newRow("0") << "Steuererklärung,0" << "Steuererklärung" << true;
        QTest::newRow("abc") << "Steuererklärung,abc" << "Steuererklärung" << true;
    }
    void truncateText()
    {
        QFETCH(QString, parameter);
        QFETCH(QString, expected);
        QFETCH(bool, logged);
        QCOMPARE(expand(QStringLiteral("$TRUNCATETEXT(%1)").arg(parameter)), expected);
        QCOMPARE(!KltPlatformApi::LogCapture::asserts().isEmpty(), logged);
    }

    // The cut counts characters of the raw value and escaping comes afterwards. "Ä<b>cdef" cut to
    // 4 is "Ä<b>", shown as "Ä&lt;b&gt;". Escaping first would cut inside the entity and leave
    // "Ä&lt".
    void truncateVar_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("logged");
        QTest::newRow("cut") << "aa1_Beruf,4" << "Ä&lt;b&gt;" << false;
        // With the flag, characters outside ASCII become numeric entities as well: Ä is code 196,
        // hence "&#196;". Only the text "1" switches this on, as the next row shows.
        QTest::newRow("flag 1 encodes all") << "aa1_Beruf,4,1" << "&#196;&lt;b&gt;" << false;
        QTest::newRow("flag true is not 1") << "aa1_Beruf,4,true" << "Ä&lt;b&gt;" << false;
        QTest::newRow("length abc") << "aa1_Beruf,abc" << "" << true;
        QTest::newRow("length 0") << "aa1_Beruf,0" << "" << true;
        QTest::newRow("unknown variable") << "aa1_Nichts,4" << "" << true;
    }
    void truncateVar()
    {
        QFETCH(QString, parameter);
        QFETCH(QString, expected);
        QFETCH(bool, logged);
        Steuer* fall = paar(false);
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Beruf", QStringLiteral("Ä<b>cdef"));
        // The variable is given without a path, so it is looked up in this record; "aa1_Nichts"
        // fails because the record has no such field.
        parseStruct ps(fall->GetDB(QStringLiteral("Aa_[M]\\Aa0001_")));
        QCOMPARE(expand(QStringLiteral("$TRUNCATEVAR(%1)").arg(parameter), &ps), expected);
        QCOMPARE(!KltPlatformApi::LogCapture::asserts().isEmpty(), logged);
    }

    void emptyTruncationAnswersNothing()
    {
        // The brackets make the empty results visible and show that the text around the macros
        // survives. A missing parameter is silent, unlike an invalid length.
        QCOMPARE(expand(QStringLiteral("[$TRUNCATETEXT()][$TRUNCATEVAR()]")), QStringLiteral("[][]"));
        QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
    }

    // The boxes as the handler gives them to the engine (before expansion).
    void summaryBoxes_data()
    {
        // `action` selects the box and each row's name gives the matching macro. `lines` is the
        // number of newlines, a quick check on the box's size that fails with a readable number
        // before the whole text is compared.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("lines");
        QTest::newRow("HTMLKBKDIALOG") << 10 << "2" << "kbk_2.html" << 27;
        QTest::newRow("HTMLSCHULGELDDIALOG") << 9 << "2" << "schulgeld_2.html" << 29;
        QTest::newRow("HTMLAUSBILDUNGSFREIBETRAGDIALOG") << 8 << "2" << "ausbildung_2.html" << 29;
        QTest::newRow("HTMLENTLASTUNGSBETRAGDIALOG") << 11 << "2" << "entlastung_2.html" << 29;
        // This box takes a name, a data path and a navigation path. Spouse and child have separate
        // expected files, and the child row writes the navigation path in lower case.
        QTest::newRow("HTMLAGBDIALOG spouse") << 6 << "Eva,Aa_[M]\\Aa0002_[F],AA[M]\\AA0006" << "agb_ehegatte.html" << 66;
        QTest::newRow("HTMLAGBDIALOG child") << 6 << "Lina,Ki_[M]\\Ki0000_\\Ki0001_{1},aa[m]\\aa0006"
                                             << "agb_kind.html" << 66;
    }
    void summaryBoxes()
    {
        QFETCH(int, action);
        QFETCH(QString, parameter);
        QFETCH(QString, file);
        QFETCH(int, lines);
        RepNode node(action, nullptr, nullptr, QString());
        // Calls the handler directly and reads its output from the node, so expand() and its macro
        // replacement are not involved.
        RepStrFuncSpDialog(&node, parameter);
        const QString text = node.getDestPlain();
        // This check and the next also run when expected files are being rewritten, so a box of
        // the wrong length or with a missing end is not saved.
        QCOMPARE(text.count(QLatin1Char('\n')), lines);
        QVERIFY(text.endsWith(QLatin1String("</table>\n")));
        QFile f(golden(file));
        // With the variable set, whatever its value, the row writes its expected file and returns
        // without comparing. A second run without it is needed to test anything.
        if (qEnvironmentVariableIsSet("QUON_WRITE_GOLDEN")) {
            // Opened without text mode, here and for reading, so newlines are stored as they are
            // on every platform and the comparison stays exact.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text.toUtf8());
            return;
        }
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        QCOMPARE(text, QString::fromUtf8(f.readAll()));
    }

    void childBoxNamesTheChild()
    {
        Steuer* fall = paar(false);
        RepNode node(10, nullptr, nullptr, QString());
        RepStrFuncSpDialog(&node, QStringLiteral("2"));
        const QString box = node.getDestPlain();
        QVERIFY(box.contains(QLatin1String("das 2. Kind")));
        // A remaining "{1}" would make the box for the second child refer to the first child's
        // record.
        QVERIFY(!box.contains(QLatin1String("{1}")));
        QVERIFY(box.contains(QLatin1String("zum Kind")));
        // Expanded, a child without a first name is "das 2. Kind".
        setze(fall, "Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Kinderbetreuungskosten", 0);
        // This time the box goes through the macro replacement. The cost field written above
        // creates the second child's record but gives no first name, so the child is named by its
        // number.
        const QString shown = expand(QStringLiteral("$HTMLKBKDIALOG(2)"));
        QVERIFY2(shown.contains(QStringLiteral("Kinderbetreuungskosten für das 2. Kind")), qPrintable(shown));
    }

    void newsBlockwiseCutsLongTexts()
    {
        QTemporaryDir dir;
        const QString feed = dir.filePath(QStringLiteral("news.xml"));
        QFile f(feed);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One character decides: 204 characters are cut to 197 plus "...", which makes 200, while
        // 203 stay whole. Both lengths are needed to pin down the limit.
        const QString t204 = QString(204, QLatin1Char('a'));
        const QString t203 = QString(203, QLatin1Char('b'));
        f.write(QStringLiteral("<news><eintrag datum=\"01.12.2018\" link=\"https://example.org/a?x=1&amp;y=2\">"
                               "<titel>Neu &lt;b&gt;</titel><text>%1</text></eintrag>"
                               "<eintrag datum=\"02.12.2018\" link=\"javascript:alert(1)\"><titel>Zwei</titel>"
                               "<text>%2</text></eintrag>"
                               "<eintrag><titel>$GET(Aa_[M]\\Aa0001_\\aa1_Vorname)</titel><text>c</text></eintrag></news>")
                    .arg(t204, t203)
                    .toUtf8());
        // Closed before the manager is given the path, so that the buffered text is on disk when
        // the feed is read.
        f.close();
        KLT::GlobalNewsManager::setFeedFile(feed);
        // Provides a taxpayer named Max. Without him the later check that "Max" is absent would
        // prove nothing, as the macro in the third title would have no name to give.
        paar(false);
        const QString block = expand(QStringLiteral("$GET_NEWSBLOCKWISE"));
        QVERIFY2(block.contains(QString(197, QLatin1Char('a')) + QStringLiteral("...</p>")), qPrintable(block));
        // Together with the line above this fixes the cut at exactly 197 characters; 198 in a row
        // must not occur.
        QVERIFY(!block.contains(QString(198, QLatin1Char('a'))));
        // The enclosing ">" and "</p>" show that the paragraph holds these 203 characters and
        // nothing more, in particular no dots.
        QVERIFY(block.contains(QStringLiteral(">") + t203 + QStringLiteral("</p>")));
        // Outside text is escaped, only http(s) links are kept, and nothing
        // of it is read as a macro.
        QVERIFY(block.contains(QLatin1String("Neu &lt;b&gt;")));
        QVERIFY(block.contains(QLatin1String("href=\"https://example.org/a?x=1&amp;y=2\"")));
        QVERIFY(!block.contains(QLatin1String("javascript")));
        QVERIFY(block.contains(QLatin1String("$GET(Aa_[M]")));
        QVERIFY(!block.contains(QLatin1String("Max")));

        const QString list = expand(QStringLiteral("$GET_NEWS_LISTED"));
        // Three entries give one cell of each class, so comparing their positions is enough to
        // check the order first, middle, last.
        const int first = list.indexOf(QLatin1String("<td class=\"overlaycellfirst\">"));
        const int plain = list.indexOf(QLatin1String("<td class=\"overlaycell\">"));
        const int last = list.indexOf(QLatin1String("<td class=\"overlaycelllast\">"));
        QVERIFY2(first >= 0 && first < plain && plain < last, qPrintable(list));
        QVERIFY(list.contains(t204)); // the list shows the whole text

        QFile::remove(feed);
        // A feed path whose file is gone gives the list's "no news" box, not empty text.
        QVERIFY(expand(QStringLiteral("$GET_NEWS_LISTED")).startsWith(QLatin1String("<div class=\"news-no-news\"><p>")));
        KLT::GlobalNewsManager::setFeedFile(QString());
        // Without a feed path the block view yields nothing at all. Clearing the path also keeps
        // later tests from using the temporary directory, which is removed with `dir`.
        QCOMPARE(expand(QStringLiteral("[$GET_NEWSBLOCKWISE]")), QStringLiteral("[]"));
    }

    void fabuThroughTheLogbookHook()
    {
        const auto saved = assiHooks().fabuParser;
        // Answers only when `flag` is true, so the expected text also proves that the macro passes
        // true. The angle brackets come back unescaped, unlike names from the case.
        assiHooks().fabuParser = [](const QString& key, bool flag, QString& text, int& type) {
            text = flag ? QStringLiteral("<%1>").arg(key) : QString();
            type = 2;
        };
        // Values of the module are data: "$GET" in them stays as it is.
        QCOMPARE(expand(QStringLiteral("$GETFABU($GETX)")), QStringLiteral("<$GETX>"));
        assiHooks().fabuParser = nullptr;
        // Without a hook the macro answers "0" and must not call the null pointer.
        QCOMPARE(expand(QStringLiteral("$GETFABU(FAHRTEN)")), QStringLiteral("0"));
        assiHooks().fabuParser = saved;
        QCOMPARE(expand(QStringLiteral("$KONTDBCONNECTIONID(x)")), QStringLiteral("5"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included
// after it; without that the link fails.
QUON_TEST(TstRepdefNavi)
#include "tst_repdefnavi.moc"
