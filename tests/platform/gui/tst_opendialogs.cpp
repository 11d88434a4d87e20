// The open-dialogs walk of the main window: which nodes of the navigation
// tree it visits, that it logs each (one not opened as error) and that only
// the test run's mode ends the event loop after the last.
#include <platform/gui/kxmainwindow.h>
#include <platform/gui/kxnaviview.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QCoreApplication>
#include <QTimer>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

class TestOpenDialogs : public QObject
{
    Q_OBJECT
    kxNaviTree_ m_tree;
    kxNaviTree_* m_before = nullptr;

    // Runs the walk; true when it ended the loop itself before the guard.
    bool walk(int mode, int guardMs = 5000)
    {
        kxCommonMainWindow window(nullptr, Qt::WindowFlags());
        bool guardFired = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&guardFired] {
            guardFired = true;
            QCoreApplication::quit();
        });
        guard.start(guardMs);
        LogCapture::clear();
        window.tryOpenDialogsStart(mode);
        QCoreApplication::exec();
        return !guardFired;
    }

private slots:
    void init()
    {
        m_before = kxNaviTree_::getTree();
        m_tree.clear();
        const int aa = m_tree.addNode({1, "AA[M]", "Allgemein", true, -1, 0, "Aa_[M]"});
        m_tree.addNode({2, "AA[M]\\AA0001", "Person", true, aa, 0, "Aa_[M]\\Aa0001_"});
        m_tree.addNode({3, "AA[M]\\AA0002", "Verborgen", false, aa, 0, "Aa_[M]\\Aa0002_"});
        kxNaviNode heading{4, "UE[M]", "Überschrift", true, -1, 0, QString()};
        heading.kind = 9;
        m_tree.addNode(heading);
        m_tree.addNode({5, "AA[M]\\AA0001", "Person (Thema)", true, aa, 0, "Aa_[M]\\Aa0001_"});
        m_tree.addNode({6, "", "Ohne Dialog", true, -1, 0, QString()});
        kxNaviTree_::setTree(&m_tree);
    }
    void cleanup() { kxNaviTree_::setTree(m_before); }

    void testRunEndsLoopAfterEachVisibleDialogOnce()
    {
        QVERIFY(walk(0));
        QCOMPARE(LogCapture::texts(LogLevel::Info),
                 (QStringList{"tryOpenDialogs: 2 Dialoge", "tryOpenDialogs: AA[M]", "tryOpenDialogs: AA[M]\\AA0001",
                              "tryOpenDialogs: Ende, 2 Dialoge geöffnet"}));
        // No main-widget factory here: nothing could be opened, each is an error.
        QCOMPARE(LogCapture::texts(LogLevel::Error),
                 (QStringList{"tryOpenDialogs: Dialog nicht geöffnet: AA[M]",
                              "tryOpenDialogs: Dialog nicht geöffnet: AA[M]\\AA0001"}));
    }

    void otherModeLeavesLoopRunning()
    {
        QVERIFY(!walk(1, 300));
        QVERIFY(LogCapture::texts(LogLevel::Info).contains("tryOpenDialogs: Ende, 2 Dialoge geöffnet"));
    }

    void emptyTreeEndsAtOnce()
    {
        m_tree.clear();
        QVERIFY(walk(0));
        QCOMPARE(LogCapture::texts(LogLevel::Info),
                 (QStringList{"tryOpenDialogs: 0 Dialoge", "tryOpenDialogs: Ende, 0 Dialoge geöffnet"}));
    }
};

QUON_TEST(TestOpenDialogs)
#include "tst_opendialogs.moc"
