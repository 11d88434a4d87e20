#pragma once
// The import tests of a "-TEST" run over the whole list: ElsterFormular
// exports (decryption, clipboard detection, XML into annual data, import
// into the case and its computation compared, the program's own preview PDF
// once), Velmo results read again from their PDFs, and Velmo results
// imported and computed. The pieces here are the parts the member
// operations of the main window (importtest.cpp) share and the tests
// reach without a window.
#include <platform/elster/elstertaxcore.h>

#include <QString>
#include <QStringList>

namespace QuonImportTest {

// The side files of an ElsterFormular export E.
struct ElfoDateien {
    QString passwort;    // "E.passwort"
    QString klartext;    // "E.klartext"
    QString projekt;     // E with "elfoexport" replaced by "elfo"
    QString programmPdf; // "E.programm.pdf"
    static ElfoDateien fuer(const QString& exportFile);
};

// The files of a Velmo JSON entry J.
struct VelmoJsonDateien {
    QString quelle;       // J without its last suffix
    QString elfo;         // J's base name up to the first dot, ".elfo"
    QString generiert;    // "Generiert/<J's name>.generiert" beside J
    static VelmoJsonDateien fuer(const QString& jsonFile);
};

// The program case a Velmo JSON file is compared with: its folder with a
// folder "Formular" (in any case) replaced by "Varkel", the name without its
// last suffix and the program's case extension (dot included).
QString velmoReferenzPfad(const QString& jsonFile, const QString& extension);

// The whitespace-simplified compare of the ElsterFormular test.
bool gleichBisAufLeerraum(const QByteArray& a, const QByteArray& b);

// The program PDF from the preview's items: copied only when there is
// exactly one and its file exists; fatal lines otherwise. Nothing happens
// when the program PDF exists already.
void programmPdfAusVorschau(const kltElsterPDFItemList& items, const QString& programmPdf);

// One record of "velmovergleich.csv".
struct VelmoVergleichZeile {
    QString json;
    bool jsonOk = false;
    double jsonErgebnis = 0.0;
    QString varkel;
    bool varkelOk = false;
    double varkelErgebnis = 0.0;
    QString toCsv() const;
};
QString velmoVergleichKopf();
// The comparison file: the head line and a line per record, UTF-8.
bool writeVelmoVergleich(const QString& path, const QList<VelmoVergleichZeile>& zeilen);

} // namespace QuonImportTest
