#pragma once
// The grammar of the cloud command strings ("Backstage.Nimbra.Modi(4).OpenFile",
// "Backstage.Nimbra.abmelden"): parts at full stops, arguments at commas,
// neither split inside double or single quotes (the quotes stay).
#include <QString>
#include <QStringList>

struct NimbraCommand {
    int partCount = 0;       // 3 and 4 are commands; any other count is ignored
    quint32 mode = 0;        // of "modi(n)" in the third of four parts, else 0
    QString name;            // lower case, without the arguments
    QStringList arguments;
    QString lastPart;        // the command part, lower case, arguments included
    bool unclosedQuote = false;

    // Splits s at c outside quotes; unclosed is set when a quote stays open.
    static QStringList split(const QString& s, QChar c, bool* unclosed = nullptr);
    static NimbraCommand parse(const QString& command);
};
