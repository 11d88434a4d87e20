/*
 * Puts soft hyphens into long words so that a line can break inside them. kxSoftHyphens cuts the
 * text into runs of letters and lets hyphenateWord mark the joints of the long ones by means of
 * two lists of word parts. kxSyllableHyphens starts from that result, measures the parts between
 * the joints and has syllablesOf split those that are still too wide. Matching is done on a
 * lower-case copy, insertion in the word as written, so capitals are kept.
 */
#include "softhyphens.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>

namespace {

constexpr QChar SoftHyphen(0x00AD);
constexpr int LongWord = 10;
// Also the least distance between two joints in hyphenateWord.
constexpr int MinHead = 3; // letters before a joint
constexpr int MinTail = 4; // letters after it

// Endings of a first part with its linking "s": the joint follows them.
const QStringList& linkingEndings()
{
    static const QStringList endings{QStringLiteral("ungs"),  QStringLiteral("ions"),  QStringLiteral("täts"),
                                     QStringLiteral("heits"), QStringLiteral("keits"), QStringLiteral("schafts"),
                                     QStringLiteral("halts")};
    return endings;
}

// Second parts the tax vocabulary joins often: the joint goes before them.
const QStringList& secondParts()
{
    static const QStringList parts{
        QStringLiteral("versicherung"), QStringLiteral("bescheinigung"), QStringLiteral("leistung"),
        QStringLiteral("nummer"),       QStringLiteral("kosten"),        QStringLiteral("zuschlag"),
        QStringLiteral("verhältnis"),   QStringLiteral("betrag"),        QStringLiteral("betreuung"),
        QStringLiteral("ausbildung"),   QStringLiteral("ausgaben"),      QStringLiteral("aufwand"),
        QStringLiteral("aufwendung"),   QStringLiteral("erträge"),       QStringLiteral("vermögen"),
        QStringLiteral("verbindung"),   QStringLiteral("partner"),       QStringLiteral("pflicht"),
        QStringLiteral("berechnung"),   QStringLiteral("bescheid"),      QStringLiteral("erklärung"),
        QStringLiteral("gewöhnlich"),   QStringLiteral("gemeinschaft"),  QStringLiteral("geld"),
        QStringLiteral("anteil"),       QStringLiteral("steuer"),        QStringLiteral("lohn"),
        QStringLiteral("arbeit"),       QStringLiteral("nehmer"),        QStringLiteral("geber"),
        QStringLiteral("zeichen"),      QStringLiteral("institut"),      QStringLiteral("inhaber"),
        QStringLiteral("einkünfte"),    QStringLiteral("frei"),          QStringLiteral("behinderung"),
        QStringLiteral("zahlung"),      QStringLiteral("betrieb"),       QStringLiteral("veranlagung"),
        QStringLiteral("geschlecht"),   QStringLiteral("vergleich"),     QStringLiteral("anmeldung")};
    return parts;
}

// Gathers the joints from both lists, then inserts. "Krankenversicherungsbeitrag" gets 20 from the
// ending "ungs" and 7 from the part "versicherung", which gives "Kranken-versicherungs-beitrag".
QString hyphenateWord(const QString& word)
{
    const QString lower = word.toLower();
    QList<int> joints;
    auto add = [&](int at) {
        if (at < MinHead || word.size() - at < MinTail)
            return;
        // The first joint found wins over later ones closer than three letters, and linking
        // endings are tried first. In "Versicherungsnummer" both "ungs" and "nummer" point to 13,
        // and the second is dropped.
        for (int known : qAsConst(joints))
            if (qAbs(known - at) < MinHead)
                return;
        joints << at;
    };
    for (const QString& ending : linkingEndings())
        for (int at = lower.indexOf(ending); at >= 0; at = lower.indexOf(ending, at + 1))
            add(at + ending.size());
    // Starts at 1 because a part that opens the word has nothing before it to be joined to.
    for (const QString& part : secondParts())
        for (int at = lower.indexOf(part, 1); at >= 0; at = lower.indexOf(part, at + 1))
            add(at);
    // The joints were found list by list, not from left to right, and the insertion below needs
    // them ascending.
    std::sort(joints.begin(), joints.end());
    QString out = word;
    // From back to front, as each insertion shifts the letters behind it but not the joints still
    // to come.
    for (int i = joints.size() - 1; i >= 0; --i)
        out.insert(joints.at(i), SoftHyphen);
    return out;
}

bool isVowel(QChar c)
{
    static const QString vowels = QStringLiteral("aeiouyäöü");
    return vowels.contains(c.toLower());
}

// The letters at the start of "at" that make one consonant of a syllable.
int consonantLength(const QString& lower, int at)
{
    // The caller steps over such a group as one consonant, so no break can fall inside it.
    for (const char* group : {"sch", "ch", "ck", "ph", "qu"})
        if (lower.midRef(at).startsWith(QLatin1String(group)))
            return int(qstrlen(group));
    return 1;
}

// Soft hyphens at the syllables of one part of a word (letters only).
QString syllablesOf(const QString& part)
{
    constexpr int MinPiece = 2;
    const QString lower = part.toLower();
    QList<int> breaks;
    int i = 0;
    // Leading consonants belong to the first syllable, so no break is set before its vowel.
    while (i < lower.size() && !isVowel(lower.at(i)))
        ++i;
    // Each round handles one syllable. In "Maschinenbau" the consonants after the vowels start at
    // 2 ("sch"), at 6, and at 8 and 9; the last of each round gives the breaks 2, 6 and 9, hence
    // "Ma-schi-nen-bau".
    while (i < lower.size()) {
        // Past the vowels of this syllable, to the consonants after them.
        while (i < lower.size() && isVowel(lower.at(i)))
            ++i;
        QList<int> consonants;
        while (i < lower.size() && !isVowel(lower.at(i))) {
            consonants << i;
            i += consonantLength(lower, i);
        }
        // Consonants at the end have no vowel to go with and stay in the last syllable.
        if (i >= lower.size() || consonants.isEmpty())
            break;
        // The last consonant goes with the next vowel.
        const int at = consonants.last();
        // Keeps a single letter from being split off: "Abend" would break at 1 and stays whole.
        if (at >= MinPiece && part.size() - at >= MinPiece)
            breaks << at;
    }
    QString out = part;
    for (int k = breaks.size() - 1; k >= 0; --k)
        out.insert(breaks.at(k), SoftHyphen);
    return out;
}

} // namespace

QString kxSyllableHyphens(const QString& text, const QFontMetrics& metrics, int width)
{
    const QString joints = kxSoftHyphens(text);
    QString out;
    out.reserve(joints.size() + 8);
    QString part;
    // A part before a joint needs room for its hyphen too.
    auto flush = [&](bool joint) {
        // Each part is measured alone, without regard to where it will stand in the line.
        const int need = metrics.horizontalAdvance(joint ? part + QLatin1Char('-') : part);
        // A part that fits, or has fewer than four letters, is passed on unchanged.
        out += part.size() >= 4 && need > width ? syllablesOf(part) : part;
        part.clear();
    };
    for (QChar c : joints) {
        if (c.isLetter()) {
            part += c;
            continue;
        }
        // Whatever is not a letter ends a part, but only a soft hyphen makes the measured width
        // include a hyphen. The character itself is copied through, so the joints already set
        // remain.
        flush(c == SoftHyphen);
        out += c;
    }
    // The last part has no character after it to trigger the flush in the loop.
    flush(false);
    return out;
}

QString kxSoftHyphens(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    int start = -1;
    // Runs one step past the end so that a word at the very end of the text is closed like the
    // others; the index is checked before each access for that reason.
    for (int i = 0; i <= text.size(); ++i) {
        const bool letter = i < text.size() && text.at(i).isLetter();
        if (letter && start < 0)
            start = i;
        if (letter)
            continue;
        if (start >= 0) {
            const QString word = text.mid(start, i - start);
            // Length is counted per run of letters: digits, dashes and soft hyphens already in the
            // text separate words, so "Lohn-Steuer" is two short ones.
            out += word.size() >= LongWord ? hyphenateWord(word) : word;
            start = -1;
        }
        if (i < text.size())
            out += text.at(i);
    }
    return out;
}
