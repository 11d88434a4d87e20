/*
 * Tests a form view, the controller that opens viewers in a main window, and the table of contents
 * of a case. They work on a small project with two child records, which CaseGuard builds. The
 * project, the form paths and the viewer registry are shared by the whole process, so the guard
 * also clears them when a test ends. Pages are named by record path or by form number, and the
 * tests check that both lead to the same records.
 */
#include <platform/core/formpaths.h>
#include <platform/core/projektindex.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/formulartype.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/gui/kxviewerregistry.h>
#include <tests/support/testmain.h>

#include <QLabel>
#include <QStackedWidget>

namespace {
struct CaseGuard {
    CaseGuard()
    {
        // The two paths differ only in the index in braces: {1} is Lena and {2} is Paul, the order
        // the form view test expects.
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        steuer->getVar(QStringLiteral("ki_Vorname"), QStringLiteral("Ki_[M]\\Ki0001_{1}"), true)
            ->setValue(DatenTyp(QStringLiteral("Lena")));
        steuer->getVar(QStringLiteral("ki_Vorname"), QStringLiteral("Ki_[M]\\Ki0001_{2}"), true)
            ->setValue(DatenTyp(QStringLiteral("Paul")));
    }
    ~CaseGuard()
    {
        // Without these resets, form 2400 or viewer kind 40 registered by one test would still be
        // known in the next.
        kx_deleteAllSteuerPtr();
        kxFormPaths::reset();
        kxViewerRegistry::reset();
    }
};

// Gives an identifier that carries only a record path and no form number.
Identifikator page(const QString& path)
{
    Identifikator id;
    id.setName(path);
    return id;
}
} // namespace

class TestViewers : public QObject
{
    Q_OBJECT
private slots:
    void formViewShowsTheRecordsOfThePages()
    {
        CaseGuard guard;
        kxFormView view(nullptr);
        // Form 2400 leads to the second child, so the second page shows Paul. Form 2401 stays
        // unregistered and gets a placeholder row instead of being dropped.
        kxFormPaths::registerForm(2400, QStringLiteral("Ki_[M]\\Ki0001_{2}"));
        view.showPages({page(QStringLiteral("Ki_[M]\\Ki0001_{1}")), Identifikator(2400, 0, 3, 3, 0),
                        Identifikator(2401, 0, 3, 3, 0)});
        QCOMPARE(view.rowTexts(), (QStringList{QStringLiteral("Ki_[M]\\Ki0001_{1}\\ki_Vorname = Lena"),
                                               QStringLiteral("Ki_[M]\\Ki0001_{2}\\ki_Vorname = Paul"),
                                               QStringLiteral("Formular 2401\\ = (keine Daten)")}));
        QVERIFY(view.selection(Identifikator(2400, 0, 3, 3, 0)));
        QCOMPARE(view.currentRow(), 1);
        // An unknown form also clears the selection; the row chosen before must not stay marked.
        QVERIFY(!view.selection(Identifikator(2402, 0, 3, 3, 0)));
        QVERIFY(view.selectedItems().isEmpty());
    }

    void controllerKeepsOneViewerPerKind()
    {
        CaseGuard guard;
        kxCommonMainWindow window(nullptr, Qt::WindowFlags());
        ViewControllerBase controller(&window);
        kxViewerRegistry::registerViewer(40, [](ViewControllerBase*, int, QWidget* parent) {
            return new QLabel(QStringLiteral("Übersicht"), parent);
        });
        QVERIFY(!controller.selectViewer(41, nullptr, nullptr, false, true));  // no such kind
        QWidget* label = controller.selectViewer(40, nullptr, nullptr, false, true);
        QVERIFY(qobject_cast<QLabel*>(label));
        // Asking again for an open kind gives the same widget, not a second one from the factory.
        QCOMPARE(controller.selectViewer(40, nullptr, nullptr, false, true), label);
        declSlist<Identifikator> pages;
        pages.append(new Identifikator(page(QStringLiteral("Ki_[M]\\Ki0001_{1}"))));
        auto* form = qobject_cast<FormularApp*>(controller.selectViewer(kxViewer::Formular, &pages, nullptr, false, true));
        // The identifiers are freed while the form stays open, so the viewer has to keep what it
        // needs from them.
        pages.deleteAll();
        QVERIFY(form && form->isActive());
        QCOMPARE(controller.formularViewer(), form);
        QCOMPARE(qobject_cast<QStackedWidget*>(window.centralWidget())->currentWidget(), form);
        QCOMPARE(form->getFormView()->rowTexts().size(), 1);
        controller.selectViewer(40, nullptr, nullptr, false, true);
        // The form is only put aside here and its pointer still works; deleteViewer is what
        // removes it.
        QVERIFY(!form->isActive());
        controller.deleteViewer(kxViewer::Formular);
        QVERIFY(!controller.existViewer(kxViewer::Formular));
        QVERIFY(!controller.formularViewer());
    }

    void contentListsTheCaseAndKeepsAnnexes()
    {
        kxCommonMainWindow window(nullptr, Qt::WindowFlags());
        ViewControllerBase controller(&window);
        // The guard comes after this check because the check needs a state without a project.
        QVERIFY(!controller.getFInhalt(false));  // no case
        CaseGuard guard;
        auto* content = dynamic_cast<FormularType*>(controller.getFInhalt(false));
        QVERIFY(content);
        QCOMPARE(content->pages(), QList<Identifikator>{page(QStringLiteral("Ki_[M]"))});
        content->AllgAnlagen(3)->addAnlage(2523, nullptr, 0);
        content->AllgAnlagen(3)->addAnlage(2523, nullptr, 0);
        content->AllgAnlagen(1)->addAnlage(2522, nullptr, 0);
        // The same annex number may be entered twice, and one delAnlage removes both and returns
        // 2. List 1 is not touched.
        QCOMPARE(content->AllgAnlagen(3)->delAnlage(2523), 2);
        QCOMPARE(content->AllgAnlagen(1)->anlagen().size(), 1);
        QCOMPARE(controller.getFInhalt(false), content);

        declSlist<Identifikator> out;
        // Three pages are asked for, but the case has no child {7}, so two are counted and listed.
        // The caller frees the entries.
        QCOMPARE(kx_fillListToShow(&controller,
                                   {page(QStringLiteral("Ki_[M]")), page(QStringLiteral("Ki_[M]\\Ki0001_{2}")),
                                    page(QStringLiteral("Ki_[M]\\Ki0001_{7}"))},
                                   &out, false, false),
                 2);
        QCOMPARE(out.size(), size_t(2));
        out.deleteAll();
        controller.clearFInhalt();
        QVERIFY(!controller.currentFInhalt());
    }
};

QUON_TEST(TestViewers)
#include "tst_viewers.moc"
