/*
 * Loads a flow chart from XML and runs it in exact fractions. Loading turns expressions into
 * Knoten trees through Parser and statement lists into Anweisung objects, so syntax errors surface
 * before anything runs. Running walks those lists and lets Auswerter compute each tree against the
 * values in the Ablaufplan, which all methods of the chart share. A caller loads, resets, sets the
 * inputs, calculates and then reads the results; the reset comes before the inputs because it
 * overwrites them. Errors while loading or calculating are exceptions that lade and rechne turn
 * into false and a message.
 */
#include "papinterpreter.h"

#include <QFile>
#include <QXmlStreamReader>

#include <stdexcept>

namespace Pap {

namespace {

// Euclid's algorithm on the absolute values, so the result is positive and dividing by it keeps
// the signs. ggt(0, 5) is 5, which turns 0/5 into 0/1; ggt(0, 0) gives 1 so that a caller can
// still divide by it.
__int128 ggt(__int128 a, __int128 b)
{
    if (a < 0)
        a = -a;
    if (b < 0)
        b = -b;
    while (b != 0) {
        const __int128 t = a % b;
        a = b;
        b = t;
    }
    return a == 0 ? 1 : a;
}

// Keeps the rule that a Zahl is reduced and has d > 0: a negative denominator passes its sign to
// the numerator, so 3/-6 becomes -1/2. vergleich and runde rely on that sign.
Zahl kuerze(__int128 n, __int128 d)
{
    if (d == 0)
        throw std::runtime_error("Division durch 0");
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const __int128 g = ggt(n, d);
    return Zahl{n / g, d / g};
}

// The cross products are formed before the fraction is reduced, so it is these larger values that
// have to fit into __int128.
Zahl plus(const Zahl& a, const Zahl& b) { return kuerze(a.n * b.d + b.n * a.d, a.d * b.d); }
Zahl minus(const Zahl& a, const Zahl& b) { return kuerze(a.n * b.d - b.n * a.d, a.d * b.d); }
Zahl mal(const Zahl& a, const Zahl& b) { return kuerze(a.n * b.n, a.d * b.d); }
// A divisor of 0 puts 0 into the denominator, and kuerze throws for it.
Zahl durch(const Zahl& a, const Zahl& b) { return kuerze(a.n * b.d, a.d * b.n); }
int vergleich(const Zahl& a, const Zahl& b)
{
    // Cross-multiplying keeps the order only because both denominators are positive.
    const __int128 l = a.n * b.d, r = b.n * a.d;
    return l < r ? -1 : (l > r ? 1 : 0);
}

// BigDecimal.ROUND_UP is 0 (away from zero), ROUND_DOWN 1 (towards zero).
Zahl runde(const Zahl& a, int stellen, int modus)
{
    __int128 p = 1;
    for (int i = 0; i < stellen; ++i)
        p *= 10;
    // Scales by 10^stellen and cuts off the rest. 7/8 with two places gives s = 700 and q = 87
    // with a remainder of 4; mode 0 makes that 88/100, mode 1 leaves 87/100.
    const __int128 s = a.n * p;
    __int128 q = s / a.d;
    // The integer division has already cut towards zero, so rounding up moves one step away from
    // zero, by the sign of s, and only when a remainder exists.
    if (modus == 0 && s % a.d != 0)
        q += s < 0 ? -1 : 1;
    else if (modus != 0 && modus != 1)
        throw std::runtime_error("unbekannte Rundungsart");
    return kuerze(q, p);
}

} // namespace

// Reads the digits without the point as one integer and divides by a power of ten. "0.0755" gives
// n = 755 and d = 10000, reduced to 151/2000. A second point stays among the digits and throws.
Zahl Zahl::dezimal(const QString& text)
{
    QString t = text.trimmed();
    bool negativ = t.startsWith(QLatin1Char('-'));
    if (negativ)
        t.remove(0, 1);
    const int punkt = t.indexOf(QLatin1Char('.'));
    const QString ziffern = punkt < 0 ? t : t.left(punkt) + t.mid(punkt + 1);
    __int128 n = 0;
    for (QChar c : ziffern) {
        if (!c.isDigit())
            throw std::runtime_error(("keine Zahl: " + text).toStdString());
        n = n * 10 + c.digitValue();
    }
    __int128 d = 1;
    // Without a point the loop does not run and d stays 1.
    for (int i = 0; punkt >= 0 && i < t.size() - punkt - 1; ++i)
        d *= 10;
    return kuerze(negativ ? -n : n, d);
}

// ---- expressions ----

struct Knoten {
    // Binaer has the left and right side as children, Negation one child, and Index the node
    // naming the table followed by the index expression.
    enum Art { Wert, Variable, Index, Aufruf, Binaer, Negation } art = Wert;
    Zahl wert;
    QString name;  // variable, method or operator
    QVector<std::shared_ptr<Knoten>> kinder;  // Aufruf: target first, then arguments
};

using KnotenPtr = std::shared_ptr<Knoten>;

// A recursive descent parser with one method for each binding strength, from oder (weakest) down
// to grund. Each method consumes its tokens from m_pos on and returns the tree for them. The text
// is split into tokens on construction.
class Parser
{
public:
    explicit Parser(const QString& text) { zerlege(text); }

    KnotenPtr ganz()
    {
        KnotenPtr k = oder();
        // Tokens left over mean that the grammar did not cover the whole text; evaluating only the
        // front part would give a wrong result silently.
        if (m_pos != m_token.size())
            throw std::runtime_error(("Rest im Ausdruck: " + m_token.mid(m_pos).join(' ')).toStdString());
        return k;
    }
    // A comma-separated list in braces: "{a, b, c}".
    QVector<KnotenPtr> liste()
    {
        QVector<KnotenPtr> r;
        erwarte("{");
        // "{}" gives an empty list, and a comma directly before the closing brace is accepted. A
        // missing brace ends in an exception from naechstes, not in an endless loop.
        while (!ist("}")) {
            r.push_back(oder());
            if (!ist("}"))
                erwarte(",");
        }
        erwarte("}");
        return r;
    }

private:
    void zerlege(const QString& s)
    {
        int i = 0;
        while (i < s.size()) {
            const QChar c = s[i];
            if (c.isSpace()) {
                ++i;
            } else if (c.isDigit()) {
                int j = i;
                // A point directly after digits belongs to the number, so "1.5" is one token,
                // while the point in "a.add" becomes a token of its own.
                while (j < s.size() && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                    ++j;
                m_token << s.mid(i, j - i);
                i = j;
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                int j = i;
                while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
                    ++j;
                m_token << s.mid(i, j - i);
                i = j;
            } else {
                // Two-character operators are tried first, otherwise "<=" would fall apart into
                // "<" and "=". A minus is a token of its own: "a<=-3" gives a, <=, -, 3.
                const QString zwei = s.mid(i, 2);
                if (zwei == "==" || zwei == "!=" || zwei == "<=" || zwei == ">=" || zwei == "&&" || zwei == "||") {
                    m_token << zwei;
                    i += 2;
                } else {
                    m_token << QString(c);
                    ++i;
                }
            }
        }
    }
    // Answers false at the end of the tokens, which ends the operator loops without a separate
    // check.
    bool ist(const char* t) const { return m_pos < m_token.size() && m_token[m_pos] == QLatin1String(t); }
    QString naechstes()
    {
        if (m_pos >= m_token.size())
            throw std::runtime_error("Ausdruck endet zu früh");
        return m_token[m_pos++];
    }
    void erwarte(const char* t)
    {
        if (naechstes() != QLatin1String(t))
            throw std::runtime_error(std::string("erwartet: ") + t);
    }
    static KnotenPtr binaer(const QString& op, KnotenPtr l, KnotenPtr r)
    {
        auto k = std::make_shared<Knoten>();
        k->art = Knoten::Binaer;
        k->name = op;
        k->kinder = {l, r};
        return k;
    }
    KnotenPtr oder()
    {
        KnotenPtr l = und();
        while (ist("||")) {
            naechstes();
            l = binaer("||", l, und());
        }
        return l;
    }
    KnotenPtr und()
    {
        KnotenPtr l = vergleichen();
        while (ist("&&")) {
            naechstes();
            l = binaer("&&", l, vergleichen());
        }
        return l;
    }
    KnotenPtr vergleichen()
    {
        KnotenPtr l = summe();
        // Takes at most one comparison; in "a < b < c" the second "<" is left over and ganz
        // throws. Tokens are compared whole, so the order of this list does not matter.
        for (const char* op : {"==", "!=", "<=", ">=", "<", ">"}) {
            if (ist(op)) {
                naechstes();
                return binaer(op, l, summe());
            }
        }
        return l;
    }
    KnotenPtr summe()
    {
        KnotenPtr l = produkt();
        while (ist("+") || ist("-")) {
            const QString op = naechstes();
            // The tree so far becomes the left child, so equal operators group from the left:
            // 10-3-2 is (10-3)-2 = 5.
            l = binaer(op, l, produkt());
        }
        return l;
    }
    KnotenPtr produkt()
    {
        KnotenPtr l = vorzeichen();
        while (ist("*") || ist("/")) {
            const QString op = naechstes();
            l = binaer(op, l, vorzeichen());
        }
        return l;
    }
    // The sign binds more weakly than calls and indexes: "-a.add(b)" negates the sum. The
    // recursion also admits several signs in a row.
    KnotenPtr vorzeichen()
    {
        if (ist("-")) {
            naechstes();
            auto k = std::make_shared<Knoten>();
            k->art = Knoten::Negation;
            k->kinder = {vorzeichen()};
            return k;
        }
        return nachsatz(grund());
    }
    // Each suffix wraps the tree built so far, so in "a.multiply(b).setScale(2, 1)" the setScale
    // node has the multiply node as its target and is computed after it.
    KnotenPtr nachsatz(KnotenPtr k)
    {
        for (;;) {
            if (ist(".")) {
                naechstes();
                auto a = std::make_shared<Knoten>();
                a->art = Knoten::Aufruf;
                a->name = naechstes();
                a->kinder = {k};
                erwarte("(");
                while (!ist(")")) {
                    a->kinder.push_back(oder());
                    if (!ist(")"))
                        erwarte(",");
                }
                erwarte(")");
                k = a;
            } else if (ist("[")) {
                naechstes();
                auto a = std::make_shared<Knoten>();
                a->art = Knoten::Index;
                a->kinder = {k, oder()};
                erwarte("]");
                k = a;
            } else {
                return k;
            }
        }
    }
    static KnotenPtr zahl(const Zahl& z)
    {
        auto k = std::make_shared<Knoten>();
        // art keeps its default Wert, so only the value has to be set.
        k->wert = z;
        return k;
    }
    KnotenPtr grund()
    {
        const QString t = naechstes();
        if (t == "(") {
            KnotenPtr k = oder();
            erwarte(")");
            return k;
        }
        if (t[0].isDigit())
            return zahl(Zahl::dezimal(t));
        // The constructor adds no node, because each value is an exact fraction already; the tree
        // of its argument stands for it. valueOf below works the same way.
        if (t == "new") {
            erwarte("BigDecimal");
            erwarte("(");
            KnotenPtr k = oder();
            erwarte(")");
            return k;
        }
        if (t == "BigDecimal") {
            erwarte(".");
            const QString was = naechstes();
            if (was == "ZERO")
                return zahl(Zahl::ganz(0));
            if (was == "ONE")
                return zahl(Zahl::ganz(1));
            // The two rounding names become the numbers that runde expects as modus.
            if (was == "ROUND_UP")
                return zahl(Zahl::ganz(0));
            if (was == "ROUND_DOWN")
                return zahl(Zahl::ganz(1));
            if (was == "valueOf") {
                erwarte("(");
                KnotenPtr k = oder();
                erwarte(")");
                return k;
            }
            throw std::runtime_error(("BigDecimal." + was).toStdString());
        }
        // Truth values are the numbers 1 and 0, as the comparisons in Auswerter answer them.
        if (t == "true")
            return zahl(Zahl::ganz(1));
        if (t == "false")
            return zahl(Zahl::ganz(0));
        // Any other name is taken as a variable unchecked; an unknown one is noticed only when it
        // is evaluated.
        auto k = std::make_shared<Knoten>();
        k->art = Knoten::Variable;
        k->name = t;
        return k;
    }

    QStringList m_token;
    int m_pos = 0;
};

// Computes a tree recursively against the current values of the plan. It keeps no results, so the
// same tree can be evaluated again after variables have changed.
struct Auswerter {
    Ablaufplan& plan;

    Zahl operator()(const Knoten& k) const
    {
        switch (k.art) {
        case Knoten::Wert:
            return k.wert;
        case Knoten::Variable:
            // Without this check QHash::value would answer a default Zahl, and a misspelt name
            // would count as 0.
            if (!plan.m_werte.contains(k.name))
                throw std::runtime_error(("unbekannte Variable " + k.name).toStdString());
            return plan.m_werte.value(k.name);
        case Knoten::Negation: {
            const Zahl z = (*this)(*k.kinder[0]);
            // Needs no kuerze, since changing the sign of n leaves the fraction reduced and d
            // positive.
            return Zahl{-z.n, z.d};
        }
        case Knoten::Index: {
            // Only the name of the first child is used, because tables live in m_tabellen and not
            // among the variables. An unknown table comes back empty, so the range check throws
            // for it too.
            const QString name = k.kinder[0]->name;
            const int i = int((*this)(*k.kinder[1]).ganzzahl());
            const QVector<Zahl> t = plan.m_tabellen.value(name);
            if (i < 0 || i >= t.size())
                throw std::runtime_error(("Index außerhalb von " + name).toStdString());
            return t[i];
        }
        case Knoten::Binaer: {
            // Both sides are computed before the operator is looked at. && and || therefore do not
            // stop early: an error on the right side throws even when the left side decides the
            // result.
            const Zahl l = (*this)(*k.kinder[0]);
            const Zahl r = (*this)(*k.kinder[1]);
            const QString& op = k.name;
            auto wahr = [](bool b) { return Zahl::ganz(b ? 1 : 0); };
            if (op == "+")
                return plus(l, r);
            if (op == "-")
                return minus(l, r);
            if (op == "*")
                return mal(l, r);
            // The quotient remains a fraction, so 7/2 is not cut to 3 here.
            if (op == "/")
                return durch(l, r);
            if (op == "&&")
                return wahr(l.n != 0 && r.n != 0);
            if (op == "||")
                return wahr(l.n != 0 || r.n != 0);
            const int c = vergleich(l, r);
            if (op == "==")
                return wahr(c == 0);
            if (op == "!=")
                return wahr(c != 0);
            if (op == "<")
                return wahr(c < 0);
            if (op == ">")
                return wahr(c > 0);
            if (op == "<=")
                return wahr(c <= 0);
            if (op == ">=")
                return wahr(c >= 0);
            throw std::runtime_error(("Operator " + op).toStdString());
        }
        case Knoten::Aufruf: {
            const Zahl ziel = (*this)(*k.kinder[0]);
            QVector<Zahl> a;
            for (int i = 1; i < k.kinder.size(); ++i)
                a.push_back((*this)(*k.kinder[i]));
            const QString& m = k.name;
            // Name and number of arguments choose the operation together; a known name with
            // another number of arguments ends in the exception below.
            if (m == "add" && a.size() == 1)
                return plus(ziel, a[0]);
            if (m == "subtract" && a.size() == 1)
                return minus(ziel, a[0]);
            if (m == "multiply" && a.size() == 1)
                return mal(ziel, a[0]);
            if (m == "divide" && a.size() == 1)
                return durch(ziel, a[0]);
            // Divides exactly first and rounds once; the arguments are divisor, places and mode.
            if (m == "divide" && a.size() == 3)
                return runde(durch(ziel, a[0]), int(a[1].ganzzahl()), int(a[2].ganzzahl()));
            if (m == "setScale" && a.size() == 2)
                return runde(ziel, int(a[0].ganzzahl()), int(a[1].ganzzahl()));
            if (m == "compareTo" && a.size() == 1)
                return Zahl::ganz(vergleich(ziel, a[0]));
            if (m == "longValue" && a.isEmpty())
                return Zahl::ganz(ziel.ganzzahl());
            throw std::runtime_error(("Methode " + m).toStdString());
        }
        }
        throw std::runtime_error("unbekannter Knoten");
    }
};

// ---- statements ----

struct Anweisung {
    // ausdruck is the assigned value for Eval and the condition for If; dann and sonst are filled
    // only for If.
    enum Art { Eval, Execute, If } art = Eval;
    QString ziel;  // Eval: the variable; Execute: the method
    KnotenPtr ausdruck;
    QVector<std::shared_ptr<Anweisung>> dann, sonst;
};

namespace {

using Liste = QVector<std::shared_ptr<Anweisung>>;

// Reads the statements up to the end of the current element.
Liste leseAnweisungen(QXmlStreamReader& x)
{
    Liste r;
    // The loop ends at the end tag of the surrounding element, so each branch has to read its own
    // element to the end; otherwise the following siblings would be taken for the wrong level.
    // Broken XML also ends the loop, and lade then reports it.
    while (x.readNextStartElement()) {
        auto a = std::make_shared<Anweisung>();
        const QStringRef tag = x.name();
        if (tag == QLatin1String("EVAL")) {
            const QString exec = x.attributes().value("exec").toString();
            int gleich = -1;
            for (int i = 0; i < exec.size(); ++i) {
                // Looks for the assignment sign and passes over "==", "!=", "<=" and ">=".
                // "K=A==B" is split at the first sign into K and "A==B".
                if (exec[i] == '=' && (i + 1 >= exec.size() || exec[i + 1] != '=') && (i == 0 || !QString("=!<>").contains(exec[i - 1]))) {
                    gleich = i;
                    break;
                }
            }
            if (gleich < 0)
                throw std::runtime_error(("EVAL ohne Zuweisung: " + exec).toStdString());
            a->art = Anweisung::Eval;
            a->ziel = exec.left(gleich).trimmed();
            a->ausdruck = Parser(exec.mid(gleich + 1)).ganz();
            x.skipCurrentElement();
        } else if (tag == QLatin1String("EXECUTE")) {
            a->art = Anweisung::Execute;
            a->ziel = x.attributes().value("method").toString();
            x.skipCurrentElement();
        } else if (tag == QLatin1String("IF")) {
            a->art = Anweisung::If;
            a->ausdruck = Parser(x.attributes().value("expr").toString()).ganz();
            // An IF without ELSE leaves sonst empty, and a false condition then does nothing.
            while (x.readNextStartElement()) {
                if (x.name() == QLatin1String("THEN"))
                    a->dann = leseAnweisungen(x);
                else if (x.name() == QLatin1String("ELSE"))
                    a->sonst = leseAnweisungen(x);
                else
                    throw std::runtime_error(("in IF: " + x.name().toString()).toStdString());
            }
        } else {
            throw std::runtime_error(("Anweisung " + tag.toString()).toStdString());
        }
        r.push_back(a);
    }
    return r;
}

} // namespace

bool Ablaufplan::lade(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) {
        m_fehler = "nicht lesbar: " + pfad;
        return false;
    }
    QXmlStreamReader x(&f);
    try {
        // Elements without a branch here are entered and not skipped, so declarations inside
        // grouping elements are found as well.
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringRef tag = x.name();
            if (tag == QLatin1String("INPUT") || tag == QLatin1String("OUTPUT") || tag == QLatin1String("INTERNAL")) {
                const QString name = x.attributes().value("name").toString();
                const QString vorgabe = x.attributes().value("default").toString();
                // A null pointer stands for the default 0. The expression is only parsed here and
                // gets its value in zuruecksetzen, so before a reset these names are unknown to
                // Auswerter.
                m_vorgaben[name] = vorgabe.isEmpty() ? nullptr : Parser(vorgabe).ganz();
                x.skipCurrentElement();
            } else if (tag == QLatin1String("CONSTANT")) {
                const QString name = x.attributes().value("name").toString();
                const QString wert = x.attributes().value("value").toString();
                if (x.attributes().value("type").endsWith(QLatin1String("[]"))) {
                    QVector<Zahl> t;
                    // Entries are computed while loading, so they can use only scalar constants
                    // that come earlier in the chart.
                    for (const KnotenPtr& k : Parser(wert).liste())
                        t.push_back(Auswerter{*this}(*k));
                    m_tabellen[name] = t;
                } else {
                    // The value is needed at once for constants that follow; the default kept
                    // beside it restores the constant on each reset, even if an EVAL has assigned
                    // to it.
                    m_werte[name] = Auswerter{*this}(*Parser(wert).ganz());
                    m_vorgaben[name] = Parser(wert).ganz();
                }
                x.skipCurrentElement();
            } else if (tag == QLatin1String("MAIN")) {
                m_main = leseAnweisungen(x);
            } else if (tag == QLatin1String("METHOD")) {
                const QString name = x.attributes().value("name").toString();
                m_methoden[name] = leseAnweisungen(x);
            }
        }
    } catch (const std::exception& e) {
        m_fehler = QString::fromStdString(e.what());
        return false;
    }
    // A syntax error in the XML ends the loop like a normal end, so it has to be asked for
    // separately.
    if (x.hasError()) {
        m_fehler = x.errorString();
        return false;
    }
    if (m_main.isEmpty()) {
        m_fehler = "kein MAIN";
        return false;
    }
    return true;
}

// Goes through the declared names only; a variable that came into being through EVAL or setze
// alone keeps its value.
void Ablaufplan::zuruecksetzen()
{
    for (auto it = m_vorgaben.cbegin(); it != m_vorgaben.cend(); ++it)
        m_werte[it.key()] = it.value() ? Auswerter{*this}(*it.value()) : Zahl::ganz(0);
}

// Runs a list in order. The answer is true whenever it returns, as failures leave by exception.
// Methods have no parameters or locals: they pass values on through m_werte.
bool Ablaufplan::fuehreAus(const QVector<std::shared_ptr<Anweisung>>& liste, int tiefe)
{
    // The depth grows with EXECUTE and with IF, since both call this method again. The limit stops
    // a chart method that calls itself without end before the stack runs out.
    if (tiefe > 50)
        throw std::runtime_error("zu tiefe Aufrufe");
    for (const auto& a : liste) {
        switch (a->art) {
        case Anweisung::Eval:
            // Creates the variable if it is new, and the next statement already sees the value.
            m_werte[a->ziel] = Auswerter{*this}(*a->ausdruck);
            break;
        case Anweisung::Execute:
            if (!m_methoden.contains(a->ziel))
                throw std::runtime_error(("unbekannte Methode " + a->ziel).toStdString());
            fuehreAus(m_methoden.value(a->ziel), tiefe + 1);
            break;
        case Anweisung::If:
            fuehreAus(Auswerter{*this}(*a->ausdruck).n != 0 ? a->dann : a->sonst, tiefe + 1);
            break;
        }
    }
    return true;
}

// Values assigned before a failure stay in m_werte, so results count only after true.
bool Ablaufplan::rechne()
{
    try {
        return fuehreAus(m_main, 0);
    } catch (const std::exception& e) {
        m_fehler = QString::fromStdString(e.what());
        return false;
    }
}

} // namespace Pap
