/*
 * Checks the computed tax result from end to end: a case is filled field by field, a main window
 * is opened, and the view command is sent so that one row of the form viewer can be read back. The
 * computation is reached through a hook on ProjektIndex, which belongs to the whole process, as do
 * the active case and the modes. The fixture therefore registers the hook before it creates the
 * case and clears both when it goes. The last test works below the window, on the result text and
 * on the result kept from the previous year, and follows that value through a saved file.
 */
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/views/viewcontroller.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/taxcomputation.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/casetakeover.h>
#include <platform/core/globalinst.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxviewerregistry.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

namespace {

// The last component of the path is the field and everything before it the record:
// Aa_[M]\Aa0001_\aa1_Vorname writes aa1_Vorname in the record Aa_[M]\Aa0001_.
void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

struct ComputationFixture : QuonFixture {
    std::unique_ptr<kxQvkMainWindow> window;
    Steuer* fall = nullptr;
    ComputationFixture()
    {
        KLT::Project::setAvailibleModi(0xFFFFFFFF);
        KLT::Project::setCurrentModi(0x1);
        // What the program's start-up registers.
        QuonTaxCalc::registerSteuerberechnung();
        // The fixture does not own this pointer; the case is freed by kx_deleteAllSteuerPtr in the
        // destructor.
        fall = kx_neuesProjekt(ProjektIndex::activeIndex());
        fall->setSteuerjahr(2018);
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Vorname", QStringLiteral("Erika"));
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_PLZ", QStringLiteral("10115"));
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Familienstand", 1);
        setze(fall, "Aa_[M]\\Aa0006_\\aa6_Vorname", QStringLiteral("Max"));
        // Amounts are passed in cents, so 4235000 is a wage of 42350,00.
        setze(fall, "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", EuroType::fromCents(4235000));
        setze(fall, "Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer", EuroType::fromCents(612344));
        setze(fall, "Ad_[M]\\Sts0000_\\Sts0003_\\Solidaritaetszuschlag", EuroType::fromCents(33678));
        setze(fall, "Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", EuroType::fromCents(2810000));
        setze(fall, "Ki_[M]\\Ki0000_\\Ki0001_{1}\\Vorname", QStringLiteral("Lina"));
        window.reset(new kxQvkMainWindow(nullptr, Qt::WindowFlags()));
    }
    ~ComputationFixture()
    {
        // The window must go before the cases it shows. Left to the unique_ptr it would outlive
        // them, because members are destroyed only after this body has run.
        window.reset();
        kx_deleteAllSteuerPtr();
        kxFormPaths::reset();
        ProjektIndex::setSteuerberechnungHook(nullptr);
    }
    // Returns what follows the first " = " of the first matching row, so
    // "...\ZahlungErstattungAbschlusszahlung = -7464,34" gives "-7464,34". Without a form viewer
    // or such a row the string is empty, which makes the caller's comparison fail instead of
    // crashing.
    QString resultRow()
    {
        kxCommandEvt event(window.get(), viewcmd::Computation);
        window->viewController()->command(&event);
        auto* form = qobject_cast<FormularApp*>(window->viewController()->getViewer(kxViewer::Formular));
        if (!form)
            return QString();
        for (const QString& row : form->getFormView()->rowTexts())
            if (row.contains(QLatin1String("\\ZahlungErstattungAbschlusszahlung = ")))
                return row.section(QStringLiteral(" = "), 1);
        return QString();
    }
};

} // namespace

class TestComputationView : public QObject
{
    Q_OBJECT
private slots:
    void noComputationWithoutRegistration()
    {
        // The hook may still be set by an earlier test, so it is cleared first.
        ProjektIndex::setSteuerberechnungHook(nullptr);
        QVERIFY(!ProjektIndex::activeIndex().getSteuerberechnungPtr());
    }

    // docs/taxcalc.md works the sample case out by hand.
    void showsTheResultAndFollowsAWageChange()
    {
        ComputationFixture f;
        QCOMPARE(f.resultRow(), QStringLiteral("-7464,34"));
        // The wage rises by 1000,00 to 43350,00, and the expected result moves by 329,16, from
        // -7464,34 to -7793,50.
        setze(f.fall, "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", EuroType::fromCents(4335000));
        f.window->updateSteuerData();
        QCOMPARE(f.resultRow(), QStringLiteral("-7793,50"));
    }

    // The result text names the previous year's refund only when the case
    // keeps it: the takeover of last year's case keeps it, a case typed
    // anew has none, and the line is then left out instead of empty.
    void previousYearLineOnlyWithTheTakenOverResult()
    {
        ComputationFixture f;
        GlobalInst::instance().setSteuerjahr(2018);
        QVERIFY(QuonTaxCalc::computeActiveCase());
        QVERIFY(!QuonTaxCalc::ergebnistext().isEmpty());
        QVERIFY2(!QuonTaxCalc::ergebnistext().contains(QStringLiteral("Vorjahr")), qPrintable(QuonTaxCalc::ergebnistext()));

        // Last year's case taken over: its result is kept before it becomes this year's.
        f.fall->setSteuerjahr(2017);
        f.fall->setVorjahresdaten(true);
        QVERIFY(kx_convertVorjahresdaten(f.fall));
        QCOMPARE(f.fall->getSteuerjahr(), 2018);
        const Variable* kept = kx_vorjahresergebnis(f.fall, 2017, QStringLiteral("ZahlungErstattungAbschlusszahlung"));
        QVERIFY(kept);
        // A kept value of zero would prove little, since the amount is searched for in the text
        // below.
        QVERIFY(kept->value().toEuro().cents() != 0);
        // The text was already asked for before the takeover, so the computation is marked as due
        // before it is read again.
        ZeigeSteuer::fuerSlot(ProjektIndex::activeIndex())->setBerechnungNoetig(true);
        const QString text = QuonTaxCalc::ergebnistext();
        QVERIFY2(text.contains(QStringLiteral("im Vorjahr 2017")), qPrintable(text));
        QVERIFY2(text.contains(kept->value().toEuro().getText(2, 8)), qPrintable(text));
        // Another year's result is not this case's previous year.
        QVERIFY(!kx_vorjahresergebnis(f.fall, 2016, QStringLiteral("ZahlungErstattungAbschlusszahlung")));
        // It stays with the case in its file.
        const QString file = f.dir.filePath(QStringLiteral("uebernommen.quon"));
        QCOMPARE(CaseFile::writeCase(file, *f.fall, FilePropertiesDict()), DB_ERROR(0));
        // The loaded case is held by the LoadResult, so read must stay alive as long as the
        // variable found in it is used.
        const CaseFile::LoadResult read = CaseFile::readCase(file);
        QVERIFY(read.steuer);
        const Variable* again = kx_vorjahresergebnis(read.steuer.get(), 2017, QStringLiteral("ZahlungErstattungAbschlusszahlung"));
        QVERIFY(again);
        QCOMPARE(again->value().toEuro().cents(), kept->value().toEuro().cents());
    }
};

QUON_TEST(TestComputationView)
#include "tst_computationview.moc"
