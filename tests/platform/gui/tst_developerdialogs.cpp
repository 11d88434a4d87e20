// The developer's months-of-the-tax-year window and database copy dialog:
// the months a case's dates cover, the note without a case, a window that
// follows the active case; the cash book copied while open equals its
// source, an existing file replaced only after a yes, a cancelled file
// dialog and a target that cannot be written leave everything as it was.
#include <platform/accounting/kontoglobal.h>
#include <platform/core/projektindex.h>
#include <platform/gui/databasecopydlg.h>
#include <platform/gui/monatesteuerjahrdebugdlg.h>
#include <platform/services/interactiontest.h>
#include <platform/system/safefile.h>
#include <tests/support/testmain.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTemporaryDir>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Stores one value under the record path and variable name. The name goes through fromLatin1, so
// text with umlauts belongs in value, which callers pass as a QString.
void set(Steuer* fall, const QString& path, const char* name, const DatenTyp& value)
{
    fall->getVar(QString::fromLatin1(name), path, true)->setValue(value);
}

// 2018: the taxpayer employed from March to August and again from
// November, the spouse on a certificate without days, one child born in
// May 2018 and one in 2010, married since July.
Steuer* monthsCase()
{
    // The case goes into the active slot. The tests drop the returned pointer and let the window
    // find the case there.
    Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
    fall->setSteuerjahr(2018);
    // The number in the last bracket keeps the two employments apart: m.arg(0) gives the record
    // ending in Sts0003_[0], m.arg(1) the one ending in Sts0003_[1]. The second gets no
    // BeschaeftigtBis, which makes it the open-ended employment that the November and December
    // rows rely on.
    const QString m = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_[%1]");
    set(fall, m.arg(0), "Arbeitgeber", QStringLiteral("Bäckerei Korn"));
    set(fall, m.arg(0), "BeschaeftigtVon", QDate(2018, 3, 1));
    set(fall, m.arg(0), "BeschaeftigtBis", QDate(2018, 8, 31));
    set(fall, m.arg(1), "Arbeitgeber", QStringLiteral("Stadtwerke"));
    set(fall, m.arg(1), "BeschaeftigtVon", QDate(2018, 11, 15));
    set(fall, QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_[0]"), "Bruttoarbeitslohn", EuroType::fromCents(100000));
    set(fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), "ki1_Vorname", QStringLiteral("Lena"));
    set(fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), "ki1_Geburtsdatum", QDate(2018, 5, 20));
    set(fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}"), "ki1_Vorname", QStringLiteral("Tom"));
    set(fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}"), "ki1_Geburtsdatum", QDate(2010, 9, 1));
    set(fall, QStringLiteral("Aa_[M]\\Aa0001_"), "aa1_VerheiratetSeit", QDate(2018, 7, 14));
    return fall;
}

// Builds one turnover. The amount is in signed cents: 119000 is 1190.00 coming in, -80000 is
// 800.00 going out. The text is decoded as UTF-8 because one of the purposes contains umlauts.
STBStruct turnover(const QDate& day, qint64 cents, const char* text)
{
    STBStruct r;
    r.konto = QStringLiteral("DE44500105175407324931");
    r.datum = day;
    r.betrag = EuroType::fromCents(cents);
    r.gegenpartei = QStringLiteral("Kundin");
    r.verwendungszweck = QString::fromUtf8(text);
    r.importart = 2;
    return r;
}

// A cash-basis case whose cash book holds three turnovers.
KontoGlobal* cashCase()
{
    Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
    fall->setModi(0x200);
    fall->setSteuerjahr(2019);
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    QList<STBStruct> rows{turnover(QDate(2019, 1, 15), 119000, "Rechnung 2019-001"),
                          turnover(QDate(2019, 2, 1), -80000, "Miete Atelier"),
                          turnover(QDate(2019, 3, 5), 5000, "Privateinlage äöü")};
    book->updateUmsatz(1, &rows);
    return book;
}

// The turnovers of a cash book, row by row.
QStringList umsaetze(QSqlDatabase& db)
{
    QStringList out;
    QSqlQuery q(db);
    // Sorting by the first column makes the lists of two databases comparable whatever order the
    // rows are stored in. SELECT * takes in the columns as they are, so a column missing from a
    // copy would change the joined rows. A failed query gives an empty list, the same as an empty
    // table.
    q.exec(QStringLiteral("SELECT * FROM eurUmsatz ORDER BY 1"));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i).toString();
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

// The same of a file, opened read-only.
QStringList umsaetze(const QString& file)
{
    QStringList out;
    const QString name = QStringLiteral("kopie-pruefen");
    {
        // The handle lives in its own block because Qt wants no QSqlDatabase or query left on a
        // connection when removeDatabase is called. The connection has its own name, so the
        // default connection stays untouched.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Opened for writing, SQLite would create a missing file. Read-only, a missing copy fails
        // to open and the result is an empty list.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open())
            out = umsaetze(db);
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Gives the raw bytes of a file. One that cannot be opened reads as empty, so comparing with known
// content also fails when the file is gone.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The tests share no members. What connects them to the dialogs is the program-wide active case,
// so a test sets up its case first and then builds the dialog, except where the change of case is
// itself under test.
class TestDeveloperDialogs : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this after each data row, when the row's dialog, a local of the test function,
    // is already destroyed. The next row therefore starts without a case, which the "no case" row
    // and followsTheActiveCase depend on.
    void cleanup()
    {
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
    }

    void monthsOfTheCase_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QStringList>("row");
        // The spouse's certificate has neither an employer's name nor days. It is expected under
        // this substitute name and in all twelve months.
        const QString wife = QStringLiteral("Bescheinigung 1");
        const QString married = QStringLiteral("verheiratet / verpartnert (seit 14.07.2018)");
        QTest::newRow("January") << 1 << QStringList{"01/2018", "", wife, "Tom", ""};
        QTest::newRow("first month employed") << 3 << QStringList{"03/2018", "Bäckerei Korn", wife, "Tom", ""};
        // Lena, born on 20 May, counts for the whole of May. January and March list Tom alone.
        QTest::newRow("month of birth") << 5 << QStringList{"05/2018", "Bäckerei Korn", wife, "Lena, Tom", ""};
        QTest::newRow("married in the month") << 7 << QStringList{"07/2018", "Bäckerei Korn", wife, "Lena, Tom", married};
        QTest::newRow("last month employed") << 8 << QStringList{"08/2018", "Bäckerei Korn", wife, "Lena, Tom", married};
        QTest::newRow("between employments") << 9 << QStringList{"09/2018", "", wife, "Lena, Tom", married};
        // Work that starts on 15 November counts for the whole month, and without an end date it
        // runs on into December.
        QTest::newRow("from the middle of the month, open end")
            << 11 << QStringList{"11/2018", "Stadtwerke", wife, "Lena, Tom", married};
        QTest::newRow("December") << 12 << QStringList{"12/2018", "Stadtwerke", wife, "Lena, Tom", married};
    }
    void monthsOfTheCase()
    {
        QFETCH(int, month);
        QFETCH(QStringList, row);
        monthsCase();
        kxMonateSteuerjahrDebugDlg dialog;
        dialog.show();
        QTableWidget* t = dialog.table();
        QCOMPARE(t->rowCount(), 12);
        QCOMPARE(t->columnCount(), kxMonateSteuerjahrDebugDlg::columnTitles().size());
        QStringList shown;
        // Row 0 is January, hence month - 1. A cell without an item is read as empty text, so it
        // matches the "" in the expected row.
        for (int c = 0; c < t->columnCount(); ++c)
            shown << (t->item(month - 1, c) ? t->item(month - 1, c)->text() : QString());
        QCOMPARE(shown, row);
        QCOMPARE(dialog.noteLabel()->text(), QStringLiteral("Steuerjahr 2018"));
    }

    // Without a case: the note and no rows; a case opened later is read.
    void followsTheActiveCase()
    {
        kxMonateSteuerjahrDebugDlg dialog;
        dialog.show();
        QCOMPARE(dialog.noteLabel()->text(), QStringLiteral("Kein Fall geöffnet."));
        QCOMPARE(dialog.table()->rowCount(), 0);
        monthsCase();
        // QTRY_COMPARE keeps the event loop running until the value fits or its time is up, so the
        // window may notice the new case with a delay.
        QTRY_COMPARE(dialog.table()->rowCount(), 12);
        QCOMPARE(dialog.table()->item(0, 0)->text(), QStringLiteral("01/2018"));
        // Another case in the slot: its year.
        kx_neuesProjekt(ProjektIndex::activeIndex())->setSteuerjahr(2019);
        // The table already has 12 rows from the former case, so waiting for the row count would
        // succeed at once on old data. The year in the first cell tells the two cases apart.
        QTRY_COMPARE(dialog.table()->item(0, 0)->text(), QStringLiteral("01/2019"));
        QCOMPARE(dialog.table()->item(0, 1)->text(), QString());
        kx_deleteAllSteuerPtr();
        QTRY_COMPARE(dialog.noteLabel()->text(), QStringLiteral("Kein Fall geöffnet."));
        QCOMPARE(dialog.table()->rowCount(), 0);
    }

    void copyOffersTheCashBookOnly_data()
    {
        QTest::addColumn<int>("kind"); // 0 none, 1 case without cash book, 2 cash-basis case
        QTest::addColumn<QString>("note");
        QTest::newRow("no case") << 0 << "Kein Fall geöffnet.";
        QTest::newRow("case without cash book") << 1 << "keine Datenbank";
        QTest::newRow("cash-basis case") << 2 << "im geöffneten Zustand";
    }
    // The note is compared by a part of its text. The copy button and the list of sources must
    // agree with it: enabled with one entry for kind 2, disabled with none for kinds 0 and 1.
    void copyOffersTheCashBookOnly()
    {
        QFETCH(int, kind);
        QFETCH(QString, note);
        if (kind == 1)
            monthsCase();
        if (kind == 2)
            QVERIFY(cashCase());
        kxDatabaseCopyDlg dialog;
        QVERIFY2(dialog.noteLabel()->text().contains(note), qPrintable(dialog.noteLabel()->text()));
        QCOMPARE(dialog.copyButton()->isEnabled(), kind == 2);
        QCOMPARE(dialog.sources()->count(), kind == 2 ? 1 : 0);
        if (kind == 2)
            QCOMPARE(dialog.sources()->currentText(), QStringLiteral("Kassenbuch"));
    }

    void copyOfTheCashBook_data()
    {
        QTest::addColumn<bool>("existing");  // a file stands at the target
        QTest::addColumn<QString>("replace"); // the answer to the question, empty: none asked
        QTest::addColumn<bool>("copied");
        QTest::addColumn<bool>("failBeforeRename"); // the copy fails just before it takes the target's name
        QTest::newRow("new file") << false << QString() << true << false;
        QTest::newRow("existing file replaced after yes") << true << QStringLiteral("Ja") << true << false;
        QTest::newRow("existing file kept after no") << true << QStringLiteral("Nein") << false << false;
        QTest::newRow("existing file kept whole by a failed copy") << true << QStringLiteral("Ja") << false << true;
    }
    // The script is filled in the order the questions should come: the file dialog, the question
    // about an existing file, then the outcome. After "Nein" neither outcome flag is set, so no
    // further message is expected.
    void copyOfTheCashBook()
    {
        QFETCH(bool, existing);
        QFETCH(QString, replace);
        QFETCH(bool, copied);
        QFETCH(bool, failBeforeRename);
        QTemporaryDir dir;
        KontoGlobal* book = cashCase();
        QVERIFY(book && book->GetDBConnectKonto_Ptr());
        const QStringList source = umsaetze(*book->GetDBConnectKonto_Ptr());
        // Makes sure there is something to compare. With an empty source, an unreadable copy,
        // which also gives an empty list, would pass as equal.
        QCOMPARE(source.size(), 3);
        const QList<CaseDocument> documentsBefore = GetSteuerPtr(ProjektIndex::activeIndex())->documents();
        const QString target = dir.filePath(QStringLiteral("kopie.sqlite"));
        if (existing) {
            // The old content is plain text and no SQLite database, so turnovers read from the
            // target later can only come from the copy. The file is closed at the end of this
            // block, before the dialog touches the target.
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("alter Inhalt");
        }
        kxDatabaseCopyDlg dialog;
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).title(QStringLiteral("Datenbank kopieren")).answerValue(target);
        if (!replace.isEmpty())
            script.expect(Kind::Message).title(QStringLiteral("Frage")).text(QStringLiteral("gibt es schon")).answer(replace);
        if (copied)
            script.expect(Kind::Message)
                .title(QStringLiteral("Hinweis"))
                .text(QStringLiteral("Die Datenbank \"Kassenbuch\" wurde nach \"%1\" kopiert.").arg(target));
        if (failBeforeRename)
            script.expect(Kind::Message)
                .title(QStringLiteral("Fehler"))
                .text(QStringLiteral("eine frühere Datei dieses Namens ist unverändert"));
        KltSafeFile::setFailBeforeRename(failBeforeRename ? 1 : 0);
        dialog.copyButton()->click();
        // Reset before the first check after the click. A failing QVERIFY returns from the
        // function at once and would leave the forced failure switched on for later rows.
        KltSafeFile::setFailBeforeRename(0);
        QVERIFY(script.verify());
        // Both rows that copy nothing start with an existing file, so the other branch can expect
        // the old bytes.
        if (copied)
            QCOMPARE(umsaetze(target), source);
        else
            QCOMPARE(readAll(target), QByteArray("alter Inhalt"));
        // Only the target (no fresh file left beside it), and the case as it was.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kopie.sqlite"});
        QVERIFY(GetSteuerPtr(ProjektIndex::activeIndex())->documents() == documentsBefore);
        QCOMPARE(umsaetze(*book->GetDBConnectKonto_Ptr()), source);
    }

    void cancelledFileDialogDoesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(cashCase());
        kxDatabaseCopyDlg dialog;
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).title(QStringLiteral("Datenbank kopieren")).cancel();
        dialog.copyButton()->click();
        QVERIFY(script.verify());
        // The file dialog was the one thing asked: no message follows a cancel.
        QCOMPARE(script.asked().size(), 1);
    }

    void targetThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        // Linux lets nobody create a file directly in /proc, not even root, so this row does not
        // depend on the user running the test.
        QTest::newRow("folder without files of its own") << "/proc/kopie.sqlite"
            << "Die Datei /proc/kopie.sqlite konnte nicht geschrieben werden; eine frühere Datei dieses Namens ist "
               "unverändert. Am Speicherort darf nicht geschrieben werden (schreibgeschützt oder keine Berechtigung).";
        QTest::newRow("missing folder") << "/nicht/vorhanden/kopie.sqlite" << "Den Ordner \"/nicht/vorhanden\" gibt es nicht.";
    }
    void targetThatCannotBeWritten()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QVERIFY(cashCase());
        // /proc has files of its own, so the listing is compared with an earlier one instead of
        // with an empty list. For the missing folder both listings are empty.
        const QStringList before = QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        kxDatabaseCopyDlg dialog;
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).answerValue(target);
        script.expect(Kind::Message)
            .title(QStringLiteral("Fehler"))
            .text(QStringLiteral("Die Datenbank \"Kassenbuch\" konnte nicht nach \"%1\" kopiert werden. %2").arg(target, reason));
        dialog.copyButton()->click();
        QVERIFY(script.verify());
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden), before);
    }

    // The copy refuses paths it must not write.
    void copyRefusesTargets_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("relative path") << 0 << "Das Ziel ist kein vollständiger Dateipfad.";
        QTest::newRow("the database itself") << 1 << "Das Ziel ist die Datenbank selbst.";
        QTest::newRow("a folder") << 2 << "Das Ziel ist keine Datei.";
    }
    void copyRefusesTargets()
    {
        QFETCH(int, kind);
        QFETCH(QString, why);
        QTemporaryDir dir;
        KontoGlobal* book = cashCase();
        QSqlDatabase* db = book->GetDBConnectKonto_Ptr();
        QVERIFY(db);
        // Kind 0 is a bare file name without a folder, kind 1 the file the open cash book works
        // on, kind 2 an existing folder.
        const QString target = kind == 0 ? QStringLiteral("kopie.sqlite") : kind == 1 ? book->workingFile() : dir.path();
        const QByteArray before = kind == 1 ? readAll(target) : QByteArray();
        QString reason;
        // Calls the copy directly, without the dialog, so the refusal must come from copyDatabase
        // itself and its wording arrives through reason.
        QVERIFY(!kxDatabaseCopyDlg::copyDatabase(*db, target, &reason));
        QCOMPARE(reason, why);
        if (kind == 1)
            QCOMPARE(readAll(target), before);
        if (kind == 2)
            QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
};

// The moc file is included below because a class with Q_OBJECT is declared in this source file and
// not in a header.
QUON_TEST(TestDeveloperDialogs)
#include "tst_developerdialogs.moc"
