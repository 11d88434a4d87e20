// The program finds its local services where an installation or the build
// puts them: beside the program, in the build's tools folder next to the
// program's folder, or in the folder QUON_TOOLS_DIR names; it does not go
// looking through the folders above it.
#include <mainapp/window/localservices.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool makeTool(const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("#!/bin/sh\nexit 0\n") < 0)
        return false;
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// QUON_TOOLS_DIR as the test sets it, back as it was afterwards.
struct ToolsDir {
    QByteArray before = qgetenv("QUON_TOOLS_DIR");
    bool had = qEnvironmentVariableIsSet("QUON_TOOLS_DIR");
    explicit ToolsDir(const QString& dir)
    {
        if (dir.isNull())
            qunsetenv("QUON_TOOLS_DIR");
        else
            qputenv("QUON_TOOLS_DIR", QFile::encodeName(dir));
    }
    ~ToolsDir()
    {
        if (had)
            qputenv("QUON_TOOLS_DIR", before);
        else
            qunsetenv("QUON_TOOLS_DIR");
    }
};

} // namespace

class TestLocalServicesFound : public QObject
{
    Q_OBJECT

private slots:
    void theFolderTheVariableNames_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("installed: the tool in the folder") << "werkzeug";
        QTest::newRow("build: tools/<tool>/<tool>") << "werkzeug/werkzeug";
    }
    void theFolderTheVariableNames()
    {
        QFETCH(QString, layout);
        QTemporaryDir dir;
        QVERIFY(makeTool(dir.filePath(layout)));
        ToolsDir tools(dir.path());
        QuonLocalService service(QStringLiteral("werkzeug"), QStringLiteral("Werkzeug"));
        QCOMPARE(service.program(), QFileInfo(dir.filePath(layout)).canonicalFilePath());
    }

    // The test's executable lies deep in the build, whose tools folder is
    // neither beside it nor one up: without the variable the service is
    // not found, however near the build folder is.
    void noSearchUpwards()
    {
        QVERIFY(QFileInfo(QuonTest::builtFile("tools/dienst/dienst")).isExecutable());
        ToolsDir none{QString()};
        QuonLocalService service(QStringLiteral("dienst"), QStringLiteral("Der lokale Dienst"));
        QCOMPARE(service.program(), QString());
        ToolsDir build(QFileInfo(QuonTest::builtFile("tools")).absoluteFilePath());
        QCOMPARE(service.program(), QFileInfo(QuonTest::builtFile("tools/dienst/dienst")).canonicalFilePath());
    }
};

QUON_TEST(TestLocalServicesFound)
#include "tst_localservicesfound.moc"
