#include <platform/services/desktop.h>
#include <platform/services/guards.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QApplication>
#include <QTemporaryDir>

using namespace KltServices;

class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void recorderAnswersAndRecords()
    {
        Desktop::Recorder rec;
        rec.setKeyboardModifiers(Qt::ControlModifier);
        rec.setScreenGeometry(QRect(0, 0, 1024, 768));
        rec.setStartResult(false);
        QCOMPARE(Desktop::keyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier));
        QCOMPARE(Desktop::screenGeometry(), QRect(0, 0, 1024, 768));
        QVERIFY(Desktop::openUrl(QUrl(QStringLiteral("https://example.invalid/hilfe"))));
        QVERIFY(Desktop::openFile(QStringLiteral("/tmp/brief.pdf")));
        const QStringList args{QStringLiteral("--datei"), QStringLiteral("a b; rm -rf /")};
        QVERIFY(!Desktop::startProgram(QStringLiteral("portal"), args, QStringLiteral("/tmp")));
        QCOMPARE(rec.openedUrls().size(), 2);
        QCOMPARE(rec.openedUrls()[1], QUrl::fromLocalFile(QStringLiteral("/tmp/brief.pdf")));
        QCOMPARE(rec.startedPrograms().size(), 1);
        QCOMPARE(rec.startedPrograms()[0].program, QStringLiteral("portal"));
        QCOMPARE(rec.startedPrograms()[0].arguments, args); // kept as one argument each
        QCOMPARE(rec.startedPrograms()[0].workingDirectory, QStringLiteral("/tmp"));
    }

    void withoutRecorderNothingOpensInTests()
    {
        KltPlatformApi::LogCapture::clear();
        QVERIFY(!Desktop::openUrl(QUrl(QStringLiteral("https://example.invalid/"))));
        QVERIFY(KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Warning).first().contains(QStringLiteral("example.invalid")));
        QVERIFY(!Desktop::openUrl(QUrl()));
        QVERIFY(Desktop::screenGeometry().isValid());
    }

    void startsRealProgramWithArgumentList()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("a b.txt"));
        qint64 pid = 0;
        QVERIFY(Desktop::startProgram(QStringLiteral("/usr/bin/touch"), {marker}, dir.path(), &pid));
        QVERIFY(pid > 0);
        QTRY_VERIFY(QFile::exists(marker));
        QVERIFY(!Desktop::startProgram(dir.filePath(QStringLiteral("fehlt"))));
        QVERIFY(KltPlatformApi::LogCapture::errorWritten());
    }
};
QUON_TEST(TestDesktop)

class TestGuards : public QObject {
    Q_OBJECT
private slots:
    void waitCursorAndItsSuspension()
    {
        QVERIFY(!QApplication::overrideCursor());
        {
            WaitCursor outer;
            WaitCursor inner;
            QCOMPARE(WaitCursor::depth(), 2);
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                NoWaitCursor dialogOpen;
                QVERIFY(!QApplication::overrideCursor());
            }
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(WaitCursor::depth(), 0);
    }

    void darkeningCoversTheWindowForItsScope()
    {
        QWidget window;
        window.resize(400, 300);
        auto* child = new QWidget(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* cover = nullptr;
        {
            DarkenWidgetRAII darken(child);
            cover = darken.cover();
            QVERIFY(cover);
            QCOMPARE(cover->parentWidget(), &window); // the top-level window, not the child
            QCOMPARE(cover->geometry(), window.rect());
            QVERIFY(cover->isVisible());
            window.resize(500, 350);
            QCOMPARE(cover->geometry(), QRect(0, 0, 500, 350));
            QCOMPARE(DarkenWidgetRAII::activeCount(), 1);
        }
        QCOMPARE(DarkenWidgetRAII::activeCount(), 0);
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("DarkenWidgetCover")));
    }

    void darkeningSurvivesItsWindow()
    {
        auto* window = new QWidget;
        DarkenWidgetRAII darken(window);
        delete window; // the cover dies with it; the guard must not touch it
        QVERIFY(!darken.cover());
    }

    void darkeningNestsPerWindow()
    {
        QWidget window;
        auto* page = new QWidget(&window);
        DarkenWidget::turnOn(page, DarkenWidget::getDefaultBackgroundColor(), DarkenWidget::getDefaultOpacitiy());
        {
            DarkenWidgetRAII dialog(&window);
            QCOMPARE(DarkenWidgetRAII::activeCount(), 1); // one cover for both
        }
        QVERIFY(DarkenWidget::isOn(&window));
        DarkenWidget::turnOff(page);
        QVERIFY(!DarkenWidget::isOn(&window));
        DarkenWidget::turnOff(page); // once too often is harmless
        QCOMPARE(DarkenWidgetRAII::activeCount(), 0);
    }

    void cursorDeactivateTakesEveryWaitCursor()
    {
        {
            WaitCursor a;
            Cursor::activate();
            Cursor::deactivate();
            QVERIFY(!QApplication::overrideCursor());
        }
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(WaitCursor::depth(), 0);
    }

    void updateBlockerRestoresFormerState()
    {
        QWidget w;
        {
            ScopedUpdateBlocker block(&w);
            QVERIFY(!w.updatesEnabled());
        }
        QVERIFY(w.updatesEnabled());
        w.setUpdatesEnabled(false);
        {
            ScopedUpdateBlocker block(&w);
        }
        QVERIFY(!w.updatesEnabled());
    }

    void progressBarPauseAndResume()
    {
        QVERIFY(!KltProgressBar::pauseProgressBar()); // no bar installed
        bool running = true;
        int resumed = 0;
        KltProgressBar::setHandlers([&] { const bool was = running; running = false; return was; },
                                    [&] { ++resumed; running = true; });
        QVERIFY(KltProgressBar::pauseProgressBar());
        QVERIFY(!KltProgressBar::pauseProgressBar());
        KltProgressBar::resumeProgressBar();
        QCOMPARE(resumed, 1);
        KltProgressBar::setHandlers(nullptr, nullptr);
    }
};
QUON_TEST(TestGuards)
#include "tst_desktop.moc"
