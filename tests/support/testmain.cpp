#include "testmain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace QuonTest {

std::vector<Registration>& registry()
{
    static std::vector<Registration> list;
    return list;
}

QString sourceDir()
{
    return QString::fromLocal8Bit(qgetenv("QUON_SOURCE_DIR"));
}

QString executableDir()
{
    return QCoreApplication::applicationDirPath();
}

QString builtFile(const char* relative)
{
    QDir up(executableDir());
    do {
        if (up.exists(QStringLiteral("CMakeCache.txt")))
            return up.filePath(QString::fromUtf8(relative));
    } while (up.cdUp());
    // Not inside a build folder: the name as it stands, so that starting it
    // fails with the name in the message.
    return QString::fromUtf8(relative);
}

} // namespace QuonTest

// Usage: <test> [ClassName [QTest options and functions]]
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Europe/Berlin");
    // Each test program has a home of its own, so programs run side by side
    // never share the data folder (temporary case copies, options, databases).
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quon-test-home-XXXXXX"));
    if (home.isValid())
        qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // The program finds its local services (the office, the online service)
    // beside itself or in the build's tools folder; a test executable lies
    // elsewhere in the build and names that folder.
    if (qEnvironmentVariableIsEmpty("QUON_TOOLS_DIR"))
        qputenv("QUON_TOOLS_DIR", QFile::encodeName(QuonTest::builtFile("tools")));
    QApplication::setOrganizationName(QStringLiteral("quon-test"));
    QApplication::setApplicationName(QStringLiteral("quon-test"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    QStringList args = app.arguments();
    QString only;
    if (args.size() > 1 && !args.at(1).startsWith('-')) {
        only = args.at(1);
        args.removeAt(1);
    }
    int failed = 0;
    int ran = 0;
    for (const auto& reg : QuonTest::registry()) {
        if (!only.isEmpty() && only != QLatin1String(reg.name))
            continue;
        std::unique_ptr<QObject> test(reg.create());
        failed += QTest::qExec(test.get(), args) != 0 ? 1 : 0;
        ++ran;
    }
    if (ran == 0) {
        std::fprintf(stderr, "no test class ran\n");
        return 2;
    }
    std::printf("%d test classes: %d passed, %d failed\n", ran, ran - failed, failed);
    return failed == 0 ? 0 : 1;
}
