#pragma once
// Whether this process is a test run started with "-TEST" (the built-in
// regression runner). Set once from the start-up options; tests may set it.
#include <QString>

class StartupSupportOptions;

namespace KLT {
namespace testrun {
// Takes the test state from the start-up options ("-TEST", "-TESTname", "-TEST=name:sub").
void configure(const StartupSupportOptions& options);
// Sets the state directly: active, test name, sub-test name.
void set(bool active, const QString& name = QString(), const QString& subName = QString());
} // namespace testrun
} // namespace KLT

bool kx_isAnyTest();
// The test name equals name (case-insensitive); false outside test runs.
bool kx_isTest(const QString& name);
// The sub-test name equals name (case-insensitive); false outside test runs.
bool kx_isSubTest(const QString& name);
