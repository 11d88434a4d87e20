/*
 * Takes one case through a file into a main window and checks what the user then sees: menu bar,
 * ribbon, window title and the values in a form. The case is written, loaded into the active
 * project slot, and only then is the window built over it. The form is opened by registering its
 * number for a record and sending that number to the view controller as a command. Form
 * registrations and cases are global, so they are cleared at the end.
 */
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/core/translation.h>
#include <platform/gui/formularapp.h>
#include <platform/widgets/ribbon.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

class TestMainWindowViews : public QObject
{
    Q_OBJECT
private slots:
    void windowWithAnOpenCaseShowsItsValues()
    {
        QuonFixture fixture;
        KLT::Project::setAvailibleModi(0x1);
        KLT::Project::setCurrentModi(0x1);
        // Both components are needed and have to be set before buildMenu: with the ribbon alone
        // the window has no menu bar.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"),
                                                       QStringLiteral("Components"));
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("COMPONENTSDB_OPTION_FEAT_MENUE"),
                                                       QStringLiteral("Components"));
        // A real case file, loaded into the active slot.
        const QString path = fixture.dir.filePath(QStringLiteral("Mustermann.2019.quon"));
        {
            // Lives only in this block, so the names shown later must have come from the file.
            Steuer steuer;
            steuer.setModi(0x1);
            steuer.setSteuerjahr(GlobalInst::instance().getSteuerjahr());
            steuer.getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_"), true)
                ->setValue(DatenTyp(QStringLiteral("Erika")));
            steuer.getVar(QStringLiteral("aa1_Name"), QStringLiteral("Aa_[M]\\Aa0001_"), true)
                ->setValue(DatenTyp(QStringLiteral("Mustermann")));
            // Here 0 means success; loading below reports through isSuccess instead.
            QCOMPARE(CaseFile::writeCase(path, steuer, FilePropertiesDict()), 0);
        }
        QVERIFY(CaseFile::isSuccess(
            KLT::global::kx_ladenDB(path, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0)));

        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // The title is made from the file name, so the name has to be known before setMainCaption:
        // "Mustermann.2019.quon" appears as "Mustermann.2019".
        window.setFName(path);
        window.buildMenu();
        window.setMainCaption();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* bar = qobject_cast<QMenuBar*>(window.menuWidget());
        QVERIFY(bar && bar->isVisible());
        QVERIFY(!bar->actions().isEmpty());
        QCOMPARE(bar->actions().first()->text(), QStringLiteral("&Datei"));
        QVERIFY(window.ribbon() && window.ribbon()->isVisible());
        QVERIFY(window.ribbon()->button(3012));
        // Every tab stays reachable, also in the toolbar view the default components ask for.
        QVERIFY(window.ribbon()->tabs()->tabBar()->isVisible());
        QCOMPARE(window.ribbon()->tabCount(), 4);

        QCOMPARE(window.windowTitle(), QStringLiteral("Mustermann.2019 - quon %1").arg(GlobalInst::instance().getSteuerjahr_4(0)));

        // The form of the record, opened by its number as the window's command handling forwards it.
        kxFormPaths::registerForm(2001, QStringLiteral("Aa_[M]\\Aa0001_"));
        kxCommandEvt open(&window, 2001);
        QCOMPARE(window.viewController()->command(&open), 1);
        QCoreApplication::processEvents();  // widgets added to a shown window appear from the event loop
        auto* host = qobject_cast<QStackedWidget*>(window.centralWidget());
        QVERIFY(host);
        auto* form = qobject_cast<FormularApp*>(host->currentWidget());
        QVERIFY(form && form->isVisible());
        // Each row reads as full path, " = " and value, in the order shown here.
        QCOMPARE(form->getFormView()->rowTexts(),
                 (QStringList{QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname = Erika"),
                              QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Name = Mustermann")}));
        window.close();
        kxFormPaths::reset();
        kx_deleteAllSteuerPtr();
    }
};

QUON_TEST(TestMainWindowViews)
#include "tst_mainwindowviews.moc"
