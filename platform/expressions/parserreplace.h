#pragma once
// Report text macros: "$NAME" or "$NAME(parameter)" in form texts, dialog
// titles, letters and print-outs. The engine knows its own macros ($GET,
// $VAL, $IF, $TR, $CUR, $IMAGE, $COLOR, $SEMIBOLD..., $Y, $DLGSUB,
// $MODITITLE); the program adds its own through named lists
// (kxReplaceRegFuncList). Syntax: docs/formats.md, "Expressions and text
// macros".
#include <platform/expressions/parserstruct.h>

#include <QHash>
#include <QString>
#include <QVector>

class DatenBase;
class ReplaceDefBase;
class RepNode;

using kxReplaceHandler = void (*)(RepNode* node, const QString& params);

// One macro being expanded. The handler reads it and sets its replacement.
// Replacement text set with setDest/addDest is macro text: the engine expands
// it again. Text that comes from case data or from outside (names, notes,
// values) goes in with setDestLiteral/addDestLiteral and is inserted exactly
// as it is, never read as macros.
class RepNode
{
public:
    enum dependTyp : int { DEPEND_NONE = 0, DEPEND_ALL = 255 };

    RepNode(int action, parseStruct* ps, ReplaceDefBase* repl, const QString& original);

    int getAction() const { return m_action; }
    parseStruct* getPS() const { return m_ps; }
    DatenBase* getDBPtr() const;
    ReplaceDefBase* getRepl() const { return m_repl; }

    // The replacement. Literal parts stay marked, so that handing it back
    // with setDest(getDest() + ...) keeps them literal; getDestPlain gives
    // the text as it will be shown.
    QString getDest() const { return m_dest; }
    QString getDestPlain() const;
    void setDest(const QString& text);
    void addDest(const QString& text);
    void setDestLiteral(const QString& text);
    void addDestLiteral(const QString& text);
    void clearDest();
    void setDone(const bool& done) { m_done = done; }
    bool isDone() const { return m_done; }

private:
    int m_action;
    parseStruct* m_ps;
    ReplaceDefBase* m_repl;
    QString m_dest;
    bool m_done = false;
};

// A table of macros by name. The engine builds one from the lists registered
// by name and the engine's own macros; a handler reaches it through its node.
class ReplaceDefBase : public ErrorString
{
public:
    enum REPL_STATE { STATE_UNSET = -1, STATE_NULL = 0, STATE_POSITIV = 1, STATE_NEGATIV = 2 };

    struct Entry {
        QString name;
        kxReplaceHandler handler = nullptr;
        int action = 0;
        int depend = 0;
        bool flag1 = false;
        bool flag2 = false;
    };

    // Registers a macro ("$NAME"). A name registered again takes the new entry.
    void add(const QString& name, kxReplaceHandler handler, int action, int depend, bool flag1, bool flag2);
    const Entry* find(const QString& name) const;
    // The longest registered name that `text` begins with at `pos` ('$').
    const Entry* matchAt(const QString& text, int pos) const;
    // Names in registration order.
    const QVector<QString>& names() const { return m_order; }
    int count() const { return m_order.size(); }

    // State of the last value a macro inserted: empty or zero, positive or
    // present, negative; unset before the first.
    REPL_STATE getState() const { return m_state; }
    void setState(REPL_STATE s) { m_state = s; }

private:
    QHash<QString, Entry> m_entries;
    QVector<QString> m_order;
    int m_maxLength = 0;
    REPL_STATE m_state = STATE_UNSET;
};

// Registers a named list of macros at static initialisation. The engine
// calls the function with every table it builds, lists in name order.
class kxReplaceRegFuncList
{
public:
    using RegFunc = void (*)(ReplaceDefBase&);
    kxReplaceRegFuncList(const char* listName, RegFunc func);
    ~kxReplaceRegFuncList();
    kxReplaceRegFuncList(const kxReplaceRegFuncList&) = delete;
    kxReplaceRegFuncList& operator=(const kxReplaceRegFuncList&) = delete;

    // The registered list names, sorted.
    static QStringList listNames();

private:
    QString m_name;
};

// The largest distance in years $Y(n) takes, either way; any other n is a
// malformed macro (logged, the macro stays as it stands).
constexpr int kx_maxYearOffset = 100;

// Expands every macro in `text`. `changed` (when given) tells whether any
// macro was found. A handler's result is expanded again (up to a nesting
// depth of 32); values from data are inserted literally.
QString kx_replaceMacroText(const QString& text, parseStruct* ps, bool* changed);

// Marks text from case data or from outside so that an expansion inserts it
// exactly as it is, wherever it is embedded in macro text.
QString kx_macroLiteral(const QString& text);
// The text as it will be shown, literal marks removed: for a handler that
// compares or stores what a nested expansion gave it.
QString kx_macroPlain(const QString& text);

namespace kxFormEngine {
// The table the engine uses: its own macros and every registered list. Built
// on first use, rebuilt when a list was registered since.
ReplaceDefBase& replaceTable();
} // namespace kxFormEngine
