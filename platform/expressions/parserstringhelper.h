#pragma once
// Text helpers of the form texts: splitting argument and parameter texts,
// number formatting for expression results, HTML encoding of inserted values.
#include <QString>

class StringHelper
{
public:
    // Splits `source` at the first `separator` found from `start` (from the
    // last one with fromEnd): "a,b,c" gives "a" and "b,c". Without a
    // separator `before` is the whole source and `after` empty. Answers
    // whether a separator was found.
    static bool separate(const QString& source, const QString& separator, QString& before, QString& after,
                         bool fromEnd = false, int start = 0);
    // As separate from the left, but a separator inside parentheses or
    // double quotes does not split ("f(a,b),c" gives "f(a,b)" and "c").
    static bool separateSave(const QString& source, const QString& separator, QString& before, QString& after);

    // Number formatting flags of getNumWithFlags.
    enum NumFlag : unsigned {
        NumDecimalsMask = 0x000F,  // at most this many decimals, trailing zeros dropped
        NumFixedDecimals = 0x0010, // keep trailing zeros: exactly the decimals of the mask
        NumGrouping = 0x1000,      // thousands separated ("." in German form)
        NumPlain = 0x2000,         // plain form with a decimal point, no grouping
    };
    // The number as text: German form ("1.234,5" with grouping) unless
    // NumPlain asks for the plain form ("1234.5") that QString::toDouble reads.
    static QString getNumWithFlags(double value, unsigned flags);

    // HTML entities for the characters that carry markup (& < > " ');
    // option 1 also encodes every character outside ASCII as "&#n;".
    static QString encodeHtmlEntities(const QString& text, int option = 0);

    // RTF control characters escaped: "\\", "{" and "}" get a backslash,
    // characters outside ASCII become "\\uN?".
    static QString escapeRtfCmds(const QString& text);
    // A name as form texts write it turned into the Qt property name of our
    // objects: a leading "get" or "is" before a capital dropped, the first
    // letter lower-cased ("getBeideEintragen" is "beideEintragen", "Name"
    // is "name").
    static QString toQtMetaSystem(const QString& name);
};
