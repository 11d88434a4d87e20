// Dialogs by dialog path: the form-set view of a navigation node as a dialog
// of the dialog stack, the last one opened again, unknown paths logged.
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxformview.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/system/log.h>
#include <tests/platform/forms/plausifixture.h>
#include <tests/support/testmain.h>

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>

namespace {

// A dialog of the stack whose entry does not save.
class Unsaved : public QWidget
{
    Q_OBJECT
public:
    // A plain QWidget has no such method, so it has to be invokable to be found by name through
    // the meta-object. Returning false stands for an entry that could not be saved.
    Q_INVOKABLE bool saveDialog() { return false; }
};

// The records behind the form's rows, each once and in the order of their first row. A null dialog
// gives an empty list. Rows without a record add one empty path, which the row "a group" below
// expects.
QStringList recordsShown(kxDlgPathDialog* dialog)
{
    QStringList records;
    for (int r = 0; dialog && r < dialog->formView()->rowCount(); ++r)
        if (!records.contains(dialog->formView()->recordPathAt(r)))
            records << dialog->formView()->recordPathAt(r);
    return records;
}

} // namespace

class TestMainWidgetFactory : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test row, so that no row sees the last dialog path of an earlier one.
    void init() { kxMainWidgetFactory::install(nullptr); }
    void cleanup()
    {
        // The dialogs are closed while the factory that opened them is still installed. Clearing
        // the log afterwards keeps a warning of one test from satisfying the next.
        GetFensterStack(1)->KillAll(nullptr);
        kxMainWidgetFactory::uninstall();
        KltPlatformApi::LogCapture::clear();
    }

    void pathOpensTheNodesFormsOnTheStack_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("a record's node") << "AA[M]\\AA0001" << "Steuerpflichtige Person"
                                         << QStringList{"Aa_[M]\\Aa0001_"};
        QTest::newRow("case does not matter") << "aa[m]\\aa0001" << "Steuerpflichtige Person"
                                              << QStringList{"Aa_[M]\\Aa0001_"};
        // The title is built from the record of the case, so the instance number and the first
        // name both have to be those of the second child.
        QTest::newRow("an instance's node") << "AA[M]\\KI0000\\KI0001{2}" << "Kind 2: Ida"
                                            << QStringList{"Ki_[M]\\Ki0000_\\Ki0001_{2}"};
        // A node without record of its own: the records of the nodes below,
        // each kind once (the children of the kind node, not per instance).
        QTest::newRow("a group") << "AA[M]" << "Allgemeine Angaben"
                                 << QStringList{"Aa_[M]\\Aa0001_", "Aa_[M]\\Aa0006_", "Ad_[M]\\Ad0031_", "",
                                                "Ki_[M]\\Ki0000_\\Ki0001_{1}", "Ki_[M]\\Ki0000_\\Ki0001_{2}"};
    }
    void pathOpensTheNodesFormsOnTheStack()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QStringList, records);
        PlausiFixture fixture;
        kxDlgPathDialog* dialog = kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(path);
        QVERIFY(dialog);
        // The dialog returned and the top of stack 1 must be the same object; a dialog that was
        // shown but not pushed would fail here.
        QCOMPARE(GetFensterStack(1)->GetTop(), dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(recordsShown(dialog), records);
    }

    void lastDialogOpensAgain()
    {
        PlausiFixture fixture;
        kxOptionsGlobal::clearFileProperties();  // a case that was never left on a dialog
        kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
        // With nothing remembered, "LASTDLG" opens no dialog and puts nothing on the stack.
        QVERIFY(!factory->openDialogByDlgPath(QStringLiteral("LASTDLG")));
        QVERIFY(!GetFensterStack(1)->GetTop());
        factory->openDialogByDlgPath(QStringLiteral("AA[M]\\BK0001"));
        factory->openDialogByDlgPath(QStringLiteral("AN[M]\\STS0003"));
        QCOMPARE(GetFensterStack(1)->count(), 1);  // one dialog at a time
        // Closing the dialogs must not make the factory forget the path; that is what the next
        // call depends on.
        GetFensterStack(1)->KillAll(nullptr);
        kxDlgPathDialog* again = factory->openDialogByDlgPath(QStringLiteral("LASTDLG"));
        QVERIFY(again);
        // The dialog carries the path it stands for, not the word "LASTDLG", so remembering it
        // again keeps a path that can be opened.
        QCOMPARE(again->dlgPath(), QStringLiteral("AN[M]\\STS0003"));
        QCOMPARE(GetFensterStack(1)->GetTop(), again);
        // The case keeps it, for the next run on it.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("LetzterDialog"), QStringLiteral("FileProperties")).toQString(),
                 QStringLiteral("AN[M]\\STS0003"));
    }

    void unknownPathIsLoggedAndKeepsTheOpenDialog()
    {
        PlausiFixture fixture;
        kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
        kxDlgPathDialog* open = factory->openDialogByDlgPath(QStringLiteral("AA[M]\\AA0001"));
        QVERIFY(!factory->openDialogByDlgPath(QStringLiteral("AA[M]\\GIBTESNICHT")));
        QVERIFY(KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Warning)
                    .contains(QStringLiteral("openDialogByDlgPath: unbekannter Dialogpfad \"AA[M]\\GIBTESNICHT\"")));
        // A path that cannot be opened changes nothing: the open dialog stays on top, and the
        // remembered path is still that of the last dialog that did open.
        QCOMPARE(GetFensterStack(1)->GetTop(), open);
        QCOMPARE(factory->lastDlgPath(), QStringLiteral("AA[M]\\AA0001"));
    }

    // The top dialog's entry is saved first; one that does not save stays.
    void unsavedTopDialogStays()
    {
        PlausiFixture fixture;
        Unsaved top;
        GetFensterStack(1)->push(&top);
        QVERIFY(!kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(QStringLiteral("AA[M]\\AA0001")));
        QCOMPARE(GetFensterStack(1)->GetTop(), &top);
        // The widget is a local and ends with this function. It has to leave the stack before
        // that, or KillAll in cleanup() would work on a destroyed object.
        GetFensterStack(1)->remove(&top);
    }

    void entryInTheDialogReachesTheCase()
    {
        PlausiFixture fixture;
        kxDlgPathDialog* dialog =
            kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(QStringLiteral("AA[M]\\AD0031"));
        QVERIFY(dialog);
        // Rows are found by record and field, not by position, so a new field on the page does not
        // disturb the test. A negative result means there is no such row.
        const int row = dialog->formView()->rowOf(QStringLiteral("Ad_[M]\\Ad0031_"), QStringLiteral("ad31_Finanzamt.Beide"));
        QVERIFY(row >= 0);
        QVERIFY(dialog->formView()->setFieldText(row, QStringLiteral("Köln-Altstadt")));
        QVERIFY(dialog->saveDialog());
        // Read back from the data tree of the case and not from the form, so the value must have
        // passed through the save.
        QCOMPARE(fixture.steuer->GetDB(QStringLiteral("Ad_[M]\\Ad0031_"))->getVar(QStringLiteral("ad31_Finanzamt.Beide"))
                     ->value().toQString(),
                 QStringLiteral("Köln-Altstadt"));
    }

    // A dialog by path, with input or a heading without any, can be closed
    // with its button.
    void everyDialogHasItsCloseButton_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("a form") << "AA[M]\\AD0031";
        QTest::newRow("a heading without entries") << "NB[M]";
    }
    void everyDialogHasItsCloseButton()
    {
        QFETCH(QString, path);
        PlausiFixture fixture;
        // Closing may delete the dialog. QPointer then turns null, where a plain pointer would be
        // left dangling for the check at the end.
        QPointer<kxDlgPathDialog> dialog = kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(path);
        QVERIFY(dialog);
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("dialogButtons"));
        QVERIFY(buttons);
        QPushButton* close = buttons->button(QDialogButtonBox::Close);
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("Schließen"));
        close->click();
        // Deletion can wait for the event loop, which this macro keeps running while it repeats
        // the check for up to 30 seconds. Deleted or merely hidden both count as closed; isNull()
        // comes first so that a deleted dialog is not asked.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull() || !dialog->isVisible(), 30000);
    }
};

QUON_TEST(TestMainWidgetFactory)
#include "tst_mainwidgetfactory.moc"
