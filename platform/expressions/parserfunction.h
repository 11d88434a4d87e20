#pragma once
// Parser-function plug-ins: functions that form, interview and navigation
// expressions call by name and that the expression engine does not know
// itself. Plug-ins register with the factory under a name and a type; the
// engine offers an unknown function name to them in ascending type order and,
// within a type, in registration order, until one answers 1.
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class parseStruct;

// Result type of an expression or plug-in answer.
enum ergType : int {
    ERG_UNBEKANNT = 0,  // not classified
    ERG_ZAHL = 1,       // number
    ERG_TEXT = 2,       // text
    ERG_DATUM = 3,      // date
};

// Classification of a text as number, date or text; an empty text is not
// classified (0). Numbers are read in German ("1.234,56", "-3,5") and plain
// ("12", "3.5") form, dates as "dd.MM.yyyy".
struct CheckErgType {
    static int get(const QString& text);
};

class kxParserfunction
{
public:
    virtual ~kxParserfunction();
    // 1: executed, result and resultType hold the answer; 0: not this
    // plug-in's function (the engine asks the next one). `args` is the raw
    // text between the call's parentheses.
    virtual int parse(const QString& name, const QString& args, QString& result, int& resultType,
                      parseStruct* ps) = 0;

    static const QString numericResult_0;  // "0"
    static const QString numericResult_1;  // "1"
};

class kxParserfunctionFactory
{
public:
    // The program-wide factory. It lives until exit and keeps its plug-ins.
    static kxParserfunctionFactory* getParserfunctionFactory();

    kxParserfunction* getFunction(const QString& name, int type) const;
    // Takes ownership. A plug-in already registered under the same name and
    // type is replaced and destroyed.
    void addFunction(const QString& name, kxParserfunction* function, int type);
    // Destroys the plug-in registered under name and type; false when none.
    bool removeFunction(const QString& name, int type);

    // The plug-ins in the order the engine asks them.
    QVector<kxParserfunction*> functionsInOrder() const;

private:
    struct Entry {
        QString name;
        int type;
        std::unique_ptr<kxParserfunction> function;
    };
    std::vector<Entry> m_entries;  // kept sorted by type, stable by registration
};
