#include "parserreplace.h"

#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserhooks.h>
#include <platform/system/log.h>

#include <QMap>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

// Literal text travels through nested expansions with the characters that
// carry macro syntax swapped for private-use code points, so that nothing in
// it is read as a macro, a parameter bracket or a separator. The outermost
// expansion swaps them back.
const ushort kProtected[][2] = {
    {'$', 0xE024}, {'(', 0xE028}, {')', 0xE029}, {';', 0xE03B}, {',', 0xE02C},
};

QString protect(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        for (const auto& p : kProtected)
            if (c.unicode() == p[0]) {
                c = QChar(p[1]);
                break;
            }
    return out;
}

QString unprotect(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const ushort u = c.unicode();
        if (u < 0xE024 || u > 0xE03B)
            continue;
        for (const auto& p : kProtected)
            if (u == p[1]) {
                c = QChar(p[0]);
                break;
            }
    }
    return out;
}

int g_expandDepth = 0;  // expansions in progress (the engine runs on one thread)
constexpr int kMaxNesting = 32;
constexpr int kMaxYearOffset = kx_maxYearOffset;

struct Registrations {
    QMap<QString, kxReplaceRegFuncList::RegFunc> lists;
    int generation = 0;
};
Registrations& registrations()
{
    static Registrations r;
    return r;
}

// For each '(' of a text the index of the ')' that closes it, -1 when none
// does; found in one pass, so that a text full of unclosed "$NAME(" costs
// linear time. A ')' without its '(' closes nothing.
class ClosingParens
{
public:
    explicit ClosingParens(const QString& text) : m_text(text) {}
    int of(int open)
    {
        if (!m_built)
            build();
        return m_close.value(open, -1);
    }

private:
    void build()
    {
        m_built = true;
        QVector<int> open;
        for (int i = 0; i < m_text.size(); ++i) {
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('(')) {
                open.append(i);
            } else if (c == QLatin1Char(')') && !open.isEmpty()) {
                m_close.insert(open.last(), i);
                open.removeLast();
            }
        }
    }
    const QString& m_text;
    QHash<int, int> m_close;
    bool m_built = false;
};

bool isEntityEnd(const QString& text, int semicolon)
{
    // "&amp;" "&#160;": a ';' that ends an HTML entity is no separator.
    int i = semicolon - 1;
    while (i >= 0 && (text.at(i).isLetterOrNumber() || text.at(i) == QLatin1Char('#')))
        --i;
    // "&&b;" ends a condition "a&&b", not an entity "&b;".
    return i >= 0 && i < semicolon - 2 && text.at(i) == QLatin1Char('&')
           && (i == 0 || text.at(i - 1) != QLatin1Char('&'));
}

// Splits a parameter at `sep` outside nested parentheses.
QStringList splitTopLevel(const QString& text, QChar sep, int maxParts = -1)
{
    QStringList parts;
    int depth = 0, start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            depth = std::max(0, depth - 1);
        else if (c == sep && depth == 0 && (sep != QLatin1Char(';') || !isEntityEnd(text, i))) {
            if (maxParts > 0 && parts.size() == maxParts - 1)
                break;
            parts << text.mid(start, i - start);
            start = i + 1;
        }
    }
    parts << text.mid(start);
    return parts;
}

bool isHtml(const RepNode* node)
{
    return !node->getPS() || node->getPS()->getDeco() == parseStruct::DECO_HTML;
}

DatenBase* dataSource(const RepNode* node)
{
    if (DatenBase* db = node->getDBPtr())
        return db;
    if (node->getPS() && node->getPS()->getBasePtr())
        return node->getPS()->getBasePtr();
    return kxFormEngine::activeCaseRoot();
}

ReplaceDefBase::REPL_STATE stateOf(const DatenTyp& v)
{
    if (v.isEmptyValue())
        return ReplaceDefBase::STATE_NULL;
    if (v.isNumber() || v.getTyp() == DatenTyp::BOOL_TYPE) {
        const double d = v.toDouble();
        return d == 0.0 ? ReplaceDefBase::STATE_NULL
                        : d < 0 ? ReplaceDefBase::STATE_NEGATIV : ReplaceDefBase::STATE_POSITIV;
    }
    return ReplaceDefBase::STATE_POSITIV;
}

QString displayText(const DatenTyp& v)
{
    if (v.getTyp() == DatenTyp::EURO_TYPE)
        return v.toQString(DatenTyp::TextGrouping);
    return v.toQString();
}

void reportCheck(RepNode* node, const QString& text, const QString& message)
{
    if (node->getPS() && node->getPS()->isCheckError())
        node->getPS()->makeError(nullptr, text, message);
    else if (node->getRepl() && node->getRepl()->isCheckError())
        node->getRepl()->makeError(nullptr, text, message);
}

// A macro that cannot be read: the text it stands in may come from anywhere
// (a dialog page, a file name, an office's answer), so it is an error line
// naming the source, never an internal assertion. A check run collects it.
void reportMalformed(RepNode* node, const QString& message)
{
    reportCheck(node, message, QString());
    const QString* source = kxFormEngine::OutsideTextScope::source();
    kx_logError(source ? QStringLiteral("%1: %2").arg(*source, message) : message);
}

// The engine's own macros, told apart by action code.
enum BuiltIn {
    B_GET, B_VAL, B_IF, B_TR, B_CUR, B_IMAGE, B_COLOR, B_SEMIBOLD, B_SEMIBOLD_ON, B_SEMIBOLD_OFF,
    B_Y, B_DLGSUB, B_MODITITLE, B_TITEL, B_TEASER, B_PLAUSITITEL,
};

void builtIn(RepNode* node, const QString& params)
{
    switch (node->getAction()) {
    case B_GET: {
        const QString path = params.trimmed();
        DatenTyp value;
        DatenBase* from = dataSource(node);
        if (node->getPS())
            node->getPS()->notifyRead(path);
        if (!from || !kxFormEngine::readValue(from, path, value)) {
            if (from)
                reportCheck(node, path, QStringLiteral(" unbekannt"));
            value = DatenTyp();
        }
        if (node->getRepl())
            node->getRepl()->setState(stateOf(value));
        node->setDestLiteral(displayText(value));
        break;
    }
    case B_VAL: {
        const DatenTyp value = kxFormEngine::evaluate(params, node->getPS());
        if (node->getRepl())
            node->getRepl()->setState(stateOf(value));
        node->setDestLiteral(displayText(value));
        break;
    }
    case B_IF: {
        const QStringList parts = splitTopLevel(params, QLatin1Char(';'), 3);
        const bool yes = kx_execute(parts.value(0), node->getPS()) != 0;
        node->setDest(yes ? parts.value(1) : parts.value(2));
        break;
    }
    case B_TR:
        node->setDest(kxFormEngine::translate(params.trimmed()));
        break;
    case B_CUR:
        node->setDestLiteral(QStringLiteral("€"));
        break;
    case B_IMAGE: {
        // $IMAGE(KEY) or $IMAGE(KEY,width,height)
        const QStringList parts = params.split(QLatin1Char(','));
        const QString key = parts.value(0).trimmed();
        const QString src = kxFormEngine::imageSource(key);
        // A picture the program lacks is a fault of its texts: said in the log
        // once per key, so that the gap is found.
        if (src.isEmpty()) {
            static QSet<QString> reported;
            if (!reported.contains(key) && reported.size() < 1000) {
                reported.insert(key);
                kx_logWarning(QStringLiteral("Bild fehlt: $IMAGE(%1)").arg(key));
            }
        }
        if (isHtml(node) && !src.isEmpty()) {
            QString img = QStringLiteral("<img src=\"%1\"").arg(src);
            const int w = parts.value(1).trimmed().toInt(), h = parts.value(2).trimmed().toInt();
            if (w > 0)
                img += QStringLiteral(" width=\"%1\"").arg(w);
            if (h > 0)
                img += QStringLiteral(" height=\"%1\"").arg(h);
            node->setDestLiteral(img + QStringLiteral("/>"));
        } else {
            node->clearDest();
        }
        break;
    }
    case B_COLOR:
        node->setDestLiteral(kxFormEngine::color(params.trimmed()));
        break;
    case B_SEMIBOLD:
        node->setDestLiteral(QStringLiteral("font-weight:600"));
        break;
    case B_SEMIBOLD_ON:
        node->setDestLiteral(isHtml(node) ? QStringLiteral("<span style=\"font-weight:600\">") : QString());
        break;
    case B_SEMIBOLD_OFF:
        node->setDestLiteral(isHtml(node) ? QStringLiteral("</span>") : QString());
        break;
    case B_Y: {
        bool ok = true;
        const QString t = params.trimmed();
        const int offset = t.isEmpty() ? 0 : t.toInt(&ok);
        if (!ok || offset < -kMaxYearOffset || offset > kMaxYearOffset) {
            reportMalformed(node, QStringLiteral("$Y: Jahresabstand \"%1\" ist keine Zahl von %2 bis %3.")
                                      .arg(t.left(40))
                                      .arg(-kMaxYearOffset)
                                      .arg(kMaxYearOffset));
            break;  // the macro stays as it stands
        }
        int year = node->getPS() ? node->getPS()->getSteuerJahr() : 0;
        if (year <= 0)
            year = kxFormEngine::steuerJahr();
        node->setDestLiteral(QString::number(qint64(year) + offset));
        break;
    }
    case B_DLGSUB: {
        const QStringList parts = splitTopLevel(params, QLatin1Char(','), 2);
        const QString target = parts.value(0).trimmed();
        if (isHtml(node)) {
            node->setDestLiteral(QStringLiteral("<a href=\"dlgsub:///%1\">").arg(target));
            node->addDest(parts.value(1));
            node->addDestLiteral(QStringLiteral("</a>"));
        } else {
            node->setDest(parts.value(1));
        }
        break;
    }
    case B_MODITITLE: {
        const QStringList parts = splitTopLevel(params, QLatin1Char(','), 2);
        bool ok = true;
        const int kind = parts.value(0).trimmed().isEmpty() ? 0 : parts.value(0).trimmed().toInt(&ok);
        bool modeOk = true;
        const qint64 mode = parts.size() > 1 ? parts.value(1).trimmed().toLongLong(&modeOk) : -1;
        if (!ok || !modeOk) {
            reportMalformed(node, QStringLiteral("$MODITITLE: Parameter \"%1\" nicht lesbar.").arg(params.left(40)));
            break;
        }
        node->setDestLiteral(kxFormEngine::modiTitle(kind, mode));
        break;
    }
    // Headings of tool tips and hint boxes: the text in bold (a teaser as a
    // line of its own); as plain text only the words.
    case B_TITEL:
    case B_PLAUSITITEL:
        if (isHtml(node)) {
            node->setDestLiteral(QStringLiteral("<b>"));
            node->addDest(params);
            node->addDestLiteral(node->getAction() == B_PLAUSITITEL ? QStringLiteral("</b><br/>") : QStringLiteral("</b>"));
        } else {
            node->setDest(params);
        }
        break;
    case B_TEASER:
        if (isHtml(node)) {
            node->setDestLiteral(QStringLiteral("<br/>"));
            node->addDest(params);
        } else {
            node->setDest(params);
        }
        break;
    default:
        break;
    }
}

void addBuiltIns(ReplaceDefBase& t)
{
    const struct { const char* name; int action; } table[] = {
        {"$GET", B_GET}, {"$VAL", B_VAL}, {"$IF", B_IF}, {"$TR", B_TR}, {"$CUR", B_CUR},
        {"$IMAGE", B_IMAGE}, {"$COLOR", B_COLOR}, {"$SEMIBOLD", B_SEMIBOLD},
        {"$SEMIBOLD_ON", B_SEMIBOLD_ON}, {"$SEMIBOLD_OFF", B_SEMIBOLD_OFF}, {"$Y", B_Y},
        {"$PRJYEAR", B_Y}, {"$DLGSUB", B_DLGSUB}, {"$MODITITLE", B_MODITITLE},
        {"$TITEL", B_TITEL}, {"$TEASER", B_TEASER}, {"$PLAUSITITEL", B_PLAUSITITEL},
    };
    for (const auto& e : table)
        t.add(QLatin1String(e.name), &builtIn, e.action, RepNode::DEPEND_NONE, false, false);
}

QString expand(const QString& text, parseStruct* ps, ReplaceDefBase& table, int nesting, bool& changed)
{
    QString out;
    out.reserve(text.size());
    ClosingParens parens(text);
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const int at = text.indexOf(QLatin1Char('$'), i);
        if (at < 0) {
            out += text.midRef(i);
            break;
        }
        out += text.midRef(i, at - i);
        const ReplaceDefBase::Entry* entry = table.matchAt(text, at);
        if (!entry || !entry->handler) {
            out += QLatin1Char('$');
            i = at + 1;
            continue;
        }
        int end = at + entry->name.size();
        QString params;
        if (end < n && text.at(end) == QLatin1Char('(')) {
            const int close = parens.of(end);
            if (close >= 0) {
                params = text.mid(end + 1, close - end - 1);
                end = close + 1;
            }
        }
        RepNode node(entry->action, ps, &table, text.mid(at, end - at));
        entry->handler(&node, params);
        changed = true;
        const QString dest = node.getDest();
        if (dest == protect(text.mid(at, end - at))) {
            // Left as it stood (a malformed macro, already protected): there
            // is nothing to expand, at any depth.
            out += dest;
        } else if (nesting >= kMaxNesting) {
            // A text may nest its own macros ("$TR($TR(...))") as deep as it
            // likes, and the values it names may bring macros of their own
            // that do not shrink. Past the bound the rest stays as it stands,
            // told as an error of the text.
            reportMalformed(&node, QStringLiteral("Makros zu tief verschachtelt bei %1 (mehr als %2 Ebenen)")
                                       .arg(entry->name)
                                       .arg(kMaxNesting));
            out += protect(dest);
        } else {
            bool inner = false;
            out += expand(dest, ps, table, nesting + 1, inner);
        }
        i = end;
    }
    return out;
}

} // namespace

RepNode::RepNode(int action, parseStruct* ps, ReplaceDefBase* repl, const QString& original)
    : m_action(action), m_ps(ps), m_repl(repl), m_dest(protect(original))
{
}

DatenBase* RepNode::getDBPtr() const
{
    return m_ps ? m_ps->getDBPtr() : nullptr;
}

QString RepNode::getDestPlain() const { return unprotect(m_dest); }
void RepNode::setDest(const QString& text) { m_dest = text; }
void RepNode::addDest(const QString& text) { m_dest += text; }
void RepNode::setDestLiteral(const QString& text) { m_dest = protect(text); }
void RepNode::addDestLiteral(const QString& text) { m_dest += protect(text); }
void RepNode::clearDest() { m_dest.clear(); }

void ReplaceDefBase::add(const QString& name, kxReplaceHandler handler, int action, int depend, bool flag1,
                         bool flag2)
{
    if (!name.startsWith(QLatin1Char('$')) || name.size() < 2) {
        KLT_LOG_ASSERT(QStringLiteral("Makroname \"%1\" beginnt nicht mit $.").arg(name));
        return;
    }
    if (!m_entries.contains(name))
        m_order.append(name);
    m_entries.insert(name, Entry{name, handler, action, depend, flag1, flag2});
    m_maxLength = std::max(m_maxLength, int(name.size()));
}

const ReplaceDefBase::Entry* ReplaceDefBase::find(const QString& name) const
{
    auto it = m_entries.constFind(name);
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

const ReplaceDefBase::Entry* ReplaceDefBase::matchAt(const QString& text, int pos) const
{
    int run = pos + 1;
    const int limit = std::min(int(text.size()), pos + m_maxLength);
    while (run < limit) {
        const QChar c = text.at(run);
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() > 127)
            break;
        ++run;
    }
    for (int end = run; end > pos + 1; --end) {
        auto it = m_entries.constFind(text.mid(pos, end - pos));
        if (it != m_entries.constEnd())
            return &it.value();
    }
    return nullptr;
}

kxReplaceRegFuncList::kxReplaceRegFuncList(const char* listName, RegFunc func)
    : m_name(QString::fromUtf8(listName))
{
    auto& r = registrations();
    r.lists.insert(m_name, func);
    ++r.generation;
}

kxReplaceRegFuncList::~kxReplaceRegFuncList()
{
    auto& r = registrations();
    r.lists.remove(m_name);
    ++r.generation;
}

QStringList kxReplaceRegFuncList::listNames()
{
    return registrations().lists.keys();
}

ReplaceDefBase& kxFormEngine::replaceTable()
{
    static ReplaceDefBase* table = nullptr;
    static int builtGeneration = -1;
    auto& r = registrations();
    if (!table || builtGeneration != r.generation) {
        // Keep the check mode of the table a caller may have switched on.
        const bool check = table && table->isCheckError();
        delete table;
        table = new ReplaceDefBase;
        table->setCheckError(check);
        addBuiltIns(*table);
        for (auto it = r.lists.cbegin(); it != r.lists.cend(); ++it)
            if (it.value())
                it.value()(*table);
        builtGeneration = r.generation;
    }
    return *table;
}

QString kx_macroLiteral(const QString& text)
{
    return protect(text);
}

QString kx_macroPlain(const QString& text)
{
    return unprotect(text);
}

QString kx_replaceMacroText(const QString& text, parseStruct* ps, bool* changed)
{
    bool any = false;
    QString result;
    if (text.contains(QLatin1Char('$'))) {
        ReplaceDefBase& table = kxFormEngine::replaceTable();
        if (g_expandDepth == 0)
            table.setState(ReplaceDefBase::STATE_UNSET);
        // Expressions in $VAL and $IF stand in the text: one that cannot be
        // parsed is an error of that text, not of the program.
        std::unique_ptr<kxFormEngine::OutsideTextScope> outside;
        if (!kxFormEngine::OutsideTextScope::source())
            outside = std::make_unique<kxFormEngine::OutsideTextScope>(QStringLiteral("Makrotext"));
        ++g_expandDepth;
        result = expand(text, ps, table, g_expandDepth, any);
        --g_expandDepth;
    } else {
        result = text;
    }
    if (changed)
        *changed = any;
    // A handler's own expansion keeps literal parts protected until the
    // outermost expansion hands the text out.
    return g_expandDepth == 0 ? unprotect(result) : result;
}
