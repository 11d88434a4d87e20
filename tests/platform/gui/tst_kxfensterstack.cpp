/*
 * These tests cover the window stack, the lock file beside a case file and the autosave timer. All
 * three are reached through global functions and keep state between calls, so each test undoes
 * what it set before it returns. The stack is fetched with GetFensterStack(1) and given up with
 * GetFensterStack(-1), after which the next test starts with an empty one.
 */
#include <platform/casefile/autosavestore.h>
#include <platform/gui/kxautosave.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwindow.h>
#include <tests/support/testmain.h>

#include <QDialog>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

namespace {
// The stack cannot know this local type, and saveDialog is not virtual in QDialog, so the call has
// to go by name through the meta-object. Q_OBJECT and the slot declaration are therefore needed.
class SavingDialog : public QDialog
{
    Q_OBJECT
public:
    bool saves = true;
    int asked = 0;
public slots:
    bool saveDialog()
    {
        ++asked;
        return saves;
    }
};
} // namespace

class TestKxFensterStack : public QObject
{
    Q_OBJECT
private slots:
    void topKillAllAndRelease()
    {
        kxFensterStack* stack = GetFensterStack(1);
        QVERIFY(stack);
        QCOMPARE(GetFensterStack(1), stack);
        QCOMPARE(stack->GetTop(), static_cast<QWidget*>(nullptr));
        QDialog a, b;
        a.show();
        b.show();
        stack->push(&a);
        stack->push(&b);
        QCOMPARE(stack->GetTop(), &b);
        // Pushing a dialog that is already held moves it: the count below stays 2, not 3.
        stack->push(&a);  // to the top again
        QCOMPARE(stack->GetTop(), &a);
        QCOMPARE(stack->count(), 2);
        // Both dialogs are local variables, so KillAll may take them off the screen but must not
        // delete them.
        stack->KillAll(nullptr);
        QCOMPARE(stack->count(), 0);
        QVERIFY(!a.isVisible() && !b.isVisible());
        QCOMPARE(GetFensterStack(-1), static_cast<kxFensterStack*>(nullptr));
    }

    void destroyedDialogLeavesTheStack()
    {
        kxFensterStack* stack = GetFensterStack(1);
        auto* d = new QDialog;
        stack->push(d);
        // Deleted without being taken off first; the stack has to notice this itself, or GetTop
        // would return a dangling pointer.
        delete d;
        QCOMPARE(stack->GetTop(), static_cast<QWidget*>(nullptr));
        GetFensterStack(-1);
    }

    void saveTopAsksTheTopDialog()
    {
        kxFensterStack* stack = GetFensterStack(1);
        // Nothing to save counts as success.
        QVERIFY(stack->saveTop(false, false, true, false));  // empty stack
        SavingDialog d;
        stack->push(&d);
        QVERIFY(stack->saveTop(false, false, true, false));
        d.saves = false;
        QVERIFY(!stack->saveTop(false, false, true, false));
        // One call that saved and one that refused; the call on the empty stack came before the
        // push.
        QCOMPARE(d.asked, 2);
        GetFensterStack(-1);
    }

    void lockFileIsExclusiveAndRemovedOnCleanUp()
    {
        QTemporaryDir dir;
        const QString caseFile = dir.filePath(QStringLiteral("fall.quo"));
        QVERIFY(LockFile::lockFile(caseFile));
        QVERIFY(QFile::exists(caseFile + ".lck"));
        QLockFile other(caseFile + ".lck");
        // A timeout of 0 makes tryLock answer at once instead of waiting for the lock.
        QVERIFY(!other.tryLock(0));
        QCOMPARE(LockFile::lockedFile(), caseFile);
        LockFile::cleanUpLockFile();
        QVERIFY(!QFile::exists(caseFile + ".lck"));
        QVERIFY(LockFile::lockedFile().isEmpty());
    }

    void autoSaveTickReachesTheWindowWhichDecides()
    {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("auto.sav"));
        kxSteuerMainWindow window(nullptr, Qt::WindowFlags());
        kxCommonApplication::setMainWidget(&window);
        QCOMPARE(AutoSave::autoSave(&window, 0), 0);  // no writer yet
        // True is returned only when the file opened and all four bytes were taken.
        AutoSave::setWriter([](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write("fall") == 4;
        });
        AutoSaveStore::setAutoSaveName(copy);
        AutoSave::initAutoSave(kxcmd::AutoSaveTick);
        // Compared with the literal, so that a changed constant is noticed here.
        QCOMPARE(AutoSave::commandId(), 3182u);
        AutoSave::setInterval(10);
        QVERIFY(AutoSave::isArmed());
        // The ticks reach dispatch; whether one writes is the program's choice,
        // the base only notes it.
        QTRY_VERIFY(window.timerTicksSeen() > 0);
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(AutoSave::autoSave(&window, 0), 1);
        QVERIFY(QFile::exists(copy));
        AutoSave::cleanUpAutoSave();
        QVERIFY(!AutoSave::isArmed());
        QVERIFY(!QFile::exists(copy));
        // The writer, the name and the main widget are global and outlive the test, while the
        // window is local: its pointer must not stay registered.
        AutoSave::setWriter(nullptr);
        AutoSaveStore::setAutoSaveName(QString());
        kxCommonApplication::setMainWidget(nullptr);
    }
};

QUON_TEST(TestKxFensterStack)
#include "tst_kxfensterstack.moc"
