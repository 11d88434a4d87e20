#include "letterfixture.h"

#include <services/musterbriefe/musterbriefdoc.h>
#include <services/musterbriefe/patternletter.h>
#include <tests/support/testmain.h>

#include <platform/services/interactiontest.h>

#include <QProcess>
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
        for (int i = 0; i < dialog.tree()->topLevelItemCount(); ++i)
            themes << dialog.tree()->topLevelItem(i)->text(0);
        QCOMPARE(themes, (QStringList{"Der Steuerbescheid ist falsch", "Fristen", "Nachträgliche Änderungen"}));
        QVERIFY(dialog.selectLetter(200));
        QCOMPARE(dialog.currentLetter(), 200);
        const QString shown = dialog.view()->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("lege ich Einspruch ein")), qPrintable(shown));
        QVERIFY(!shown.contains(QStringLiteral("\\par")));

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("einspruch.docx"));
        {
            ScriptGuard script;
            script.expect(Kind::FileSave).title(QStringLiteral("Musterschreiben speichern")).answerValue(target);
            QVERIFY(dialog.saveAsDocx());
        }
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), target, QStringLiteral("word/document.xml")});
        QVERIFY(unzip.waitForFinished(10000));
        const QString document = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY(document.contains(QStringLiteral("Sehr geehrte Damen und Herren,")));
        QVERIFY(document.contains(QStringLiteral("<w:b/>")));
        QVERIFY(!document.contains(QStringLiteral("[MusterBriefText]")));

        // Cancelled: nothing written.
        ScriptGuard script;
        script.expect(Kind::FileSave).cancel();
        QVERIFY(!dialog.saveAsDocx());
    }

    void aTemplateWithoutPlaceholderIsRefused()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!Musterbriefe::writeDocx(dir.filePath(QStringLiteral("fehlt.docx")), dir.filePath(QStringLiteral("x.docx")),
                                         {}, &error));
        QVERIFY(error.contains(QStringLiteral("Vorlage")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.docx"))));
    }
};

QUON_TEST(TestPatternLetter)
#include "tst_patternletter.moc"
