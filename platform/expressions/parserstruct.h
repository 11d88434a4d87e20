#pragma once
// The parse context of a text that the form engine evaluates or expands:
// which case data the text belongs to, how its output is decorated, and the
// check-mode error list.
#include <platform/core/datentyp.h>

#include <QList>
#include <QString>
#include <QVector>

class DatenBase;
class QObject;

// Errors collected while the engine runs in check mode. Outside check mode
// makeError records nothing: callers report to the assertion log instead.
class ErrorString
{
public:
    struct Error {
        const DatenBase* object;
        QString text;     // the text that failed (argument, path, expression)
        QString message;  // what is wrong with it
    };

    void setCheckError(bool on) { m_check = on; }
    bool isCheckError() const { return m_check; }

    void makeError(const DatenBase* object, const QString& text, const QString& message);
    const QList<Error>& errors() const { return m_errors; }
    void clearErrors() { m_errors.clear(); }
    // All errors, one per line: text followed by message.
    QString errorText() const;

private:
    bool m_check = false;
    QList<Error> m_errors;
};

// Callback a parse context may carry: called with each data path the engine
// reads through the context (used by dialogs to track what a text depends on).
using kxParseCallback = void (*)(const QString& path, void* user);

class parseStruct : public ErrorString
{
public:
    enum Deco { DECO_HTML = 0, DECO_RTF = 1, DECO_LF = 2 };

    // `base` is the data object the text belongs to; `dbPath` a path from it
    // to the object whose variables a bare name reads (empty: base itself).
    explicit parseStruct(DatenBase* base = nullptr, const QString& dbPath = QString(),
                         kxParseCallback callback = nullptr, int deco = DECO_HTML,
                         const QString& text = QString());
    // The same with the path first, as dialogs build their contexts.
    parseStruct(const QString& dbPath, DatenBase* base, kxParseCallback callback = nullptr, int deco = DECO_HTML,
                const QString& text = QString());

    DatenBase* getBasePtr() const { return m_base; }
    // The object at dbPath below base (base when the path is empty; null when
    // the path does not resolve).
    DatenBase* getDBPtr() const;
    const QString& getDBPath() const { return m_dbPath; }
    const QString& getText() const { return m_text; }

    QObject* getDialog() const { return m_dialog; }
    void setDialog(QObject* dialog) { m_dialog = dialog; }

    int getSteuerKontext() const { return m_steuerKontext; }  // -1, or 0 to 4
    void setSteuerKontext(int k) { m_steuerKontext = k; }
    int getSteuerJahr() const { return m_steuerJahr; }        // 0: the program's tax year
    void setSteuerJahr(int y) { m_steuerJahr = y; }

    int getDeco() const { return m_deco; }
    bool isDeco(int deco) const { return m_deco == deco; }
    void setDeco(int deco) { m_deco = deco; }

    unsigned getStatus() const { return m_status; }
    void setStatus(unsigned flags) { m_status = flags; }
    void addStatus(unsigned flags) { m_status |= flags; }

    // Variables of the context itself (such as "Mann0_Frau1"): an
    // expression reads them by bare name or with get(name), before any data.
    // initVarStack opens a level, killVarStack drops all levels; setVar sets
    // in the newest level (opening one when there is none).
    void initVarStack();
    void killVarStack();
    void setVar(const QString& name, const DatenTyp& value);
    bool getVar(const QString& name, DatenTyp& value) const;

    void notifyRead(const QString& path) const;
    void setCallback(kxParseCallback cb, void* user) { m_callback = cb; m_callbackUser = user; }

private:
    DatenBase* m_base;
    QString m_dbPath;
    kxParseCallback m_callback;
    void* m_callbackUser = nullptr;
    int m_deco;
    QString m_text;
    QObject* m_dialog = nullptr;
    int m_steuerKontext = -1;
    int m_steuerJahr = 0;
    unsigned m_status = 0;
    struct LocalVar {
        QString name;
        DatenTyp value;
    };
    QVector<QVector<LocalVar>> m_varStack;
};
