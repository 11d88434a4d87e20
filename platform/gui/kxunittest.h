#pragma once
// The program's built-in unit tests. A test is one static object of a class
// derived from kxUnitTestBase: constructing it registers it, destroying it
// takes it out again. "-TEST=UNITTEST" runs every registered test once, in
// the order of registration (kx_runUnitTests).
#include <QList>

class kxUnitTestBase
{
public:
    kxUnitTestBase();
    virtual ~kxUnitTestBase();
    kxUnitTestBase(const kxUnitTestBase&) = delete;
    kxUnitTestBase& operator=(const kxUnitTestBase&) = delete;

    virtual void run(int argument) = 0;
    virtual void doTest() = 0;

    // Static texts set by the derived class: group, name, source file, code.
    const char* group() const { return m_group; }
    const char* name() const { return m_name; }
    const char* sourceFile() const { return m_source; }
    const char* code() const { return m_code; }

    // The registered tests, in the order they were constructed.
    static QList<kxUnitTestBase*> registered();

protected:
    void setTexts(const char* group, const char* name, const char* source, const char* code);

private:
    const char* m_group = "";
    const char* m_name = "";
    const char* m_source = "";
    const char* m_code = "";
};

// Second base of the tests whose run logs "<group> <name>" and calls doTest.
class IUnitTestExtension
{
};

// The run of an extension test: logs group and name, then doTest.
void kx_runUnitTestExtension(kxUnitTestBase& test);

// A new, empty case in a free slot, the active case while the object lives;
// the user's case and slot come back at its end. Tests that write into a
// case work on it, never on the user's.
class kxScratchCase
{
public:
    kxScratchCase();
    ~kxScratchCase();
    kxScratchCase(const kxScratchCase&) = delete;
    kxScratchCase& operator=(const kxScratchCase&) = delete;
    // False when no slot was free (logged); the tests then do not run.
    bool isValid() const { return m_slot >= 0; }
    int slot() const { return m_slot; }

private:
    int m_slot = -1;
    int m_previous = 0;
};

// A test of the "-TEST=UNITTEST" group that checks on a scratch case, so
// the user's case never gets what the checks write; nothing runs when no
// slot is free.
class kxScratchCaseTest : public kxUnitTestBase, public IUnitTestExtension
{
public:
    kxScratchCaseTest(const char* name, const char* source) { setTexts("UNITTEST", name, source, "T3000"); }
    void run(int) override { kx_runUnitTestExtension(*this); }
    void doTest() override
    {
        const kxScratchCase scratch;
        if (scratch.isValid())
            checks();
    }

protected:
    virtual void checks() = 0;
};

// Logs the check's source text, and once more as an error when it fails.
#define QUON_UNIT_CHECK(expr)                                                                   \
    do {                                                                                        \
        kx_logInfo(QStringLiteral("test %1").arg(QStringLiteral(#expr), 0, QLatin1Char(' '))); \
        if (!(expr))                                                                            \
            kx_logError(QStringLiteral(#expr));                                                 \
    } while (false)
#define KltSL(text) QStringLiteral(text)

// Runs every registered test with the argument 0; answers how many ran.
int kx_runUnitTests();
