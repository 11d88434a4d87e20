// The yardstick of bench_startup: a program of Qt Widgets alone that shows
// an empty main window and answers its process's CPU time once its event
// loop waits.
#include <bench/idleprocess.h>

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1024, 768);
    BenchIdle::watchUntilIdle([&window] { return window.isVisible(); });
    window.show();
    return app.exec();
}
