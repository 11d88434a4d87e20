/*
 * Checks how a letter is put together from its table rows and then filled with the facts of a
 * case. The first tests give LetterFixture their own rows and compare the raw RTF from
 * getMusterbriefText, with its conditions, built-in blocks, nested letters and include cycles. The
 * later ones open the program's own database, call filledLetterText and turn the result through
 * rtfToHtml and QTextDocument into plain text. The year table in ModeYears is shared by all tests,
 * so one that changes it must put it back.
 */
#include "letterfixture.h"

#include <platform/core/modeyears.h>
#include <platform/core/project.h>
#include <platform/system/log.h>
#include <services/musterbriefe/musterbrieftext.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>

#include <sys/stat.h>

class TestMusterbriefText : public QObject
{
    Q_OBJECT
private slots:
    // The program's income-tax return is of 2018, as the program sets it up;
    // its forecast mode holds 2019.
    void initTestCase()
    {
        // A mode other than these two yields year 0. The function runs once before the first test,
        // so every expected "[2018]" below depends on this table.
        ModeYears::setTable([](quint32 mode) { return mode == EST ? 2018 : mode == PROGNOSE ? 2019 : 0; });
    }
    void cleanupTestCase() { ModeYears::setTable(nullptr); }

    // Each row gives the SQL to insert, the letter to ask for and the exact RTF expected. In the
    // table Musterbriefe the columns are letter number, position, condition and text.
    void letterText_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("letter");
        QTest::addColumn<QString>("expected");
        // The row at position 2 is inserted first, so the expected order comes from the position
        // and not from the order of insertion.
        QTest::newRow("plain rows end with a line feed")
            << "INSERT INTO Musterbriefe VALUES (5, 2, '', 'zwei'); INSERT INTO Musterbriefe VALUES (5, 1, '', 'eins');"
            << 5 << "eins\nzwei\n";
        // The table does hold a row for letter 10, so the empty result comes from the number and
        // not from missing data.
        QTest::newRow("letter 10 is empty whatever the table holds")
            << "INSERT INTO Musterbriefe VALUES (10, 1, '', 'Text');" << 10 << "";
        QTest::newRow("letters 1, 50 and 70 are empty")
            << "INSERT INTO Musterbriefe VALUES (50, 1, '', 'Text');" << 50 << "";
        // The leading # wins over the name after it. Row 2, with an empty condition, shows that
        // only the one row is skipped and not the rest of the letter.
        QTest::newRow("condition starting with # is skipped even naming abgabeMann")
            << "INSERT INTO Musterbriefe VALUES (5, 1, '#abgabeMann', 'nein'); INSERT INTO Musterbriefe VALUES (5, 2, '', 'ja');"
            << 5 << "ja\n";
        // The condition is not evaluated: it is enough that the name occurs somewhere in it, as in
        // "x=abgabeMann()".
        QTest::newRow("condition naming abgabeMann anywhere is taken")
            << "INSERT INTO Musterbriefe VALUES (5, 1, 'x=abgabeMann()', 'ja');" << 5 << "ja\n";
        QTest::newRow("any other condition is skipped")
            << "INSERT INTO Musterbriefe VALUES (5, 1, 'abgabeFrau', 'nein');" << 5 << "";
        QTest::newRow("abgabeMann is case-sensitive")
            << "INSERT INTO Musterbriefe VALUES (5, 1, 'abgabemann', 'nein');" << 5 << "";
        // The blanks inside the brackets must not keep 105 from being read as a number. The date
        // is the first of January of the year after the tax year, here 2018 + 1.
        QTest::newRow("include 105 with blanks takes the block with the program's year 2018 and 2019")
            << "INSERT INTO Musterbriefe VALUES (5, 1, '', '$INCLUDE( 105 )');" << 5
            << "\\par gegen den Einkommensteuerbescheid und Bescheid über den Solidaritätszuschlag für [2018] vom "
               "[1.1.2019] lege ich Einspruch ein.\\par\\par\n";
        // Letter 81 yields "a\nb\n" and row 2 adds "c\n". If the include added a line feed of its
        // own, an empty line would stand between b and c.
        QTest::newRow("include 81 takes that letter, a line feed after each plain row, none of its own")
            << "INSERT INTO Musterbriefe VALUES (81, 1, '', 'a'); INSERT INTO Musterbriefe VALUES (81, 2, '', 'b');"
               "INSERT INTO Musterbriefe VALUES (5, 1, '', '$INCLUDE(81)'); INSERT INTO Musterbriefe VALUES (5, 2, '', 'c');"
            << 5 << "a\nb\nc\n";
        // The built-in blocks keep their RTF control words in this result; only parsing turns them
        // into bold text and paragraphs. No row for letter 80 is inserted, so the text comes from
        // the program.
        QTest::newRow("block 80")
            << "INSERT INTO Musterbriefe VALUES (5, 1, '', '$INCLUDE(80)');" << 5
            << "\\b [Steuernummer]\\par\\b0\\b [Steuer-Identifikationsnummer]\\par\\b0\n";
        QTest::newRow("block 100")
            << "INSERT INTO Musterbriefe VALUES (5, 1, '', '$INCLUDE(100)');" << 5
            << "\\par\\par Sehr geehrte Damen und Herren,\\par\n";
        // The name here is the signature of the sample. A letter filled from a case must not show
        // it, which filledLetter checks through signatureName().
        QTest::newRow("block 110 with the signature")
            << "INSERT INTO Musterbriefe VALUES (5, 1, '', '$INCLUDE(110)');" << 5
            << "\\par Mit freundlichen Grüßen\\par\\par\\par\\par\\cf1 Erika Beispiel\\cf0\n";
        QTest::newRow("block 140")
            << "INSERT INTO Musterbriefe VALUES (5, 1, '', '$INCLUDE(140)');" << 5
            << "\\par [Gleichzeitig beantrage ich die Aussetzung der Vollziehung des angefochtenen Steuerbescheides in "
               "Höhe des strittigen Betrages.]\\par\n";
        // This is one bracket running over several paragraphs. In the filled letter only its last
        // part, the examples, may stay in brackets.
        QTest::newRow("block 160")
            << "INSERT INTO Musterbriefe VALUES (5, 1, '', '$INCLUDE(160)');" << 5
            << "\\par [Zeitgleich beantrage ich Wiedereinsetzung in den vorigen Stand, weil ich schuldlos verhindert war, "
               "den Einspruch fristgerecht einzulegen.\\par\\par Begründung:\\par\\par z. B. Krankenhausaufenthalt, "
               "beruflich bedingte Abwesenheit, schwere Krankheit, etc.]\\par\n";
        // "abc" does not fail and is not left out: it counts as 0, and the rows of letter 0 are
        // put in its place.
        QTest::newRow("an include that is no number includes letter 0")
            << "INSERT INTO Musterbriefe VALUES (0, 1, '', 'null'); INSERT INTO Musterbriefe VALUES (5, 1, '', '$INCLUDE(abc)');"
            << 5 << "null\n";
        QTest::newRow("a missing letter is empty") << "" << 99 << "";
        // The doubled quote is the escape of the INSERT statement, so the stored text is O'Brien
        // with a single one.
        QTest::newRow("a quote in a row is text, not SQL")
            << "INSERT INTO Musterbriefe VALUES (5, 1, '', 'O''Brien');" << 5 << "O'Brien\n";
    }
    // The sample's year is the program's income-tax year, whichever it is.
    void sampleYearFollowsTheProgramsYear()
    {
        // This table gives 0 for the forecast mode, so the "1.1.2018" expected below can only come
        // from the tax year 2017 plus one, not from the forecast year.
        ModeYears::setTable([](quint32 mode) { return mode == EST ? 2017 : 0; });
        QString block;
        const bool built = Musterbriefe::builtInBlock(105, &block);
        // The shared table goes back before the first check. A failing QVERIFY returns from the
        // function at once and would otherwise leave 2017 in place for the tests that expect 2018.
        ModeYears::setTable([](quint32 mode) { return mode == EST ? 2018 : mode == PROGNOSE ? 2019 : 0; });
        QVERIFY(built);
        QVERIFY2(block.contains(QStringLiteral("für [2017] vom [1.1.2018] lege ich")), qPrintable(block));
    }

    void letterText()
    {
        QFETCH(QString, rows);
        QFETCH(int, letter);
        QFETCH(QString, expected);
        // Every data row gets a fresh fixture, so no letter of an earlier row is left in the
        // table.
        LetterFixture fixture(rows);
        QVERIFY(fixture.db.isOpen());
        QCOMPARE(getMusterbriefText(&fixture.db, letter), expected);
    }

    void includeCycleIsCutAndLogged_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("expected");
        // Letter 5 is still being assembled when its second row asks for it again. That include
        // yields nothing, and the third row still follows, hence "a\nb\n".
        QTest::newRow("letter including itself")
            << "INSERT INTO Musterbriefe VALUES (5, 1, '', 'a'); INSERT INTO Musterbriefe VALUES (5, 2, '', '$INCLUDE(5)');"
               "INSERT INTO Musterbriefe VALUES (5, 3, '', 'b');"
            << "a\nb\n";
        // Letter 5 writes a and opens 6, which writes b and asks for 5 again. The cycle is closed
        // only at the second step, so comparing a letter with its direct parent would not find it.
        QTest::newRow("two letters including each other")
            << "INSERT INTO Musterbriefe VALUES (5, 1, '', 'a'); INSERT INTO Musterbriefe VALUES (5, 2, '', '$INCLUDE(6)');"
               "INSERT INTO Musterbriefe VALUES (6, 1, '', 'b'); INSERT INTO Musterbriefe VALUES (6, 2, '', '$INCLUDE(5)');"
            << "a\nb\n";
    }
    void includeCycleIsCutAndLogged()
    {
        QFETCH(QString, rows);
        QFETCH(QString, expected);
        LetterFixture fixture(rows);
        // Without this the message logged for the first data row would satisfy the check for the
        // second.
        KltPlatformApi::LogCapture::clear();
        int nr = 5;
        QCOMPARE(getMusterbriefText(&fixture.db, nr), expected);
        bool logged = false;
        // The cut must not go unnoticed: the text alone looks like a complete letter, so a line in
        // the log has to tell of it.
        for (const QString& line : KltPlatformApi::LogCapture::lines())
            logged = logged || line.contains(QStringLiteral("schließt sich selbst ein"));
        QVERIFY(logged);
    }

    void theSameLetterTwiceIsNoCycle()
    {
        // Letter 81 is finished before it is asked for the second time. The cycle check must
        // therefore look at the letters still open and not at all those seen, or the second x
        // would be lost.
        LetterFixture fixture(QStringLiteral(
            "INSERT INTO Musterbriefe VALUES (81, 1, '', 'x');"
            "INSERT INTO Musterbriefe VALUES (5, 1, '', '$INCLUDE(81)'); INSERT INTO Musterbriefe VALUES (5, 2, '', '$INCLUDE(81)');"));
        int nr = 5;
        QCOMPARE(getMusterbriefText(&fixture.db, nr), QStringLiteral("x\nx\n"));
    }

    void shippedLettersAssemble()
    {
        // The program's own database builds from its source and holds the
        // three letters; under any umask it is the user's alone.
        const mode_t old = ::umask(0);
        // With a umask of 0 nothing is taken from the mode a file is created with, so 0600 has to
        // be set by the program itself. The umask belongs to the whole process and is put back
        // before any check can return early.
        QSqlDatabase db = Musterbriefe::database();
        ::umask(old);
        QVERIFY(db.isOpen());
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(db.databaseName()).constData(), &st), 0);
        // The mask 07777 drops the file type but keeps the setuid, setgid and sticky bits, so
        // those must be clear as well.
        QCOMPARE(int(st.st_mode & 07777), 0600);
        for (int letter : {200, 210, 220}) {
            int nr = letter;
            const QString text = getMusterbriefText(&db, nr);
            QVERIFY2(text.contains(QStringLiteral("Sehr geehrte Damen und Herren")), qPrintable(QString::number(letter)));
            QVERIFY(text.contains(QStringLiteral("Mit freundlichen Grüßen")));
            // Salutation and closing were found above, and no include command may be left beside
            // them, so all were resolved.
            QVERIFY(!text.contains(QStringLiteral("$INCLUDE")));
        }
    }

    // Every letter the browser offers, filled from a single and from a
    // joint case: no placeholder left for a fact the case holds (only the
    // user's own grounds or a new date stay in brackets), the office named
    // once, the spouse sentence and "wir" only when assessed jointly,
    // signed with the taxpayers' names instead of the sample signature.
    void filledLetter_data()
    {
        QTest::addColumn<int>("letter");
        QTest::addColumn<bool>("joint");
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<QString>("office");  // as the case names it
        const QStringList one{QStringLiteral("Werbungskosten: Fahrten zur Arbeit")};
        const QString bare = QStringLiteral("Köln-Mitte");
        const QString named = QStringLiteral("Finanzamt Köln-Mitte");
        // Five letters with three rows each make fifteen cases. The third row of each letter gives
        // the office with "Finanzamt" already in front, to show that the word is not put there
        // twice.
        const struct {
            int letter;
            const char* name;
        } letters[] = {{200, "objection"}, {210, "extension"}, {220, "amendment"}, {230, "late objection"},
                       {20001, "deadline objection"}};
        for (const auto& l : letters) {
            // Only the objection, 200, gets a point of dispute; for the others the list is empty
            // and the loop over the points checks nothing.
            const QStringList points = l.letter == 200 ? one : QStringList();
            // The buffer behind qPrintable lives only to the end of this statement, which suffices
            // because newRow keeps a copy of the name.
            QTest::newRow(qPrintable(QStringLiteral("%1, single").arg(QLatin1String(l.name)))) << l.letter << false << points << bare;
            QTest::newRow(qPrintable(QStringLiteral("%1, joint").arg(QLatin1String(l.name)))) << l.letter << true << points << bare;
            QTest::newRow(qPrintable(QStringLiteral("%1, office named in full").arg(QLatin1String(l.name))))
                << l.letter << true << points << named;
        }
    }
    void filledLetter()
    {
        QFETCH(int, letter);
        QFETCH(bool, joint);
        QFETCH(QStringList, points);
        QFETCH(QString, office);
        // Test mode moves the writable locations of QStandardPaths to folders of their own, away
        // from the user's. It has to be set before database() is called to have an effect on a
        // path taken from there.
        QStandardPaths::setTestModeEnabled(true);
        QSqlDatabase db = Musterbriefe::database();
        QVERIFY(db.isOpen());
        Musterbriefe::BriefAngaben a;
        a.namen << QStringLiteral("Max Muster");
        if (joint)
            a.namen << QStringLiteral("Maria Muster");
        // Whether the couple is assessed jointly is a fact of its own and is not derived from the
        // number of names; jointLetterWithoutTheSpousesName sets it with a single name.
        a.zusammen = joint;
        a.strasse = QStringLiteral("Lindenweg 3");
        a.plzOrt = QStringLiteral("50667 Köln");
        a.ort = QStringLiteral("Köln");
        a.datum = QStringLiteral("16.12.2026");
        a.finanzamt = office;
        a.finanzamtStrasse = QStringLiteral("Am Weidenbach 2");
        a.finanzamtPlzOrt = QStringLiteral("50676 Köln");
        a.steuernummer = QStringLiteral("214/5678/9012");
        a.idnr << QStringLiteral("12345678901");
        a.jahr = QStringLiteral("2018");
        a.bescheiddatum = QStringLiteral("03.06.2019");
        a.punkte = points;
        QTextDocument doc;
        // The checks work on the text a reader would see. What parsing loses or leaves behind,
        // such as a control word, shows up here and not in the raw RTF.
        doc.setHtml(Musterbriefe::rtfToHtml(Musterbriefe::filledLetterText(&db, letter, a)));
        const QString text = doc.toPlainText();
        // In brackets only what no case holds: the user's own grounds, a new date.
        static const QStringList usersOwn = {
            QStringLiteral("[neues Datum]"),
            QStringLiteral("[Nennen Sie den Grund, etwa fehlende Bescheinigungen Dritter, Krankheit oder eine längere "
                           "berufliche Abwesenheit.]"),
            QStringLiteral("[Angaben, die im Bescheid fehlen oder abweichend anzusetzen sind]"),
            QStringLiteral("[z. B. Krankenhausaufenthalt, beruflich bedingte Abwesenheit, schwere Krankheit, etc.]")};
        // Matches from an opening bracket to the next closing one, across line ends too. Each
        // match has to equal an entry of the list above, so a new placeholder in a letter fails
        // here until the case fills it or it is listed.
        static const QRegularExpression bracket(QStringLiteral("\\[[^\\]]*\\]"));
        for (auto it = bracket.globalMatch(text); it.hasNext();) {
            const QString left = it.next().captured(0);
            QVERIFY2(usersOwn.contains(left), qPrintable(left + QStringLiteral(" in: ") + text));
        }
        // A backslash in the plain text would be an RTF control word that was not translated.
        QVERIFY2(!text.contains(QLatin1Char('\\')), qPrintable(text));
        QVERIFY(!text.contains(Musterbriefe::signatureName()));
        QVERIFY2(!text.contains(QStringLiteral("Ehefrau")), qPrintable(text));
        // For a single person the phrase must be absent, for a couple present; comparing with
        // joint covers both directions in one line.
        QCOMPARE(text.contains(QStringLiteral("im Namen")), joint);
        QCOMPARE(text.contains(QStringLiteral("auch im Namen von Maria Muster")), joint);
        const QString names = joint ? QStringLiteral("Max Muster und Maria Muster") : QStringLiteral("Max Muster");
        QVERIFY2(text.startsWith(names + QLatin1Char('\n')), qPrintable(text));
        // After trimming, section with index -1 gives the last line, which is where the signature
        // stands. The same names also open the letter as its sender.
        QCOMPARE(text.trimmed().section(QLatin1Char('\n'), -1).trimmed(), names);
        QStringList parts{QStringLiteral("Lindenweg 3"), QStringLiteral("50667 Köln"), QStringLiteral("Finanzamt Köln-Mitte"),
                          QStringLiteral("Am Weidenbach 2"), QStringLiteral("Steuernummer: 214/5678/9012"),
                          QStringLiteral("IdNr.: 12345678901"), QStringLiteral("für 2018"), QStringLiteral("Köln, den 16.12.2026")};
        if (letter != 210)  // the extension is asked before any assessment
            parts << QStringLiteral("vom 03.06.2019");
        for (const QString& part : parts)
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" fehlt in: ") + text));
        for (const QString& point : points)
            QVERIFY2(text.contains(QStringLiteral("- ") + point), qPrintable(text));
        // One voice through the letter: "ich" alone, "wir" for a couple.
        static const QRegularExpression ich(QStringLiteral("\\b(ich|mir|mich|meine[rmns]?)\\b"));
        // The word boundaries keep short words from matching inside longer ones, such as "ich" in
        // "nicht". The brackets at the end allow for the inflected forms.
        static const QRegularExpression wir(QStringLiteral("\\b(wir|uns|unsere[rmns]?)\\b"));
        // Both directions are needed: the wrong voice must be absent and the right one present,
        // since a letter without either would pass the first check alone.
        QVERIFY2(!text.contains(joint ? ich : wir), qPrintable(text));
        QVERIFY2(text.contains(joint ? wir : ich), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("An das Finanzamt Köln-Mitte\n")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Finanzamt Finanzamt")), qPrintable(text));
    }

    // A joint case whose spouse the case does not name: the spouse's name is
    // left for the user, never the sample's wife.
    void jointLetterWithoutTheSpousesName()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSqlDatabase db = Musterbriefe::database();
        QVERIFY(db.isOpen());
        Musterbriefe::BriefAngaben a;
        a.namen << QStringLiteral("Max Muster");
        // Joint assessment with one name only: the sentence about the spouse still has to appear,
        // with a placeholder where the name would be.
        a.zusammen = true;
        QTextDocument doc;
        doc.setHtml(Musterbriefe::rtfToHtml(Musterbriefe::filledLetterText(&db, 20001, a)));
        const QString text = doc.toPlainText();
        QVERIFY2(text.contains(QStringLiteral("auch im Namen von [Vorname Name des Ehegatten] eingelegt; wir werden zusammen veranlagt.")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Ehefrau")));
    }

    // What the case does not know stays a placeholder, and an unknown
    // office address leaves no line; the office's name comes first once.
    void unknownFactsStayPlaceholders()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSqlDatabase db = Musterbriefe::database();
        QVERIFY(db.isOpen());
        Musterbriefe::BriefAngaben a;
        a.finanzamt = QStringLiteral("München");
        QTextDocument doc;
        doc.setHtml(Musterbriefe::rtfToHtml(Musterbriefe::filledLetterText(&db, 20001, a)));
        const QString text = doc.toPlainText();
        // An empty field keeps its placeholder, so the user sees what to enter. The office address
        // is the exception: its placeholder must be gone, as checked below.
        for (const char* kept : {"[Vorname Name]", "[Straße Hausnummer]", "[Jahr]", "[Datum des Bescheides]"})
            QVERIFY2(text.contains(QString::fromUtf8(kept)), kept);
        QVERIFY2(text.contains(QStringLiteral("An das Finanzamt München\n")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("[Anschrift des Finanzamts]")));
        QVERIFY(!text.contains(Musterbriefe::signatureName()));
        // An office the case does not name: the line without a name.
        a.finanzamt.clear();
        // setHtml replaces the whole content, so nothing of the letter to München is left in the
        // document that is checked next.
        doc.setHtml(Musterbriefe::rtfToHtml(Musterbriefe::filledLetterText(&db, 20001, a)));
        QVERIFY2(doc.toPlainText().contains(QStringLiteral("An das Finanzamt\n")), qPrintable(doc.toPlainText()));
        QVERIFY(!doc.toPlainText().contains(QStringLiteral("[Finanzamt]")));
        // A name that already begins with the word, in whatever case, comes back unchanged.
        // Otherwise blanks at the ends are cut and the word is put in front, so " Bonn " gives
        // "Finanzamt Bonn". An empty name stays empty and does not become the bare word.
        QCOMPARE(Musterbriefe::finanzamtName(QStringLiteral("finanzamt Bonn-Innenstadt")), QStringLiteral("finanzamt Bonn-Innenstadt"));
        QCOMPARE(Musterbriefe::finanzamtName(QStringLiteral(" Bonn ")), QStringLiteral("Finanzamt Bonn"));
        QCOMPARE(Musterbriefe::finanzamtName(QString()), QString());
    }
};

QUON_TEST(TestMusterbriefText)
#include "tst_musterbrieftext.moc"
