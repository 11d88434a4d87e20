#pragma once
// For test executables only: makes a question that a script did not expect
// fail the running Qt test with the question's title and text. Including
// this header once in a test executable is enough.
#include <platform/services/interaction.h>

#include <QtTest/QTest>

namespace KltServices {
namespace Interaction {

inline void failRunningTest(const QString& message)
{
    QTest::qFail(qPrintable(message), "interaction seam", 0);
}

inline const bool testFailureHandlerInstalled = (setDefaultFailureHandler(&failRunningTest), true);

} // namespace Interaction
} // namespace KltServices
