#pragma once
// The RTF body of a sample letter, assembled from its rows in the table
// "Musterbriefe": plain rows end with a line feed, "$INCLUDE(n)" rows take a
// built-in block or the text of letter n, rows with a condition are taken
// only when it names abgabeMann, rows whose condition starts with "#" never.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The letter's text; empty for the letters 1, 10, 50 and 70, a missing letter
// or a failed query. A letter that includes itself, directly or through
// others, has the repeated include skipped (logged).
QString getMusterbriefText(QSqlDatabase* db, int& nr);

namespace Musterbriefe {
// The built-in block of a number (80, 100, 105, 110, 140, 160); false for
// others. Block 105 names the year of the program's income-tax return.
bool builtInBlock(int number, QString* text);
// The letter number an include row names (0 when it is not a number).
int includedNumber(const QString& row);
// The fictitious signature of block 110.
QString signatureName();

// What a letter is filled with: the taxpayer's (and the spouse's) name,
// address, tax number, the tax office, the assessment and its points.
struct BriefAngaben {
    QStringList namen;  // "Vorname Name" of the taxpayer, then of the spouse
    QString strasse, plzOrt, ort, datum;
    QString finanzamt, finanzamtStrasse, finanzamtPlzOrt;
    QString steuernummer;
    QStringList idnr;
    QString jahr, bescheiddatum;
    QStringList punkte;  // the points the objection names
    // The reasons the user wrote for each point (plain text, paragraphs
    // split by line breaks), index by index with punkte; empty for none.
    QStringList gruende;
    bool zusammen = false;  // joint assessment: the spouse sentence and "wir"
};
// Letter nr filled from the facts (RTF): every placeholder the facts know
// filled (one they lack stays for the user), the rows for a joint
// assessment only when it is joint, signed with the names.
QString filledLetterText(QSqlDatabase* db, int nr, const BriefAngaben& facts);
// The office's name as a letter addresses it: "Finanzamt" put in front
// unless the name begins with it ("München" and "Finanzamt München" both
// give "Finanzamt München").
QString finanzamtName(const QString& name);
// The letter's RTF as HTML for a QTextDocument (paragraphs, bold, right alignment).
QString rtfToHtml(const QString& rtf);
} // namespace Musterbriefe
