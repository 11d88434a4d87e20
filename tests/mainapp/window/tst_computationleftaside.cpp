// The computation's pages of a case with bank bookings, from the program's
// own start-up: the user opens the case and clicks "Berechnung im Detail"
// and "Erstattung oder Nachzahlung" in the navigation. The list "Nicht
// berücksichtigt" on the page names the one entry the user typed that the
// computation leaves aside (the saver's lump sum, which it sets itself) and
// no booking: bookings reach the return through their categories.
#include <platform/core/globalinst.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxnaviview.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

#include <QTextBrowser>
#include <QTreeWidgetItemIterator>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// A case of 2018 with a wage, the saver's lump sum typed in and `bookings`
// bank bookings of one account (a third of them categorised), saved to path.
QString writeCaseWithBookings(const QString& path, int bookings)
{
    Steuer* s = WrittenCase::newNamedCase(path, 2018, QStringLiteral("Erika"));
    WrittenCase::setValue(s, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn"),
                          DatenTyp(EuroType::fromCents(4235000)));
    WrittenCase::setValue(s, QStringLiteral("Kap_[M]\\Kap0001_"), QStringLiteral("SparerPauschbetrag"),
                          DatenTyp(EuroType::fromCents(5000)));
    QList<KLT::BoxItem> items;
    for (int i = 0; i < bookings; ++i) {
        KLT::BoxItem b(KLT::BoxItem::TypeBooking, QStringLiteral("csv-%1").arg(i, 20, 16, QLatin1Char('0')));
        b.setDate(QDate(2018, 1, 1).addDays(i % 365));
        b.setAmount(EuroType::fromCents(-1500 - i));
        b.setPerson(QStringLiteral("Stadtwerke"));
        b.setPurpose({QStringLiteral("Rechnung %1").arg(i)});
        if (i % 3 == 0)
            b.setCategory(QStringLiteral("2060000"));
        items << b;
    }
    KLT::BookingAccount account;
    account.setID(QStringLiteral("DE44500105175407324931"));
    int first = 0, second = 0, third = 0;
    Sks0001_(s).setBookingsFromCSV(account, items, first, second, third);
    if (second != bookings)
        return QString();
    return WrittenCase::saveNamedCase(path);
}

bool openNode(const QString& path)
{
    auto* navi = qobject_cast<kxNaviView*>(mainWindow()->mainNaviView());
    if (!navi)
        return false;
    for (QTreeWidgetItemIterator it(navi->treeWidget()); *it; ++it)
        if (const kxNaviNode* n = navi->nodeById((*it)->data(0, Qt::UserRole).toInt()))
            if (n->path == path)
                return navi->activateNode(n->id);
    return false;
}

// The lines of the list "Nicht berücksichtigt" as the page shows them.
QStringList leftAside()
{
    FormularApp* app = shownForm(mainWindow());
    auto* text = app ? app->findChild<QTextBrowser*>(QStringLiteral("steuerergebnis")) : nullptr;
    if (!text || !text->isVisible())
        return {QStringLiteral("<kein Ergebnis>")};
    const QString shown = text->toPlainText();
    const int at = shown.lastIndexOf(QStringLiteral("Nicht berücksichtigt"));
    if (at < 0)
        return {QStringLiteral("<keine Liste>")};
    QStringList lines = shown.mid(at).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeFirst();
    return lines;
}

} // namespace

class TestComputationLeftAside : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void theListHoldsWhatWasTypedAndNoBooking_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<int>("bookings");
        QTest::newRow("Berechnung im Detail, 5 Buchungen") << QStringLiteral("STEUER[M]\\Y400") << 5;
        QTest::newRow("Erstattung oder Nachzahlung, 5 Buchungen") << QStringLiteral("STEUER[M]\\Y500") << 5;
        QTest::newRow("Berechnung im Detail, 2000 Buchungen") << QStringLiteral("STEUER[M]\\Y400") << 2000;
    }

    void theListHoldsWhatWasTypedAndNoBooking()
    {
        QFETCH(QString, node);
        QFETCH(int, bookings);
        QuonFixture fixture;
        const QString file = writeCaseWithBookings(fixture.dir.filePath(QStringLiteral("Erika Muster 2018.quon")), bookings);
        QVERIFY(!file.isEmpty());
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(file);
        ProgramRun run;
        QStringList lines;
        int held = 0;
        run.thenCommand(3061)
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) && !startCenterShown(); },
                      QStringLiteral("Fall geöffnet"), [&] {
                          held = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count();
                          run.check(openNode(node), node);
                      })
            .then([&] { lines = leftAside(); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(held, bookings);
        const QString all = lines.join(QLatin1Char('\n'));
        // The one entry typed that the computation does not take, with the reason.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("Den Sparer-Pauschbetrag setzt die Berechnung selbst an.")), qPrintable(all));
        for (const char* booking : {"Buchung", "Verwendungszweck", "Sks0001_", "Stadtwerke", "Rechnung"})
            QVERIFY2(!all.contains(QLatin1String(booking)), qPrintable(all));
    }
};

QUON_TEST(TestComputationLeftAside)
#include "tst_computationleftaside.moc"
