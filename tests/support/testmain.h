#pragma once
// One test executable per area: each test class registers itself here and the
// shared main runs them all (or the one named as first argument).
#include <QObject>
#include <QtTest>

#include <functional>
#include <vector>

namespace QuonTest {

struct Registration {
    const char* name;
    std::function<QObject*()> create;
};

std::vector<Registration>& registry();

struct Registrar {
    Registrar(const char* name, std::function<QObject*()> create)
    {
        registry().push_back({name, std::move(create)});
    }
};

// The source tree, for fixtures and resources that tests read.
QString sourceDir();

// A file of the build the test runs from, by its path below the build folder
// (e.g. "tools/dienst/dienst"). The build folder is found at run time above
// the test's executable, so that no checkout's path is compiled into a test
// object (a fresh clone then takes them all from the compiler cache).
QString builtFile(const char* relative);

// The folder of the running test executable (screenshots go there).
QString executableDir();

// For a test class's init(): the test is skipped when it runs outside ctest,
// without the source tree (QtTest then leaves the test function out).
inline void skipWithoutSourceTree()
{
    if (sourceDir().isEmpty())
        QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
}

} // namespace QuonTest

#define QUON_TEST(Class) \
    static QuonTest::Registrar quonTestRegistrar_##Class(#Class, [] { return new Class; });
