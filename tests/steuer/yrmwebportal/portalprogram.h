#pragma once
// The portal component for a test, copied into a folder of the test's own.
// Run from the build's program folder it would count as a dependent program
// of every quon process that other tests end meanwhile, and those would stop
// to ask for it to be closed.
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QString>

inline QString portalProgramFolder(const QString& testFolder)
{
    const QString folder = QDir(testFolder).filePath(QStringLiteral("portalprogramm"));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("YRMWebPortal"));
    QFile::remove(target);
    if (!QFile::copy(QDir(QuonTest::builtFile("mainapp")).filePath(QStringLiteral("YRMWebPortal")), target))
        return QString();
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}
