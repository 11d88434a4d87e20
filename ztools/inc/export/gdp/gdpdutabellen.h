#pragma once
// The table drivers and writers of the two GDPdU exports: the six tables of
// the income-surplus accounting (gdpdueurtabellen.cpp) and the ten of the
// logbook (gdpdufabutabellen.cpp).
#include <QString>
#include <QStringList>

class GDPDUExportSettings;
class QProgressBar;
class kxDomDocumentExportTree;
class QSqlDatabase;
struct GdpduTableText;

// ---- accounting
int gdpdu_exportEurTabellen(const GDPDUExportSettings& settings, int yearIndex, QProgressBar* progress,
                            kxDomDocumentExportTree* tree);
// The accounting's year suffix: the last two digits of the cash book's year,
// "19" without cash book.
QString gdpdu_eurYearSuffix();
int gdpdu_buildKontenplan(QString& header, QString& types, QString& records, int yearIndex);
int gdpdu_buildBuchungsliste(QString& header, QString& types, QString& records, int yearIndex);
int gdpdu_buildSuSaliste(QString& header, QString& types, QString& records);
int gdpdu_buildSachkonten(QString& header, QString& types, QString& records, int yearIndex);
// The company master sheet; always built.
void gdpdu_buildFirmenstammblatt(QString& header, QString& types, QString& records);
// Who supplies the data of the export: the business (else the trader) of
// the books' set-up and its address ("Straße Nr, PLZ Ort"); empty without books.
void gdpdu_dataSupplier(QString& name, QString& location);
// The annual VAT statement of the year slot's case; false when its figures
// cannot be read or no line of the VAT return holds an amount.
bool gdpdu_buildUmsatzsteuer(QString& header, QString& types, QString& records, int yearIndex);
// The file bases of the accounting's tables, in table order.
QStringList gdpdu_eurFileBases();

// ---- logbook
int gdpdu_exportFabuTabellen(const GDPDUExportSettings& settings, int yearIndex, QProgressBar* progress,
                             kxDomDocumentExportTree* tree);
// The logbook's file suffix of a year: year - 2000 without leading zeros.
QString gdpdu_fabuYearSuffix(int year);
int gdpdu_buildFahrten(QString& header, QString& types, QString& records, int year);
int gdpdu_buildKosten(QString& header, QString& types, QString& records, int year);
int gdpdu_buildTanken(QString& header, QString& types, QString& records, int year);
int gdpdu_buildFahrer(QString& header, QString& types, QString& records);
int gdpdu_buildFahrzeuge(QString& header, QString& types, QString& records);
int gdpdu_buildGeschaeftspartner(QString& header, QString& types, QString& records);
int gdpdu_buildKostenarten(QString& header, QString& types, QString& records);
int gdpdu_buildOrte(QString& header, QString& types, QString& records);
int gdpdu_buildRouten(QString& header, QString& types, QString& records);
int gdpdu_buildZwecke(QString& header, QString& types, QString& records);
QStringList gdpdu_fabuTableNames();
