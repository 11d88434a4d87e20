#pragma once
// One entry of a tacho page model: its kind, its texts and its switches.
#include <QHash>
#include <QString>

namespace KLT {

class TachoLine
{
public:
    enum Type : qint32 {
        ComparisonHeader = 0,
        AssessmentKind = 1,
        Result = 2,
        BlockBegin = 3,
        BlockEnd = 4,
        Headline = 5,
        Sumline = 6,
        Line = 7,
        Kontblock = 8,
        Hairline = 9,
    };
    // Text keys, named after the definition element they come from.
    enum TextKey : int { Text = 0, Varcondition = 1, Variable = 2, Condition = 3, Kategorien = 4 };
    enum { TextKeyCount = 5 };
    // Flag keys, named after the definition attribute they come from.
    enum FlagKey : int {
        ForceShow = 0,
        ZweiNachkommastellen = 1,
        AddiereEinzelveranlagung = 2,
        HairlineFlag = 3,
        ShowNegativ = 4,
        IsGatteValue = 5,
        HabenPositiv = 6,
        ImGewinn = 7,
        ShowKategorieTitel = 8,
        PercentValue = 9,
        TableValue = 10,
    };
    enum { FlagKeyCount = 11 };

    TachoLine() : TachoLine(Line, freshTexts(), freshFlags()) {}
    TachoLine(qint32 kind, const QHash<int, QString>& t, const QHash<int, bool>& f) : type(kind), texts(t), flags(f) {}

    QString text(int key) const { return texts.value(key); }
    bool flag(int key) const { return flags.value(key, false); }

    // Every text key with an empty string, every flag key false.
    static QHash<int, QString> freshTexts()
    {
        QHash<int, QString> t;
        for (int k = 0; k < TextKeyCount; ++k)
            t.insert(k, QString());
        return t;
    }
    static QHash<int, bool> freshFlags()
    {
        QHash<int, bool> f;
        for (int k = 0; k < FlagKeyCount; ++k)
            f.insert(k, false);
        return f;
    }
    static TachoLine fresh(qint32 kind) { return TachoLine(kind, freshTexts(), freshFlags()); }

    qint32 type;
    QHash<int, QString> texts;
    QHash<int, bool> flags;
};

} // namespace KLT
