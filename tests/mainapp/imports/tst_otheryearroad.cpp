// From the program's own start-up: a 2018 return whose booking table holds
// donations of 2017 and 2025 beside the 2018 one, all three in the donation
// line, as imports made before the year was checked left it. Opened, the
// case tells how many bookings of other years it holds and that they count
// for no line; the line is the 2018 donation and what was typed beside it,
// worked by hand. "Anzeigen" lists them; "Entfernen..." removes them after a
// question. Saved and opened again, nothing is said and the line stays.
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <services/finance/overview/otheryearbookings.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QPushButton>
#include <QTableWidget>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

const QString Record = QStringLiteral("So_[M]\\So0001_");

// The 2018 case as the old imports left it: 10,00 typed into the donation
// line, then the three donations put into it (the case knew no year then).
QString writeOldCase(const QString& path)
{
    Steuer fall;
    fall.setModi(0x1);
    fall.setSteuerjahr(0);
    fall.GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)->getVar(QStringLiteral("aa1_Name"), QString(), true)
        ->setValue(DatenTyp(QStringLiteral("Muster")));
    const KLT::BankCsvResult read = KLT::BankCsvReader::read(
        QStringLiteral("IBAN;DE02120300000000202051\nBuchungstag;Empfänger;Verwendungszweck;Betrag\n"
                       "01.03.2018;Deutsches Rotes Kreuz;Spende 2018;-135,00\n"
                       "10.02.2025;Deutsches Rotes Kreuz;Spende 2025;-40,00\n"
                       "30.12.2017;Tierheim Nord;Spende 2017;-20,00\n")
            .toUtf8());
    if (!read.ok())
        return QString();
    QList<KLT::BoxItem> items = read.boxItems();
    for (KLT::BoxItem& item : items)
        item.setCategory(QStringLiteral("2030256"));
    Sks0001_ table(&fall);
    int c1 = 0, c2 = 0, c3 = 0;
    if (table.setBookingsFromCSV(read.account, items, c1, c2, c3) != KLT::ImportBoxItemNoError)
        return QString();
    fall.getVar(QStringLiteral("Spenden"), Record, true)->setValue(DatenTyp(EuroType::fromCents(1000)));
    if (!table.assignBoxItems(table.boxItems(KLT::BoxItem::TypeBooking), Record, QStringLiteral("Spenden")))
        return QString();
    fall.setSteuerjahr(2018);
    QString error;
    if (CaseFile::writeCase(path, fall, FilePropertiesDict(), &error) != 0) {
        qWarning() << error;
        return QString();
    }
    return path;
}

qint64 donationLine()
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    const Variable* v = steuer ? steuer->getVar(QStringLiteral("Spenden"), Record) : nullptr;
    return v ? v->value().toEuro().cents() : -1;
}

int bookingsOfCase()
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    return steuer ? Sks0001_(steuer).count() : -1;
}

} // namespace

class TestOtherYearRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }
    void keptOutToldAndRemoved();
};

void TestOtherYearRoad::keptOutToldAndRemoved()
{
    QuonFixture fixture;
    const QString file = writeOldCase(fixture.dir.filePath(QStringLiteral("spenden-2018.quon")));
    QVERIFY(!file.isEmpty());
    const QString shots = screenshotDir(fixture.dir.path()).path();

    QStringList unexpected;
    Interaction::ScriptGuard script([&unexpected](const QString& m) { unexpected << m; });
    int listed = -1;
    QStringList days;
    qint64 lineOnOpen = -1, lineAfter = -1, lineAgain = -1;
    int bookingsOnOpen = -1, bookingsAfter = -1, bookingsAgain = -1;
    script.expect(Kind::Message)
        .title(QStringLiteral("Buchungen anderer Jahre"))
        .text(QStringLiteral("Der Fall enthält 2 Buchungen, die nicht aus dem Steuerjahr 2018 stammen. Sie zählen nicht für "
                             "die Steuererklärung 2018. 2 davon standen in Formularzeilen und wurden aus ihnen herausgenommen. "
                             "Gelöscht wurde nichts"))
        .answer(QStringLiteral("Anzeigen"));
    script.expect(Kind::Dialog).title(QStringLiteral("Buchungen anderer Jahre")).onDialog([&](QDialog* d) {
        auto* dialog = qobject_cast<KLT::OtherYearBookingsDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        // Opened and told, before anything is removed.
        lineOnOpen = donationLine();
        bookingsOnOpen = bookingsOfCase();
        listed = dialog->table()->rowCount();
        for (int row = 0; row < listed; ++row)
            days << dialog->table()->item(row, 0)->text() + QLatin1Char(' ') + dialog->table()->item(row, 3)->text();
        dialog->show();
        dialog->grab().save(QDir(shots).filePath(QStringLiteral("buchungen-anderer-jahre.png")));
        dialog->removeButton()->click();
        return dialog->result();
    });
    script.expect(Kind::Message).title(QStringLiteral("Buchungen entfernen"))
        .text(QStringLiteral("Sollen die 2 Buchungen anderer Jahre aus dem Fall entfernt werden?")).answer(QStringLiteral("Ja"));

    const QString saved = fixture.dir.filePath(QStringLiteral("spenden-2018-bereinigt.quon"));
    ProgramRun run;
    run.then([&] { run.check(mainWindow()->openCaseFile(file, 0, false) != 0, QStringLiteral("Fall geöffnet")); })
        .thenWhen([&] { return script.pending() == 0; }, QStringLiteral("Buchungen entfernt"), [&] {
            lineAfter = donationLine();
            bookingsAfter = bookingsOfCase();
            run.check(mainWindow()->saveProjectByPath(saved), QStringLiteral("gespeichert"));
        })
        .then([&] { run.check(mainWindow()->openCaseFile(saved, 0, false) != 0, QStringLiteral("wieder geöffnet")); })
        .then([] {})
        .then([&] {
            lineAgain = donationLine();
            bookingsAgain = bookingsOfCase();
        });
    QCOMPARE(run.run(), StillRunning);
    QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
    QVERIFY(script.verify());
    // On opening, before anything is removed: 10,00 typed + 135,00 of 2018;
    // the 40,00 of 2025 and the 20,00 of 2017 count no longer, but are kept.
    QCOMPARE(lineOnOpen, qint64(14500));
    QCOMPARE(bookingsOnOpen, 3);
    QCOMPARE(listed, 2);
    QVERIFY2(days.join('|').contains(QStringLiteral("10.02.2025 -40,00 €")), qPrintable(days.join('|')));
    QVERIFY2(days.join('|').contains(QStringLiteral("30.12.2017 -20,00 €")), qPrintable(days.join('|')));
    // Removed on the user's word: the line stays as it was.
    QCOMPARE(lineAfter, qint64(14500));
    QCOMPARE(bookingsAfter, 1);
    QCOMPARE(lineAgain, qint64(14500));
    QCOMPARE(bookingsAgain, 1);
}

QUON_TEST(TestOtherYearRoad)
#include "tst_otheryearroad.moc"
