/*
 * Evaluates form expressions directly from their text, without building a tree. Each grammar
 * level, from || down to literals, words and calls, reads its operands from the next tighter level
 * and combines their values at once; the levels share one read position and one error state. Names
 * are looked up in the caller's context and the case data, and function names that are not built
 * in go to the registered plug-ins. The functions at the end run a parser, report a syntax error
 * and turn the value into a truth number or text. Nesting depth, the write ban and the source name
 * are kept per thread.
 */
#include "parserexpression.h"

#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <platform/expressions/parserhooks.h>
#include <platform/expressions/parserstringhelper.h>
#include <platform/expressions/parserstruct.h>
#include <platform/system/log.h>

#include <QLocale>

#include <cmath>

namespace {

// Levels of nesting in progress on this thread, over all parsers: a nested
// evaluation (set's value, a plug-in that evaluates its arguments) counts on.
thread_local int t_nesting = 0;
// True while a ReadOnlyScope lives on this thread; writeData tests it before it does anything
// else.
thread_local bool t_readOnly = false;
// Borrowed from the innermost live OutsideTextScope, which owns the string; null when there is
// none.
thread_local const QString* t_outsideSource = nullptr;

// Recursive descent over the expression text; one instance per evaluation.
class ExpressionParser
{
public:
    // Keeps a reference to the text, so the string must outlive the parser. ps may be null: get
    // then reads from the active case root, and a bare word is just a text.
    ExpressionParser(const QString& text, parseStruct* ps) : m_s(text), m_ps(ps) {}

    // Meant for one call per parser, as position and error are not reset. After a failure the
    // value is null whatever was computed before, but a set(...) that has already run stays in
    // effect.
    DatenTyp run(bool* ok)
    {
        // The run itself takes a level, so ((1)) needs three.
        const Nest nest(*this);
        if (!nest) {
            if (ok)
                *ok = false;
            return DatenTyp();
        }
        skipSpace();
        if (m_pos >= m_s.size()) {  // an empty expression is the empty value
            if (ok)
                *ok = true;
            return DatenTyp();
        }
        DatenTyp v = parseOr();
        skipSpace();
        // Text left over after a complete expression is an error. In 1<2<3 parseCompare takes a
        // single comparison, and the second '<' is caught here.
        if (!m_error && m_pos < m_s.size())
            fail(QStringLiteral("unerwartetes Zeichen '%1'").arg(m_s.at(m_pos)));
        if (ok)
            *ok = !m_error;
        return m_error ? DatenTyp() : v;
    }
    const QString& errorMessage() const { return m_message; }

private:
    const QString& m_s;
    parseStruct* m_ps;
    int m_pos = 0;
    bool m_error = false;
    QString m_message;

    // One level of nesting while it lives; false (and the parse failed) past
    // the limit.
    class Nest
    {
    public:
        // Counts up even past the limit, because the destructor counts down in either case; the
        // counter so returns to its old value on every way out.
        explicit Nest(ExpressionParser& p) : m_ok(++t_nesting <= kx_maxExpressionNesting)
        {
            if (!m_ok)
                p.fail(QStringLiteral("zu tief verschachtelt (mehr als %1 Ebenen)").arg(kx_maxExpressionNesting));
        }
        ~Nest() { --t_nesting; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
        explicit operator bool() const { return m_ok; }

    private:
        bool m_ok;
    };

    // Keeps the first message only. While the descent unwinds, outer levels can fail as well, for
    // example by missing their ')', and would hide the cause.
    void fail(const QString& message)
    {
        if (!m_error) {
            m_error = true;
            m_message = message;
        }
    }
    void skipSpace()
    {
        while (m_pos < m_s.size() && m_s.at(m_pos).isSpace())
            ++m_pos;
    }
    // Compares a prefix, so peek("<") also holds in front of "<=". Leading spaces are consumed
    // even when the answer is false.
    bool peek(const char* op)
    {
        skipSpace();
        const int n = int(qstrlen(op));
        if (m_pos + n > m_s.size())
            return false;
        for (int i = 0; i < n; ++i)
            if (m_s.at(m_pos + i) != QLatin1Char(op[i]))
                return false;
        return true;
    }
    bool take(const char* op)
    {
        if (!peek(op))
            return false;
        m_pos += int(qstrlen(op));
        return true;
    }
    // End of an operand: nothing more, or a closing parenthesis or operator
    // that cannot start a value. An empty operand is a value of its own.
    bool atOperandEnd()
    {
        skipSpace();
        if (m_pos >= m_s.size())
            return true;
        const QChar c = m_s.at(m_pos);
        return c == QLatin1Char(')') || peek("&&") || peek("||");
    }

    // The right side is evaluated even when the left one has settled the result, since evaluating
    // it is what moves the position past it; a set(...) there takes effect regardless. The result
    // is 1 or 0, not one of the operands: 5||0 gives 1.
    DatenTyp parseOr()
    {
        DatenTyp left = parseAnd();
        while (!m_error && take("||")) {
            DatenTyp right = parseAnd();
            left = DatenTyp(truth(left) || truth(right) ? 1 : 0);
        }
        return left;
    }
    // Binds tighter than ||, so 1||0&&0 is 1||(0&&0) and gives 1. The right side is evaluated here
    // too when the left is false.
    DatenTyp parseAnd()
    {
        DatenTyp left = parseCompare();
        while (!m_error && take("&&")) {
            DatenTyp right = parseCompare();
            left = DatenTyp(truth(left) && truth(right) ? 1 : 0);
        }
        return left;
    }
    // Either operand of a comparison may be left out: "get(x)==" asks whether x is empty. The
    // flags for that go to compare separately, because a missing operand and a written one with an
    // empty value follow different rules.
    DatenTyp parseCompare()
    {
        bool leftEmpty = atOperandEnd() || peekCompareOp();
        DatenTyp left = leftEmpty ? DatenTyp() : parseAdd();
        // The longer operators must come before their own beginnings: with "<" tried first, 1<=2
        // would leave "=2" as the right operand.
        const char* ops[] = {"==", "!=", "<=", ">=", "<", ">"};
        for (const char* op : ops) {
            if (take(op)) {
                const bool rightEmpty = atOperandEnd();
                DatenTyp right = rightEmpty ? DatenTyp() : parseAdd();
                return DatenTyp(compare(left, leftEmpty, right, rightEmpty, op) ? 1 : 0);
            }
        }
        // Without an operator the gap cannot mean a comparison with nothing; "1&&" and "()" fail
        // here.
        if (leftEmpty)
            fail(QStringLiteral("Operand fehlt"));
        return left;
    }
    // "<" and ">" cover "<=" and ">=" as well, since peek looks at a prefix.
    bool peekCompareOp()
    {
        return peek("==") || peek("!=") || peek("<") || peek(">");
    }
    // The loop groups from the left: 10-4-3 is (10-4)-3 and gives 3.
    DatenTyp parseAdd()
    {
        DatenTyp left = parseMul();
        for (;;) {
            if (m_error)
                return left;
            if (take("+"))
                left = arith(left, parseMul(), '+');
            else if (take("-"))
                left = arith(left, parseMul(), '-');
            else
                return left;
        }
    }
    DatenTyp parseMul()
    {
        DatenTyp left = parseUnary();
        for (;;) {
            if (m_error)
                return left;
            if (take("*"))
                left = arith(left, parseUnary(), '*');
            else if (take("/"))
                left = arith(left, parseUnary(), '/');
            else
                return left;
        }
    }
    // Binds tighter than the binary operators, so !a==b compares (!a) with b. The recursion allows
    // chains: --5 opens two levels and gives 5.
    DatenTyp parseUnary()
    {
        if (m_error)
            return DatenTyp();
        if (take("!")) {
            const Nest nest(*this);
            if (!nest)
                return DatenTyp();
            const DatenTyp v = parseUnary();
            return m_error ? DatenTyp() : DatenTyp(truth(v) ? 0 : 1);
        }
        if (take("-")) {
            const Nest nest(*this);
            if (!nest)
                return DatenTyp();
            const DatenTyp v = parseUnary();
            // Subtracting from a whole 0 keeps an integer whole and leaves it to arith to refuse a
            // date or a text that is no number.
            return m_error ? DatenTyp() : arith(DatenTyp(0), v, '-');
        }
        return parsePrimary();
    }
    DatenTyp parsePrimary()
    {
        if (m_error)
            return DatenTyp();
        skipSpace();
        if (m_pos >= m_s.size()) {
            fail(QStringLiteral("Operand fehlt"));
            return DatenTyp();
        }
        const QChar c = m_s.at(m_pos);
        if (c == QLatin1Char('(')) {
            ++m_pos;
            // Lives until the closing parenthesis has been read, so only parentheses inside one
            // another add up; those side by side, as in (1)+(2), do not.
            const Nest nest(*this);
            if (!nest)
                return DatenTyp();
            DatenTyp v = parseOr();
            if (!take(")"))
                fail(QStringLiteral("')' fehlt"));
            return v;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            return parseString(c);
        if (c.isDigit())
            return parseNumber();
        if (c.isLetter() || c == QLatin1Char('_'))
            return parseWord();
        fail(QStringLiteral("unerwartetes Zeichen '%1'").arg(c));
        return DatenTyp();
    }
    // There are no escapes: the text runs to the next quote of the same kind, so a text containing
    // one kind is written in the other, as in 'a"b'.
    DatenTyp parseString(QChar quote)
    {
        ++m_pos;
        QString text;
        while (m_pos < m_s.size() && m_s.at(m_pos) != quote)
            text += m_s.at(m_pos++);
        if (m_pos >= m_s.size()) {
            fail(QStringLiteral("Text ohne Ende"));
            return DatenTyp();
        }
        ++m_pos;
        return DatenTyp(text);
    }
    // Looks ahead without moving m_pos, so parseNumber can still read a plain number when the date
    // shape does not hold.
    int digitsFrom(int pos) const
    {
        int n = 0;
        while (pos + n < m_s.size() && m_s.at(pos + n).isDigit())
            ++n;
        return n;
    }
    DatenTyp parseNumber()
    {
        const int start = m_pos;
        while (m_pos < m_s.size() && m_s.at(m_pos).isDigit())
            ++m_pos;
        // A date "dd.mm.yyyy".
        const int dayDigits = m_pos - start;
        // For 24.12.2023 m_pos is 2, monthDigits 2 and yearAt 6; the second dot is at 5 and four
        // digits follow, so ten characters are taken. For 1.25 yearAt - 1 is 4, past the end of
        // the text, and it is read as a number.
        if (dayDigits <= 2 && m_pos < m_s.size() && m_s.at(m_pos) == QLatin1Char('.')) {
            const int monthDigits = digitsFrom(m_pos + 1);
            const int yearAt = m_pos + 1 + monthDigits + 1;
            if (monthDigits >= 1 && monthDigits <= 2 && yearAt - 1 < m_s.size()
                && m_s.at(yearAt - 1) == QLatin1Char('.') && digitsFrom(yearAt) == 4) {
                const QString text = m_s.mid(start, yearAt + 4 - start);
                m_pos = yearAt + 4;
                const zDate date = zDate::fromString(text);
                if (!date.isValid())
                    fail(QStringLiteral("ungültiges Datum %1").arg(text));
                return DatenTyp(date);
            }
        }
        bool fraction = false;
        // The dot belongs to the number only when a digit follows; in "5." it stays unread and
        // makes the expression fail.
        if (m_pos + 1 < m_s.size() && m_s.at(m_pos) == QLatin1Char('.') && m_s.at(m_pos + 1).isDigit()) {
            fraction = true;
            ++m_pos;
            while (m_pos < m_s.size() && m_s.at(m_pos).isDigit())
                ++m_pos;
        }
        const QString digits = m_s.mid(start, m_pos - start);
        bool ok = false;
        // Whole numbers stay exact as 64-bit integers. One that does not fit, such as
        // 99999999999999999999, falls through and becomes a double.
        if (!fraction) {
            const qint64 v = digits.toLongLong(&ok);
            if (ok)
                return DatenTyp(v);
        }
        return DatenTyp(digits.toDouble());
    }
    // A name followed by "(" is a call, even with spaces between. Its arguments are passed on
    // unevaluated, as each function reads them in its own way: get takes a path, set a path and an
    // expression. A bare word unknown to the context raises no error, it simply stands for itself.
    DatenTyp parseWord()
    {
        const int start = m_pos;
        while (m_pos < m_s.size() && (m_s.at(m_pos).isLetterOrNumber() || m_s.at(m_pos) == QLatin1Char('_')))
            ++m_pos;
        const QString name = m_s.mid(start, m_pos - start);
        skipSpace();
        if (m_pos < m_s.size() && m_s.at(m_pos) == QLatin1Char('(')) {
            QString args;
            if (!rawArguments(args))
                return DatenTyp();
            return call(name, args);
        }
        DatenTyp local;
        if (m_ps && m_ps->getVar(name, local))
            return local;  // a variable of the context
        return DatenTyp(name);  // any other bare word is a text
    }
    // The text between the call's parentheses as it stands, parentheses
    // inside balanced, quoted texts taken whole.
    bool rawArguments(QString& args)
    {
        ++m_pos;  // '('
        const int start = m_pos;
        // The call's own parenthesis already counts as open. In f(a(b)c) depth goes 1, 2, 1, and
        // the ')' that brings it to 0 ends the arguments "a(b)c".
        int depth = 1;
        QChar quote;
        while (m_pos < m_s.size()) {
            const QChar c = m_s.at(m_pos);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')')) {
                if (--depth == 0) {
                    args = m_s.mid(start, m_pos - start);
                    ++m_pos;
                    return true;
                }
            }
            ++m_pos;
        }
        fail(QStringLiteral("')' fehlt"));
        return false;
    }

    // The built-in names are tested first, so a plug-in of the same name is never asked. Among the
    // plug-ins the first whose parse answers 1 decides, which makes their order matter.
    DatenTyp call(const QString& name, const QString& args)
    {
        if (name == QLatin1String("get")) {
            const QString path = args.trimmed();
            DatenTyp local;
            // A context variable hides case data of the same name, and notifyRead is not called
            // for it.
            if (m_ps && m_ps->getVar(path, local))
                return local;
            return readData(path);
        }
        if (name == QLatin1String("badDate"))
            return DatenTyp(zDate::badDate());
        if (name == QLatin1String("set"))
            return DatenTyp(writeData(args) ? 1 : 0);
        if (name == QLatin1String("isEdit")) {
            DatenBase* from = dataSource();
            DatenBase* record = from ? kxFormEngine::resolveObject(from, args.trimmed()) : nullptr;
            return DatenTyp(record && !record->isAllEmpty() ? 1 : 0);
        }
        if (name == QLatin1String("isMVMode"))
            return DatenTyp(KLT::Project::isModiActive(MANDVERW) ? 1 : 0);
        if (name == QLatin1String("isFENKOVersion"))
            return DatenTyp(GlobalInst::instance().isFENKOVersion() ? 1 : 0);
        const auto functions = kxParserfunctionFactory::getParserfunctionFactory()->functionsInOrder();
        for (kxParserfunction* f : functions) {
            QString result;
            int type = ERG_UNBEKANNT;
            if (f->parse(name, args, result, type, m_ps) == 1)
                return fromPlugin(result, type);
        }
        // An unknown function does not fail the parse: its value is null, the rest is evaluated,
        // and evaluate can still report ok.
        reportUnknown(name + QLatin1Char('(') + args + QLatin1Char(')'), QStringLiteral(" unbekannte Funktion"));
        return DatenTyp();
    }
    // The context's record goes before its base, and the active case is used only when the context
    // offers neither. Callers test the result for null.
    DatenBase* dataSource() const
    {
        DatenBase* from = nullptr;
        if (m_ps) {
            from = m_ps->getDBPtr();
            if (!from)
                from = m_ps->getBasePtr();
        }
        return from ? from : kxFormEngine::activeCaseRoot();
    }
    // set(path,value): the value (an expression) into the variable, in the
    // variable's own type; records on the way are made as a form entry
    // would make them.
    bool writeData(const QString& args)
    {
        // Refused before the value is evaluated, so calls inside the value do not run either. This
        // is no syntax error: set gives 0 and the expression goes on.
        if (t_readOnly) {
            kx_logError(QStringLiteral("set(%1) abgelehnt: diese Auswertung darf den Fall nicht ändern").arg(args));
            return false;
        }
        QString path, valueText;
        if (!StringHelper::separateSave(args, QStringLiteral(","), path, valueText)) {
            fail(QStringLiteral("set braucht Pfad und Wert"));
            return false;
        }
        path = path.trimmed();
        // Runs its own parser instead of calling evaluate, so that an error in the value is handed
        // up through fail and reported once, with the whole expression.
        ExpressionParser inner(valueText, m_ps);
        bool ok = false;
        const DatenTyp value = inner.run(&ok);
        if (!ok) {
            fail(inner.errorMessage());
            return false;
        }
        DatenBase* from = dataSource();
        if (!from)
            return false;
        // In rec\sub\var cut is 7, the records are rec\sub and the variable is var. Without a
        // backslash cut is -1, and mid(0) takes the whole path as a variable of the source record.
        const int cut = path.lastIndexOf(QLatin1Char('\\'));
        DatenBase* record = from;
        if (cut >= 0) {
            const QString records = path.left(cut);
            record = from->GetDB(records, false, true, false, false);
            if (!record)
                record = from->GetDB(records, true, true, true, true);
        }
        Variable* var = record ? record->getVar(path.mid(cut + 1), QString(), true) : nullptr;
        if (!var) {
            reportUnknown(path, QStringLiteral(" unbekannt"));
            return false;
        }
        var->setValue(inTypeOf(*var, value));
        return true;
    }
    // The type of the default value, where there is one, goes before getTyp. Null passes
    // unconverted, so an empty value expression arrives as null and not as 0 or an empty text.
    static DatenTyp inTypeOf(const Variable& var, const DatenTyp& value)
    {
        const int typ = var.defaultValue().isNull() ? var.getTyp() : var.defaultValue().getTyp();
        if (value.isNull())
            return value;
        switch (typ) {
        case DatenTyp::DATE_TYPE: return DatenTyp(value.toZDate());
        case DatenTyp::EURO_TYPE: return DatenTyp(value.toEuro());
        case DatenTyp::INT_TYPE: return DatenTyp(value.toInt64());
        case DatenTyp::DOUBLE_TYPE: return DatenTyp(value.toDouble());
        case DatenTyp::BOOL_TYPE: return DatenTyp(value.toBool());
        case DatenTyp::ZSTRING_TYPE:
        case DatenTyp::QSTRING_TYPE: return DatenTyp(value.toQString());
        default: return value;
        }
    }
    DatenTyp readData(const QString& path)
    {
        // Called before the lookup, so the context also hears of paths that turn out to be
        // unknown.
        if (m_ps)
            m_ps->notifyRead(path);
        DatenBase* from = dataSource();
        DatenTyp value;
        if (!from || !kxFormEngine::readValue(from, path, value)) {
            if (from)
                reportUnknown(path, QStringLiteral(" unbekannt"));
            return DatenTyp();
        }
        return value;
    }
    // Only a context in check mode records this; otherwise the unknown name goes unmentioned.
    void reportUnknown(const QString& text, const QString& message)
    {
        if (m_ps && m_ps->isCheckError())
            m_ps->makeError(nullptr, text, message);
    }
    // A number is tried as an integer first, so that long whole numbers keep all their digits; one
    // that cannot be read gives 0, not null. An empty result is an empty text if the type says
    // text, but null if the type stays undetermined.
    static DatenTyp fromPlugin(const QString& result, int type)
    {
        if (type == ERG_UNBEKANNT)
            type = CheckErgType::get(result);
        switch (type) {
        case ERG_ZAHL: {
            bool ok = false;
            const qint64 i = result.trimmed().toLongLong(&ok);
            if (ok)
                return DatenTyp(i);
            const double d = DatenTyp(result).toDouble(&ok);
            return ok ? DatenTyp(d) : DatenTyp(0);
        }
        case ERG_DATUM:
            return DatenTyp(zDate::fromString(result));
        case ERG_TEXT:
            return DatenTyp(result);
        default:
            return result.isEmpty() ? DatenTyp() : DatenTyp(result);
        }
    }

public:
    static bool truth(const DatenTyp& v) { return kxTruth(v) != 0; }
    // Public because kx_execute returns this number itself and not just yes or no. The text "0"
    // gives 0 like the number, "abc" gives 1 and a blank text 0.
    static int kxTruth(const DatenTyp& v)
    {
        switch (v.getTyp()) {
        case DatenTyp::NULL_TYPE:
            return 0;
        case DatenTyp::DATE_TYPE:
            return v.toZDate().isValid() ? 1 : 0;
        case DatenTyp::ZSTRING_TYPE:
        case DatenTyp::QSTRING_TYPE: {
            const QString t = v.toQString().trimmed();
            if (t.isEmpty())
                return 0;
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok)
                return 1;
            return wholeTruth(d);
        }
        default:
            return wholeTruth(v.toDouble());
        }
    }

private:
    // Rounds, but never turns a nonzero number into 0: 2.6 gives 3, while 0.4 gives 1. A value
    // beyond the int range also gives 1, as the conversion to int would be undefined.
    static int wholeTruth(double d)
    {
        if (d == 0.0)
            return 0;
        const double r = std::round(d);
        if (r == 0.0 || std::fabs(r) > 2147483647.0)
            return 1;
        return int(r);
    }
    // Null and blank texts count as 0, a date is never a number. The value in out means something
    // only when the answer is true.
    static bool numeric(const DatenTyp& v, double& out)
    {
        if (v.isNull()) {
            out = 0;
            return true;
        }
        if (v.getTyp() == DatenTyp::DATE_TYPE)
            return false;
        if (v.isText() && v.toQString().trimmed().isEmpty()) {
            out = 0;
            return true;
        }
        bool ok = false;
        out = v.toDouble(&ok);
        return ok;
    }
    // aEmpty and bEmpty say that the operand was not written at all; a written operand whose value
    // happens to be empty comes with false.
    static bool compare(const DatenTyp& a, bool aEmpty, const DatenTyp& b, bool bEmpty, const char* op)
    {
        const QLatin1String o(op);
        const bool eq = o == QLatin1String("=="), ne = o == QLatin1String("!=");
        if (aEmpty || bEmpty) {
            // Against an empty operand only (in)equality means anything.
            const bool same = (aEmpty || a.isEmptyValue()) && (bEmpty || b.isEmptyValue());
            return eq ? same : ne ? !same : false;
        }
        int c = 0;
        if (a.getTyp() == DatenTyp::DATE_TYPE || b.getTyp() == DatenTyp::DATE_TYPE) {
            const zDate da = a.toZDate(), db = b.toZDate();
            // One date operand is enough for both to be read as dates. Two invalid dates are
            // equal, a valid and an invalid one are unequal, and no order holds once either is
            // invalid.
            if (!da.isValid() || !db.isValid()) {
                const bool same = da.isValid() == db.isValid();
                return eq ? same : ne ? !same : false;
            }
            c = da < db ? -1 : da > db ? 1 : 0;
        } else {
            double x = 0, y = 0;
            if (numeric(a, x) && numeric(b, y)) {
                const double diff = x - y;
                // The tolerance grows with the larger operand but is at least 1e-9, so
                // 0.1+0.2==0.3 holds; around 1000000 it is 0.001. Values within it are neither
                // less nor greater.
                const double eps = 1e-9 * std::max(1.0, std::max(std::fabs(x), std::fabs(y)));
                c = std::fabs(diff) <= eps ? 0 : diff < 0 ? -1 : 1;
            } else {
                // Reached when at least one side is no number; then both are compared as texts by
                // character code, so "B" comes before "a".
                c = QString::compare(a.toQString(), b.toQString(), Qt::CaseSensitive);
                c = c < 0 ? -1 : c > 0 ? 1 : 0;
            }
        }
        if (eq) return c == 0;
        if (ne) return c != 0;
        if (o == QLatin1String("<")) return c < 0;
        if (o == QLatin1String("<=")) return c <= 0;
        if (o == QLatin1String(">")) return c > 0;
        return c >= 0;
    }
    DatenTyp arith(const DatenTyp& a, const DatenTyp& b, char op)
    {
        double x = 0, y = 0;
        if (!numeric(a, x) || !numeric(b, y)) {
            fail(QStringLiteral("Rechnung mit einem Wert, der keine Zahl ist"));
            return DatenTyp();
        }
        // Integers are calculated apart from doubles, which hold whole numbers exactly only up to
        // 2 to the power of 53. A numeric text makes the result a double.
        const bool whole = (a.getTyp() == DatenTyp::INT_TYPE || a.isNull())
                           && (b.getTyp() == DatenTyp::INT_TYPE || b.isNull());
        switch (op) {
        case '+': return whole ? DatenTyp(a.toInt64() + b.toInt64()) : DatenTyp(x + y);
        case '-': return whole ? DatenTyp(a.toInt64() - b.toInt64()) : DatenTyp(x - y);
        case '*': return whole ? DatenTyp(a.toInt64() * b.toInt64()) : DatenTyp(x * y);
        default:
            // Division gives a double even for integers: 7/2 is 3.5. An empty divisor counts as 0
            // and fails as well.
            if (y == 0.0) {
                fail(QStringLiteral("Division durch 0"));
                return DatenTyp();
            }
            return DatenTyp(x / y);
        }
    }
};

// An error recorded in check mode does not go to the log as well.
void reportSyntax(const QString& expression, parseStruct* ps, const QString& message)
{
    if (ps && ps->isCheckError()) {
        ps->makeError(nullptr, expression, QStringLiteral(" Syntaxfehler: ") + message);
    } else {
        // The log shows the start of a long expression only.
        constexpr int shown = 200;
        const QString text = expression.size() <= shown
                                 ? expression
                                 : expression.left(shown) + QStringLiteral("… (%1 Zeichen)").arg(expression.size());
        // The arg call with several texts fills all places in one pass, so a "%2" within the
        // expression is left as it stands.
        if (const QString* source = kxFormEngine::OutsideTextScope::source())
            kx_logError(QStringLiteral("%1: Ausdruck \"%2\" ist fehlerhaft: %3").arg(*source, text, message));
        else
            KLT_LOG_ASSERT(QStringLiteral("Ausdruck \"%1\" ist fehlerhaft: %2").arg(text, message));
    }
}

} // namespace

// reportErrors silences syntax errors only; unknown names still reach a context in check mode. A
// null value with ok true is a genuine empty result.
DatenTyp kxFormEngine::evaluate(const QString& expression, parseStruct* ps, bool* ok, bool reportErrors)
{
    ExpressionParser parser(expression, ps);
    bool good = false;
    DatenTyp v = parser.run(&good);
    if (!good && reportErrors)
        reportSyntax(expression, ps, parser.errorMessage());
    if (ok)
        *ok = good;
    return v;
}

// The type tells empty texts apart: null comes with ERG_UNBEKANNT, an invalid date with ERG_DATUM.
QString kxFormEngine::plainText(const DatenTyp& value, int* type)
{
    int t = ERG_UNBEKANNT;
    QString text;
    switch (value.getTyp()) {
    case DatenTyp::NULL_TYPE:
        break;
    case DatenTyp::INT_TYPE:
    case DatenTyp::BOOL_TYPE:
        t = ERG_ZAHL;
        text = QString::number(value.toInt64());
        break;
    case DatenTyp::DOUBLE_TYPE:
        t = ERG_ZAHL;
        // Fifteen significant digits drop the binary remainder: 0.1+0.2 gives "0.3".
        text = QString::number(value.toDouble(), 'g', 15);
        break;
    case DatenTyp::EURO_TYPE:
        t = ERG_ZAHL;
        // The C locale keeps the form independent of the user's settings: 1234.5 gives "1234.50".
        text = QLocale::c().toString(value.toDouble(), 'f', 2);
        break;
    case DatenTyp::DATE_TYPE:
        t = ERG_DATUM;
        text = value.toZDate().isValid() ? value.toZDate().getString() : QString();
        break;
    default:
        t = ERG_TEXT;
        text = value.toQString();
        break;
    }
    if (type)
        *type = t;
    return text;
}

// A failed parse arrives as null and gives 0, the same as a false condition; a caller that must
// tell them apart needs the ok of evaluate.
int kx_execute(const QString& expression, parseStruct* ps)
{
    return ExpressionParser::kxTruth(kxFormEngine::evaluate(expression, ps));
}

QString kx_execute(const QString& expression, parseStruct* ps, int& type, bool reportErrors)
{
    bool ok = false;
    const DatenTyp v = kxFormEngine::evaluate(expression, ps, &ok, reportErrors);
    return kxFormEngine::plainText(v, &type);
}

// A reference to int cannot bind to an ergType, hence the detour through a local variable.
QString kx_execute(const QString& expression, parseStruct* ps, ergType& type, bool reportErrors)
{
    int t = ERG_UNBEKANNT;
    const QString text = kx_execute(expression, ps, t, reportErrors);
    type = ergType(t);
    return text;
}

QString KLT::global::kx_executeStr(const QString& expression, parseStruct* ps)
{
    int type = ERG_UNBEKANNT;
    return kx_execute(expression, ps, type, true);
}

// Remembers the former state, so that an inner scope does not lift the ban of an outer one when it
// ends. Scopes on a thread must therefore end in reverse order.
kxFormEngine::ReadOnlyScope::ReadOnlyScope() : m_previous(t_readOnly)
{
    t_readOnly = true;
}

kxFormEngine::ReadOnlyScope::~ReadOnlyScope()
{
    t_readOnly = m_previous;
}

bool kxFormEngine::ReadOnlyScope::active()
{
    return t_readOnly;
}

// Publishes the address of its own copy, so the caller's string may go while the scope lives.
kxFormEngine::OutsideTextScope::OutsideTextScope(const QString& source)
    : m_previous(t_outsideSource), m_source(source)
{
    t_outsideSource = &m_source;
}

kxFormEngine::OutsideTextScope::~OutsideTextScope()
{
    t_outsideSource = m_previous;
}

// The pointer is good only as long as that scope lives; copy the string to keep it longer.
const QString* kxFormEngine::OutsideTextScope::source()
{
    return t_outsideSource;
}
