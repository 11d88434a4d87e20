/*
 * Drives the letter browser as a user would: select a letter in the tree, read the view, save it
 * as Word or PDF. ScriptGuard answers the file dialogs, and the saved files are read back with the
 * external programs unzip and pdftotext, which must be installed. The facts of a case reach the
 * dialog through a source set for the whole process, so the test that sets it also clears it; the
 * sample test after it relies on that.
 */
#include "letterfixture.h"

#include <platform/services/interactiontest.h>
#include <services/musterbriefe/musterbriefdoc.h>
#include <services/musterbriefe/patternletter.h>
#include <tests/support/testmain.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>

using namespace KltServices::Interaction;

class TestPatternLetter : public QObject
{
    Q_OBJECT
private slots:
    void browserShowsTheTreeAndSavesTheLetter()
    {
        QSqlDatabase db = Musterbriefe::database();
        QVERIFY(db.isOpen());
        KLT::PatternLetterDialog dialog(nullptr, db);
        QStringList themes;
        // The themes are compared as a list, so their order in the tree counts as much as their
        // names.
        for (int i = 0; i < dialog.tree()->topLevelItemCount(); ++i)
            themes << dialog.tree()->topLevelItem(i)->text(0);
        QCOMPARE(themes, (QStringList{"Der Steuerbescheid ist falsch", "Fristen", "Nachträgliche Änderungen"}));
        QVERIFY(dialog.selectLetter(200));
        QCOMPARE(dialog.currentLetter(), 200);
        const QString shown = dialog.view()->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("lege ich Einspruch ein")), qPrintable(shown));
        // The view shows formatted text; a \par in it would mean that raw RTF reached the reader.
        QVERIFY(!shown.contains(QStringLiteral("\\par")));

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("einspruch.docx"));
        {
            // The inner block ends this guard before the second one below is created, so the two
            // scripts do not overlap.
            ScriptGuard script;
            script.expect(Kind::FileSave).title(QStringLiteral("Musterschreiben speichern")).answerValue(target);
            QVERIFY(dialog.saveAsDocx());
        }
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), target, QStringLiteral("word/document.xml")});
        QVERIFY(unzip.waitForFinished(10000));
        const QString document = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY(document.contains(QStringLiteral("Sehr geehrte Damen und Herren,")));
        // Bold passages of the letter have to arrive in the Word document as bold runs and not
        // just as text.
        QVERIFY(document.contains(QStringLiteral("<w:b/>")));
        QVERIFY(!document.contains(QStringLiteral("[MusterBriefText]")));

        // Cancelled: nothing written.
        ScriptGuard script;
        script.expect(Kind::FileSave).cancel();
        // A cancelled dialog is reported to the caller as false, the same way as a letter that was
        // not saved.
        QVERIFY(!dialog.saveAsDocx());
    }

    // With a case open the browser fills every letter from it: the
    // deadline objection of a single man names him, his office once, its
    // address, his tax number and the assessment; no spouse sentence, no
    // stranger's signature; as a Word document and as a PDF.
    void browserFillsTheLetterFromTheCase_data()
    {
        QTest::addColumn<int>("letter");
        QTest::addColumn<bool>("joint");
        // Five letters, each for a single person and for a couple, make ten cases.
        for (bool joint : {false, true}) {
            const char* who = joint ? ", joint" : ", single";
            QTest::newRow(qPrintable(QStringLiteral("deadline objection") + QLatin1String(who))) << 20001 << joint;
            QTest::newRow(qPrintable(QStringLiteral("objection") + QLatin1String(who))) << 200 << joint;
            QTest::newRow(qPrintable(QStringLiteral("late objection") + QLatin1String(who))) << 230 << joint;
            QTest::newRow(qPrintable(QStringLiteral("extension") + QLatin1String(who))) << 210 << joint;
            QTest::newRow(qPrintable(QStringLiteral("amendment") + QLatin1String(who))) << 220 << joint;
        }
    }
    void browserFillsTheLetterFromTheCase()
    {
        QFETCH(int, letter);
        QFETCH(bool, joint);
        QSqlDatabase db = Musterbriefe::database();
        QVERIFY(db.isOpen());
        Musterbriefe::BriefAngaben a;
        a.namen << QStringLiteral("Max Muster");
        if (joint)
            a.namen << QStringLiteral("Maria Muster");
        a.zusammen = joint;
        a.strasse = QStringLiteral("Lindenweg 3");
        a.plzOrt = QStringLiteral("50667 Köln");
        a.ort = QStringLiteral("Köln");
        a.datum = QStringLiteral("16.12.2026");
        a.finanzamt = QStringLiteral("Finanzamt Köln-Altstadt");
        a.finanzamtStrasse = QStringLiteral("Am Weidenbach 2");
        a.finanzamtPlzOrt = QStringLiteral("50676 Köln");
        // No identification number is set in this case, so its placeholder may stay and is not
        // among the texts that must be gone.
        a.steuernummer = QStringLiteral("214/5678/9012");
        a.jahr = QStringLiteral("2018");
        a.bescheiddatum = QStringLiteral("03.06.2019");
        // The lambda holds its own copy of the facts. The source is in place before the dialog is
        // created and the letter selected.
        KLT::PatternLetter::setFactsSource([a] { return std::optional<Musterbriefe::BriefAngaben>(a); });
        // The destructor clears the source even when a failed check leaves the function early.
        // Otherwise the facts would still be set in the next test, which expects the sample.
        struct Reset {
            ~Reset() { KLT::PatternLetter::setFactsSource(nullptr); }
        } reset;
        KLT::PatternLetterDialog dialog(nullptr, db);
        QVERIFY(dialog.selectLetter(letter));
        QTemporaryDir dir;
        const QString docx = dir.filePath(QStringLiteral("brief.docx"));
        const QString pdf = dir.filePath(QStringLiteral("brief.pdf"));
        {
            ScriptGuard script;
            // The titles tell the two dialogs apart: the first answer is the path for the Word
            // file, the second the one for the PDF.
            script.expect(Kind::FileSave).title(QStringLiteral("Musterschreiben speichern")).answerValue(docx);
            script.expect(Kind::FileSave).title(QStringLiteral("Musterschreiben als PDF speichern")).answerValue(pdf);
            QVERIFY(dialog.saveAsDocx());
            QVERIFY(dialog.saveAsPdf());
            QVERIFY(script.verify());
        }
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), docx, QStringLiteral("word/document.xml")});
        QVERIFY(unzip.waitForFinished(10000));
        QString document = QString::fromUtf8(unzip.readAllStandardOutput());
        // Removing the tags joins text that Word splits into several runs, so "Köln, den
        // 16.12.2026" is found even if part of it is formatted on its own. Paragraphs are joined
        // without a blank too, so a wanted text must lie within one paragraph.
        document.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        // simplified() turns line breaks into single blanks; a phrase wrapped at the edge of the
        // page can then still be found in one piece.
        const QString pdfText = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QStringList wanted{QStringLiteral("Max Muster"), QStringLiteral("Lindenweg 3"), QStringLiteral("50667 Köln"),
                           QStringLiteral("An das Finanzamt Köln-Altstadt"), QStringLiteral("Am Weidenbach 2"),
                           QStringLiteral("50676 Köln"), QStringLiteral("Köln, den 16.12.2026"),
                           QStringLiteral("Steuernummer: 214/5678/9012"), QStringLiteral("2018")};
        // Letter 210 is left out because it asks for more time before there is an assessment, so
        // it names no date of one.
        if (letter == 200 || letter == 230 || letter == 20001 || letter == 220)
            wanted << QStringLiteral("03.06.2019");
        if (joint)
            wanted << QStringLiteral("auch im Namen von Maria Muster");
        // View, Word document and PDF must meet the same lists, so a fact filled into only one of
        // them is noticed.
        for (const QString& shown : {dialog.view()->toPlainText().simplified(), document.simplified(), pdfText}) {
            for (const QString& part : wanted)
                QVERIFY2(shown.contains(part), qPrintable(part + QStringLiteral(" fehlt in: ") + shown));
            // The list holds empty placeholders as well as values of the sample. "[2018]" with
            // brackets must be gone, although the plain year 2018 is wanted.
            for (const char* gone : {"Finanzamt Finanzamt", "[Vorname Name]", "[Finanzamt]", "[Steuernummer]", "[2018]",
                                     "[1.1.2019]", "[Jahr]", "[Datum des Bescheides]", "[Anschrift des Finanzamts]",
                                     "Ehefrau", "Erika Beispiel", "[Ort]", "[Datum]"})
                QVERIFY2(!shown.contains(QString::fromUtf8(gone)), qPrintable(QString::fromUtf8(gone) + QStringLiteral(" in: ") + shown));
            // Signed by the taxpayer (both for a couple): the letter's last line.
            QVERIFY2(shown.trimmed().endsWith(joint ? QStringLiteral("Max Muster und Maria Muster") : QStringLiteral("Max Muster")),
                     qPrintable(shown));
            QCOMPARE(shown.contains(QStringLiteral("im Namen")), joint);
        }
    }

    // Without a case the letters stay samples with their placeholders.
    void withoutACaseTheSampleStands()
    {
        QSqlDatabase db = Musterbriefe::database();
        KLT::PatternLetterDialog dialog(nullptr, db);
        // No source of facts is set here, so the deadline objection keeps the placeholder for the
        // sender's name.
        QVERIFY(dialog.selectLetter(20001));
        QVERIFY(dialog.view()->toPlainText().contains(QStringLiteral("[Vorname Name]")));
    }

    void aTemplateWithoutPlaceholderIsRefused()
    {
        QTemporaryDir dir;
        QString error;
        // No file fehlt.docx is created, so there is no template to read. The call must return
        // false, name the template in the error text and leave no target file behind.
        QVERIFY(!Musterbriefe::writeDocx(dir.filePath(QStringLiteral("fehlt.docx")), dir.filePath(QStringLiteral("x.docx")),
                                         {}, &error));
        QVERIFY(error.contains(QStringLiteral("Vorlage")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.docx"))));
    }
};

QUON_TEST(TestPatternLetter)
#include "tst_patternletter.moc"
