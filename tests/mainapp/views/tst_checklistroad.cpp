// The submission's checklist as the user opens it from Datei › "Checkliste
// zur Abgabe" in a case with donations above the simplified proof's limit
// and a degree of disability: for each way of submission the steps it
// names, and the receipts the office may ask for.
#include <platform/core/datentyp.h>
#include <platform/core/eurotype.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxformview.h>
#include <platform/gui/kxviewerregistry.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QDir>
#include <QStackedWidget>

using namespace QuonProgramRun;

namespace {

// Returns null when the central widget is not a page stack or its current widget is not a form
// page. qobject_cast passes null through, so the waiting condition below can call this before a
// page exists. The main window itself must already be there.
FormularApp* shownPage()
{
    auto* host = qobject_cast<QStackedWidget*>(mainWindow()->centralWidget());
    return host ? qobject_cast<FormularApp*>(host->currentWidget()) : nullptr;
}

// The page's lines as "label: text", in the order shown.
QStringList shownLines(FormularApp* page)
{
    // Column 1 holds the label and the last column the text, whatever lies between them. Without a
    // page or view the loop does not start, and the result is an empty list.
    QStringList lines;
    kxFormView* view = page ? page->getFormView() : nullptr;
    for (int r = 0; view && r < view->rowCount(); ++r)
        lines << view->item(r, 1)->text() + QStringLiteral(": ") + view->item(r, view->columnCount() - 1)->text();
    return lines;
}

} // namespace

// Each row writes a fresh case, lets the program open it, chooses a way of submission, triggers
// the menu entry and reads the lines of the page that appears.
class TestChecklistRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    // The lists are compared as a whole, so the order of the lines counts: first the four steps of
    // the way, then the receipts. The receipts depend on the case and not on the way, so all three
    // rows share them.
    void checklistOfTheChosenWay_data()
    {
        QTest::addColumn<uint>("way");
        QTest::addColumn<QStringList>("expected");
        // 250 € of donations lie above the 200 € up to which a bank statement
        // proves a donation in 2018 (§50(4) EStDV); a degree of disability
        // wants its certificate (§65 EStDV).
        const QStringList receipts{QStringLiteral("Beleg bereithalten: Zuwendungsbestätigungen (über 200 €)"),
                                   QStringLiteral("Beleg bereithalten: Nachweis der Behinderung (Max)")};
        QTest::newRow("Papier") << 1u
                                << (QStringList{QStringLiteral("Abgabeweg: Auf Papier"),
                                                QStringLiteral("Ausdrucken mit: Datei › Drucken..."),
                                                QStringLiteral("Unterschreiben: Hauptvordruck"),
                                                QStringLiteral("Einsenden an: Noch kein Finanzamt angegeben")}
                                    + receipts);
        QTest::newRow("ELSTER") << 2u
                                << (QStringList{QStringLiteral("Abgabeweg: ELSTER ohne Zertifikat"),
                                                QStringLiteral("Übermitteln mit: Datei › Elektronisch übermitteln"),
                                                QStringLiteral("Unterschreiben: Komprimierte Erklärung"),
                                                QStringLiteral("Einsenden an: Noch kein Finanzamt angegeben")}
                                    + receipts);
        // With a certificate the signature line changes to "Nicht nötig", and no line for posting
        // the return is expected, so three steps remain instead of four.
        QTest::newRow("ELSTER mit Zertifikat")
            << 4u
            << (QStringList{QStringLiteral("Abgabeweg: ELSTER mit Zertifikat"),
                            QStringLiteral("Übermitteln mit: Datei › Elektronisch übermitteln"),
                            QStringLiteral("Unterschreiben: Nicht nötig (Zertifikat)")}
                + receipts);
    }
    void checklistOfTheChosenWay()
    {
        QFETCH(uint, way);
        QFETCH(QStringList, expected);
        QuonFixture quon;
        // The case holds just what the expected lines need: 25000 cents are the 250 € of
        // donations, the degree of 50 calls for the certificate, and the first name appears in its
        // line as "(Max)". No tax office is entered, which is why the rows expect "Noch kein
        // Finanzamt angegeben".
        const QString file = WrittenCase::write(quon.dir.path() + QStringLiteral("/Max Muster 2018.quon"),
                                                {{"Aa_[M]\\Aa0001_", "aa1_Vorname", QStringLiteral("Max")},
                                                 {"Aa_[M]\\Aa0001_", "aa1_Familienstand", 0},
                                                 {"Aa_[M]\\Aa0001_", "aa1_GradBehinderung", 50},
                                                 {"So_[M]\\So0001_", "Spenden", DatenTyp(EuroType::fromCents(25000))}});
        KltServices::Interaction::ScriptGuard script([](const QString&) {});
        ProgramRun run;
        // Filled by the steps below through references and compared after run(), so both must
        // outlive the run.
        QString title;
        QStringList lines;
        // These calls only line up the steps; run.run() further down plays them. A step given a
        // condition waits until it holds, and its text names what was waited for.
        run.thenOpenCaseFile(file)
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) && !startCenterShown(); },
                      QStringLiteral("Fall offen"),
                      [&] {
                          // The way is set once the case is open and before the entry is
                          // triggered, so the checklist is built for this row's way.
                          kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(way), QStringLiteral("Abgabeart"),
                                                                         QStringLiteral("Printer"));
                          QAction* entry = mainWindow()->findChild<QAction*>(QStringLiteral("menu_kxabgabecheckliste"));
                          // A failed check is noted in run.problems and does not leave the step,
                          // so the entry still needs its null test before it is triggered.
                          run.check(entry && entry->isEnabled() && entry->text() == QStringLiteral("Checkliste zur &Abgabe"),
                                    QStringLiteral("Datei › Checkliste zur Abgabe"));
                          if (entry)
                              entry->trigger();
                      })
            .thenWhen([] { return shownPage() && shownPage()->viewerType() == kxViewer::Seiten; },
                      QStringLiteral("Checkliste in der Mitte"), [&] {
                          // Title and lines are copied while the page is on screen, because the
                          // comparisons happen only after the run has ended.
                          title = shownPage()->getLastPages().value(0).getTitel();
                          lines = shownLines(shownPage());
                          // A picture is saved only when the environment variable names a
                          // directory; the result of the test does not depend on it.
                          const QString dir = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
                          if (!dir.isEmpty())
                              mainWindow()->window()->grab().save(QDir(dir).filePath(QStringLiteral("checkliste-%1.png").arg(way)));
                      });
        QCOMPARE(run.run(), StillRunning);
        // Checked before title and lines: if a step was not reached, those would merely be empty,
        // while the problem list says which step it was.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(title, QStringLiteral("Checkliste zur Abgabe"));
        QCOMPARE(lines, expected);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QUON_TEST(TestChecklistRoad)
#include "tst_checklistroad.moc"
