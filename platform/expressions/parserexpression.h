#pragma once
// Form expressions: conditions and values of form, interview and navigation
// texts, such as "get(aa1_Geburtsdatum)!=badDate()" or
// "getPN(getBeideEintragen)". Grammar and semantics: docs/formats.md,
// "Expressions and text macros".
#include <platform/core/datentyp.h>
#include <platform/expressions/parserfunction.h>

#include <QString>

class parseStruct;

// The deepest nesting an expression may have: parentheses, "!" and unary
// "-" each open a level, and so does an evaluation started while another
// runs on the same thread (the value of set, a plug-in evaluating its
// arguments). A deeper text is a syntax error "zu tief verschachtelt".
constexpr int kx_maxExpressionNesting = 256;

// The expression's truth: a number gives its whole value (a fraction other
// than zero gives 1), a text readable as a number gives that number, any other
// non-empty text 1, a valid date 1, empty 0. A text that cannot be parsed
// gives 0 and is recorded (check mode) or logged.
int kx_execute(const QString& expression, parseStruct* ps = nullptr);

// The expression's value as text with its result type (numbers in plain form,
// "1234.5", readable with QString::toDouble; dates "dd.MM.yyyy"). With
// `reportErrors` false a text that cannot be parsed answers "" silently.
QString kx_execute(const QString& expression, parseStruct* ps, ergType& type, bool reportErrors);
QString kx_execute(const QString& expression, parseStruct* ps, int& type, bool reportErrors);

namespace KLT {
namespace global {
// The expression's value as text (kx_execute's text form, errors reported).
QString kx_executeStr(const QString& expression, parseStruct* ps);
} // namespace global
} // namespace KLT

namespace kxFormEngine {
// While one lives on a thread, expressions evaluated there only read:
// set(...) is refused with an error line and changes nothing (checks that
// must not alter the case, such as a test run's verify clauses).
class ReadOnlyScope
{
public:
    ReadOnlyScope();
    ~ReadOnlyScope();
    ReadOnlyScope(const ReadOnlyScope&) = delete;
    ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;
    static bool active();

private:
    bool m_previous;
};
// While one lives on a thread, an expression that cannot be parsed is an
// error line of the log naming the source, not an internal assertion: for
// expressions read from outside the program (dialog pages), whose faults
// are no fault of the program.
class OutsideTextScope
{
public:
    explicit OutsideTextScope(const QString& source);
    ~OutsideTextScope();
    OutsideTextScope(const OutsideTextScope&) = delete;
    OutsideTextScope& operator=(const OutsideTextScope&) = delete;
    // The source of the innermost scope alive, null when none is.
    static const QString* source();

private:
    const QString* m_previous;
    QString m_source;
};
// The expression's value as a typed value; `ok` false on a syntax error.
DatenTyp evaluate(const QString& expression, parseStruct* ps, bool* ok = nullptr,
                  bool reportErrors = true);
// Plain text of a value as the text form of kx_execute gives it.
QString plainText(const DatenTyp& value, int* type = nullptr);
} // namespace kxFormEngine
