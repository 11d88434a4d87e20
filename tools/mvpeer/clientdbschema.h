/*
 * Builds the SQL that sets up the client database, as one CREATE statement per list entry. schema
 * assembles the long column lists from loops and takes the date columns from dateColumns, so a
 * date column is added in one place. In mvpeer, createDatabase runs the list in order before the
 * rows of the statements file, which can then rely on the tables.
 */
#pragma once
// The tables of the client database as the client-management program keeps
// them (docs/formats.md, "Client database"): created by the peer program
// and by the tests that play it.
#include <QStringList>

namespace MvPeerDb {

// The thirteen processing dates of FallAngaben, in the order of the table.
inline QStringList dateColumns()
{
    return {QStringLiteral("DatumUnterlagen"),       QStringLiteral("DatumFrist"),
            QStringLiteral("DatumErstellt"),         QStringLiteral("DatumErklaerungAnMandant"),
            QStringLiteral("DatumEingereicht"),      QStringLiteral("DatumBescheidErhalten"),
            QStringLiteral("DatumBescheid"),         QStringLiteral("DatumFristablauf"),
            QStringLiteral("DatumBescheidGeprueft"), QStringLiteral("DatumEinspruchEingelegt"),
            QStringLiteral("DatumFolgebescheid"),    QStringLiteral("DatumFolgeeinspruch"),
            QStringLiteral("DatumFallAbgeschlossen")};
}

// The CREATE statements; tables already there are kept.
inline QStringList schema()
{
    // The text stays open, without its closing parenthesis, until the loops below have added their
    // columns.
    QString persData = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS PersData (MandantNr INTEGER PRIMARY KEY, aa1_Mandantennummer TEXT, "
        "mv1_Vorname TEXT, mv1_Name TEXT, mv1_Telefon TEXT, mv1_eMail TEXT, mv1_IdentifikationsnummerString TEXT, mv1_Religion TEXT, "
        "mv1_Familienstand TEXT, mv1_Beruf TEXT, mv1_kontaktuebernahme INTEGER, mv2_kontaktuebernahme INTEGER, "
        "mv2_Vorname TEXT, mv2_Telefon TEXT, mv1_IBAN TEXT, mv1_SteuernummerMG TEXT, mv2_AdressdatenNichtMandant TEXT, "
        "mv1_WohntImAusland TEXT, mv1_AuslandStrasse TEXT, mv2_WohntImAusland TEXT, mv2_AuslandStrasse TEXT, "
        "StrasseHNrMG TEXT, StrasseHNrEP TEXT, st1_Strasse TEXT");
    // Three prefixes times five parts give 15 columns, from mv1_NurStrasse to
    // st1_Adressergaenzung.
    for (const char* prefix : {"mv1_", "mv2_", "st1_"})
        for (const char* part : {"NurStrasse", "Hausnummer", "Hausnummerzusatz", "HausnummerUndZusatz", "Adressergaenzung"})
            persData += QStringLiteral(", %1%2 TEXT").arg(QLatin1String(prefix), QLatin1String(part));
    persData += QLatin1Char(')');

    // Each name brings its own leading comma, so the result fits directly behind "FallNr INTEGER"
    // in the statement below: ", DatumUnterlagen TEXT, DatumFrist TEXT" and so on.
    QString dates;
    for (const QString& c : dateColumns())
        dates += QStringLiteral(", %1 TEXT").arg(c);
    // IF NOT EXISTS does not alter a table that is already there, so a column added here reaches
    // only newly created tables.
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS MandantenFelder (dlgname TEXT, variante INTEGER, "
                           "PRODUKTJAHR_AB INTEGER, PRODUKTJAHR_BIS INTEGER, dlgfeldname TEXT, dbfeldname TEXT, "
                           "bezeichnung TEXT, typ TEXT)"),
            persData,
            QStringLiteral("CREATE TABLE IF NOT EXISTS FallAngaben (MandantNr INTEGER, FallNr INTEGER%1, "
                           "BearbeiterkuerzelErstellt TEXT, BearbeiterkuerzelGeprueft TEXT, "
                           "BearbeiterkuerzelEinspruchEingelegt TEXT, Notizen TEXT)")
                .arg(dates),
            QStringLiteral("CREATE TABLE IF NOT EXISTS Mandanten (MandantNr INTEGER PRIMARY KEY, Nummer TEXT, Name TEXT, "
                           "Dir TEXT)")};
}

} // namespace MvPeerDb
