#pragma once
// The translation table: texts of the program by key, as "$TR(KEY)" in texts
// and kx_translate(KEY) in code name them.
//
// The table is the resource ":/platform/core/translations/texte.tsv", UTF-8,
// one entry per line: the key, a TAB, the German text. Lines starting with
// "#" and empty lines are skipped. In the text "\n", "\t" and "\\" stand for
// a line break, a TAB and a backslash. A key may hold blanks; it ends at the
// first TAB.
//
// A key missing from the table answers "[KEY]", so the gap shows where the
// text appears, and is logged once per run.
#include <QHash>
#include <QString>
#include <QStringList>

class parseStruct;

QString kx_translate(const QString& key, const parseStruct* context = nullptr);

namespace KLT {

class Translation {
public:
    static bool contains(const QString& key);
    // The text of the key; found (when given) tells whether the key exists.
    static QString text(const QString& key, bool* found = nullptr);
    // Replaces every "$TR(KEY)" in the text by the key's translation.
    // Translations that themselves hold "$TR(...)" are expanded too, up to a
    // fixed depth so a table that refers to itself cannot loop.
    static QString expand(const QString& text);

    // Reads a table in the format above; each malformed line (no TAB, empty
    // key, a key given twice) adds a German note with its line number to
    // problems and is skipped (for a key given twice the first text stands).
    static QHash<QString, QString> parse(const QByteArray& data, QStringList* problems = nullptr);
    // Notes from reading the built-in table (empty when it is well-formed).
    static QStringList tableProblems();
};

} // namespace KLT
