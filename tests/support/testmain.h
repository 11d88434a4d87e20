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
