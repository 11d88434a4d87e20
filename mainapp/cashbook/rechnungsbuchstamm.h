#pragma once
// The invoice book's customers (records "Kont_[M]\Rebk0001_{n}") and
// articles ("Kont_[M]\Reba0001_{n}"), and their import from the CSV files of
// an invoicing program: ";" between fields, a heading row naming the
// columns, UTF-8 or Windows-1252. A row whose number (or, without one, whose
// name) the book knows changes that entry; the others are added.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class DatenBase;
class QWidget;
class Steuer;

namespace Rechnungsbuch {

// What a file holds: the customers or the articles (the argument of the
// named import actions, 0 and 1).
enum class Stammdaten { Kunden = 0, Artikel = 1 };

// A customer of the book's table, its texts as stored.
struct KundenEintrag {
    QString name;
    QString nummer;
    QString zusatz;
    QString strasse;
    QString plz;
    QString ort;
    QString land;
    QString email;
    QString telefon;
    QString ustId;
};
QList<KundenEintrag> kundenTabelle(Steuer* steuer);

// An article of the book's table: its net price (hatPreis false: none
// given) and VAT rate in per cent (hatSatz false: none given).
struct ArtikelEintrag {
    QString bezeichnung;
    QString nummer;
    QString einheit;
    qint64 preisCent = 0;
    bool hatPreis = false;
    double steuersatz = 0;
    bool hatSatz = false;
    QString konto;
};
QList<ArtikelEintrag> artikelTabelle(Steuer* steuer);

// The record path of the kind's table, without instance number.
QString stammPfad(Stammdaten art);

// What reading a file did. All or nothing: with an error nothing was stored.
struct StammImport {
    int neu = 0;            // entries added
    int geaendert = 0;      // entries known before whose values the file changed
    int unveraendert = 0;   // entries known before, read again with the same values
    QStringList nichtGelesen;  // the heading's names of the columns not read
    QString encoding;       // "UTF-8" or "Windows-1252"
    QString error;          // German, for the user; empty on success
    int line = 0;           // the file's line of the fault, 0 for none
    bool ok() const { return error.isEmpty(); }
    int gelesen() const { return neu + geaendert + unveraendert; }
};
// Reads the file's bytes into the case's table of that kind.
StammImport importiereCsv(Steuer* steuer, Stammdaten art, const QByteArray& bytes);

// The named actions: ask for the file, read it, say in German what was
// taken (or why nothing was), and show the table in the navigation.
void csvImport(QWidget* parent, Steuer* steuer, Stammdaten art);

} // namespace Rechnungsbuch
