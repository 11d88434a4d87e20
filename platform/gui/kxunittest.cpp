#include "kxunittest.h"

#include <platform/core/projektindex.h>
#include <platform/system/log.h>

#include <QString>

namespace {
QList<kxUnitTestBase*>& registry()
{
    // Constructed on first use: the tests register during static
    // initialisation, in whatever order the translation units run.
    static QList<kxUnitTestBase*> tests;
    return tests;
}
} // namespace

kxUnitTestBase::kxUnitTestBase()
{
    registry().append(this);
}

kxUnitTestBase::~kxUnitTestBase()
{
    registry().removeAll(this);
}

QList<kxUnitTestBase*> kxUnitTestBase::registered()
{
    return registry();
}

void kxUnitTestBase::setTexts(const char* group, const char* name, const char* source, const char* code)
{
    m_group = group;
    m_name = name;
    m_source = source;
    m_code = code;
}

kxScratchCase::kxScratchCase()
{
    m_previous = ProjektIndex::activeIndex().slot();
    const ProjektIndex free = kx_getNextFreeSteuerPtrIndex();
    if (!free.isValid()) {
        kx_logError(QStringLiteral("Kein freier Fallplatz für den Test"));
        return;
    }
    m_slot = free.slot();
    kx_neuesProjekt(free);
    ProjektIndex::setActiveIndex(free);
}

kxScratchCase::~kxScratchCase()
{
    if (m_slot < 0)
        return;
    ProjektIndex::setActiveIndex(ProjektIndex(m_previous));
    DeleteSteuerPtr(true, ProjektIndex(m_slot));
}

void kx_runUnitTestExtension(kxUnitTestBase& test)
{
    kx_logInfo(QString::fromUtf8(test.group()) + QLatin1Char(' ') + QString::fromUtf8(test.name()));
    test.doTest();
}

int kx_runUnitTests()
{
    const QList<kxUnitTestBase*> tests = registry();
    for (kxUnitTestBase* test : tests)
        test->run(0);
    return tests.size();
}
