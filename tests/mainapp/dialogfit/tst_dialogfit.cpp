// Every dialog and window the menus open, on a screen of 1,024 x 768: from
// the program's start-up (an income-tax case and a cash-basis case) each
// menu entry is chosen as a user picks it; each dialog it opens is measured
// as it would show (its frame with a title bar within the screen, the
// content's smallest size within it too, so nothing is cut) and closed
// again. A picture of each goes beside the test at that size.
#include <mainapp/window/menuroads.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/kltflyout.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

const QSize Screen(1024, 768);
// A window manager's title bar and borders around the dialog.
const int TitleBar = 30;
const int Border = 2;

// Lets the events a step has left behind run out before the test looks at the widgets again or
// goes on.
void settle()
{
    // A handled event may post further ones, so one round is not enough. The fixed count ends the
    // wait even when a timer keeps new events coming.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

// Entries that end the program or the case: they have their own road tests.
bool leavesTheCase(QAction* a)
{
    // The mnemonic mark is cut first, so that "&Beenden" compares equal to "Beenden".
    const QString text = a->text().remove(QLatin1Char('&'));
    static const QStringList words = {QStringLiteral("Beenden"), QStringLiteral("Schließen"), QStringLiteral("Neu"),
                                      QStringLiteral("Öffnen"), QStringLiteral("Neustart"), QStringLiteral("Abmelden"),
                                      QStringLiteral("Musterfall")};
    // A word counts only as the whole text or when a blank or a full stop follows it: "Neu..." and
    // "Neu anlegen" are left out, while "Neues Blatt" would be walked. That is why "Neustart"
    // needs its own place in the list.
    for (const QString& w : words)
        if (text == w || text.startsWith(w + QLatin1Char(' ')) || text.startsWith(w + QLatin1Char('.')))
            return true;
    return false;
}

// Walks a menu and its submenus depth first and appends each usable end entry with its path, such
// as "Datei > Export > PDF". The path finds the entry again later; the guarded pointer turns null
// when a rebuilt menu deletes its action.
void collect(QMenu* menu, const QString& path, QList<QPair<QString, QPointer<QAction>>>* out)
{
    // Menus that fill or enable their entries only on opening do so on this signal. Without it
    // they would be read in their old state.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
            continue;
        const QString here = path + QStringLiteral(" > ") + a->text().remove(QLatin1Char('&'));
        // An entry with a submenu is not listed itself, and its own title is not checked by
        // leavesTheCase: only end entries are.
        if (a->menu())
            collect(a->menu(), here, out);
        else if (!leavesTheCase(a))
            *out << qMakePair(here, QPointer<QAction>(a));
    }
}

// What does not fit of a dialog as it would show; empty when it fits.
QString misfit(QDialog* d)
{
    // Polishing applies style and font, on which the size hints depend, so it comes before any
    // measuring.
    d->ensurePolished();
    if (d->layout())
        d->layout()->activate();
    // A size the dialog was given explicitly counts as it stands; otherwise the size hint is
    // taken, as Qt does on the first show.
    QSize shown = d->testAttribute(Qt::WA_Resized) ? d->size() : d->sizeHint();
    shown = shown.expandedTo(d->minimumSize()).boundedTo(d->maximumSize());
    QSize least = d->minimumSize();
    // With SetNoConstraint the layout does not hold the dialog at its minimum, so the content
    // could be cut unnoticed. In that case the layout is asked directly.
    if (d->layout() && d->layout()->sizeConstraint() != QLayout::SetNoConstraint)
        least = least.expandedTo(d->minimumSizeHint());
    else if (d->layout())
        least = least.expandedTo(d->layout()->totalMinimumSize());
    QStringList problems;
    // The room left for the dialog itself: 1,024 - 2 * 2 = 1,020 wide and 768 - 30 - 2 = 736 high.
    const QSize room(Screen.width() - 2 * Border, Screen.height() - TitleBar - Border);
    // One direction too large is enough. A dialog of 900 x 740 with a minimum of 600 x 400 gives
    // only "Rahmen 900 x 740", because 740 is over 736 while its content could still shrink to
    // fit.
    if (shown.width() > room.width() || shown.height() > room.height())
        problems << QStringLiteral("Rahmen %1 x %2").arg(shown.width()).arg(shown.height());
    if (least.width() > room.width() || least.height() > room.height())
        problems << QStringLiteral("Inhalt mindestens %1 x %2").arg(least.width()).arg(least.height());
    return problems.join(QStringLiteral(", "));
}

// Makes a picture's file name from a title: at most 60 characters, with a hyphen for each one that
// is neither letter nor digit, so "Daten: Import" becomes "Daten--Import". Titles that come out
// equal share one file, and the later picture replaces the earlier.
QString fileName(const QString& title)
{
    QString name = title.isEmpty() ? QStringLiteral("ohne-titel") : title.left(60);
    for (QChar& c : name)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('-');
    return name;
}

} // namespace

class TestDialogFit : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void everyDialogFitsTheSmallScreen_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("income tax") << QStringLiteral("Einkommensteuer");
        QTest::newRow("cash-basis accounting") << QStringLiteral("Einnahmen");
    }

    // The walk only gathers lists; they are judged after run.run() has returned. So one misfit
    // does not keep the remaining dialogs from being measured, and the failure names them
    // together.
    void everyDialogFitsTheSmallScreen()
    {
        QFETCH(QString, mode);
        QuonFixture fixture;
        const QDir shots = screenshotDir(QuonTest::executableDir());
        // Saving a picture does not create its folder.
        QDir().mkpath(shots.path());
        // The screen the program sizes its windows by.
        KltServices::Desktop::Recorder desktop;
        desktop.setScreenGeometry(QRect(QPoint(0, 0), Screen));
        desktop.setOpenResult(true);
        const bool eur = mode == QLatin1String("Einnahmen");
        QStringList misfits, measured, walked, others;
        ProgramRun run;
        // Questions of the roads below are answered by each road's own script.
        Interaction::ScriptGuard start([](const QString&) {});
        if (eur) {
            // This dialog is expected on the way to a new cash-basis case and is cancelled, so
            // that the walk starts from the main window.
            start.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
            run.thenNewCaseOfMode(mode);
        } else {
            run.thenOpenSample(1);
        }
        run.then([] {}).then([&] {
            QList<QPair<QString, QPointer<QAction>>> entries;
            for (QAction* top : mainWindow()->mainMenuBar()->actions())
                if (top->menu())
                    collect(top->menu(), top->text().remove(QLatin1Char('&')), &entries);
            qInfo("%d Einträge", int(entries.size()));
            // Only the paths are kept from this first collection, since its pointers may be gone
            // after any road.
            QStringList paths;
            for (const auto& entry : entries)
                paths << entry.first;
            for (const QString& path : paths) {
                // A road may rebuild the menus: each entry is looked up afresh.
                QList<QPair<QString, QPointer<QAction>>> now;
                for (QAction* top : mainWindow()->mainMenuBar()->actions())
                    if (top->menu())
                        collect(top->menu(), top->text().remove(QLatin1Char('&')), &now);
                QPair<QString, QPointer<QAction>> entry;
                for (const auto& e : now)
                    if (e.first == path)
                        entry = e;
                // An earlier road may have removed or disabled the entry. It is then passed over
                // and does not appear in walked.
                if (!entry.second || !entry.second->isEnabled())
                    continue;
                walked << entry.first;
                // The entry is triggered once with dialogs expected. Only when a window came up
                // instead is it triggered a second time, with windows expected.
                for (const QString& kind : {Kind::Dialog, Kind::Window}) {
                    bool askedOther = false;
                    {
                        Interaction::ScriptGuard script([&](const QString& message) {
                            // The prefix is 19 characters long, so mid(19, 60) keeps up to 60
                            // characters of the question itself.
                            if (message.startsWith(QStringLiteral("Unerwartete Frage: ")))
                                others << entry.first + QStringLiteral(": ") + message.mid(19, 60);
                            // A window shown without a modal loop: measured in a second round.
                            if (message.startsWith(QStringLiteral("Unerwartete Frage: ") + Kind::Window + QLatin1Char(' ')))
                                askedOther = true;
                        });
                        // One entry may lead through several dialogs in a row; six are provided
                        // for in each round.
                        for (int i = 0; i < 6; ++i)
                            script.expect(kind).onDialog([&](QDialog* d) {
                                const QString name = d->windowTitle().isEmpty() ? QString::fromLatin1(d->metaObject()->className())
                                                                                : d->windowTitle();
                                measured << entry.first + QStringLiteral(": ") + name;
                                const QString problem = misfit(d);
                                if (!problem.isEmpty()) {
                                    misfits << entry.first + QStringLiteral(" – ") + name + QStringLiteral(": ") + problem;
                                    // The widest parts, to find what holds the dialog wide.
                                    if (qEnvironmentVariableIsSet("QUON_DIALOGFIT_LIST"))
                                        for (QWidget* child : d->findChildren<QWidget*>())
                                            if (child->minimumSizeHint().width() > 250)
                                                qInfo("  %s %s: %d", child->metaObject()->className(),
                                                      qPrintable(child->objectName()), child->minimumSizeHint().width());
                                }
                                // The dialog at the screen's size as a user sees it.
                                QSize size = (d->testAttribute(Qt::WA_Resized) ? d->size() : d->sizeHint())
                                                 .expandedTo(d->minimumSize()).boundedTo(d->maximumSize());
                                // The picture is kept within 1,024 x 738 but not below the
                                // dialog's own minimum: 1,200 x 900 with a minimum of 1,100 x 400
                                // is drawn at 1,100 x 738.
                                size = size.boundedTo(Screen - QSize(0, TitleBar)).expandedTo(d->minimumSize());
                                d->resize(size);
                                d->grab().save(shots.filePath(QStringLiteral("passt-%1-%2.png")
                                                                  .arg(eur ? QStringLiteral("eur") : QStringLiteral("est"),
                                                                       fileName(name))));
                                // Answering as a cancel does keeps the road from carrying out what
                                // the dialog offers.
                                return int(QDialog::Rejected);
                            });
                        entry.second->trigger();
                        settle();
                        // Popup menus and flyouts are not dialogs the script answers. Left open,
                        // they would still be there when the next entry is chosen.
                        for (QWidget* top : QApplication::topLevelWidgets())
                            if (top->isVisible() && (qobject_cast<QMenu*>(top) || qobject_cast<kltCommandLinkFlyout*>(top)))
                                top->close();
                        settle();
                    }
                    if (kind == Kind::Dialog && !askedOther)
                        break;
                }
                // Without a main window the next lookup would have no menu bar to read.
                if (!mainWindow())
                    break;
            }
        });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        qInfo("%d Dialoge gemessen, %d Einträge gewählt", int(measured.size()), int(walked.size()));
        if (qEnvironmentVariableIsSet("QUON_DIALOGFIT_LIST"))
            qInfo("%s\n----\n%s\n----\n%s", qPrintable(walked.join('\n')), qPrintable(measured.join('\n')),
                  qPrintable(others.join('\n')));
        // The list of misfits is also empty when nothing was opened. Asking for at least 11
        // measured dialogs keeps such a walk from passing.
        QVERIFY2(measured.size() > 10, qPrintable(measured.join('\n')));
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join('\n')));
    }
};

QUON_TEST(TestDialogFit)
#include "tst_dialogfit.moc"
