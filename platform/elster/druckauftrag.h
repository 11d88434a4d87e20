#pragma once
// Print jobs of the ELSTER data objects and the program's private printers.
//
// A job names its person, the kinds of copy it prints, whether the filing
// record notes the print, the number of copies and its title; its printer
// is the program's current printer (section "Printer") unless a private
// printer is set. The private printer "JSON-TestPrinter" prints no paper: it
// writes the job as JSON into a file of ours (docs/formats.md, "Print jobs
// and the private printers").
#include <platform/core/identifikator.h>

#include <QPrinter>
#include <QString>

class kltPrintJobOptions
{
public:
    // Copy kinds (bits).
    enum Kopie : int {
        // The copy of a transmission: the form as sent and its sending report.
        KopieUebermittlung = 8,
    };

    kltPrintJobOptions(BesitzerType besitzer, int kopien, bool abgabeVermerken, int anzahl, const QString& titel)
        : m_besitzer(besitzer), m_kopien(kopien), m_vermerken(abgabeVermerken), m_anzahl(anzahl), m_titel(titel) {}

    BesitzerType getBesitzer() const { return m_besitzer; }
    int getKopien() const { return m_kopien; }
    // The filing record of the data notes that it was printed.
    bool isAbgabeVermerken() const { return m_vermerken; }
    // Copies of each document; 0 counts as 1.
    int getAnzahl() const { return m_anzahl; }
    // The job's title; empty: the data's.
    QString getTitel() const { return m_titel; }
    // A private printer (kxPrinterList::getPrivatePrinter) instead of the
    // current printer; it stays the printer list's.
    void setPrinter(QPrinter* printer) { m_printer = printer; }
    QPrinter* getPrinter() const { return m_printer; }

private:
    BesitzerType m_besitzer;
    int m_kopien;
    bool m_vermerken;
    int m_anzahl;
    QString m_titel;
    QPrinter* m_printer = nullptr;
};

// The private printer that writes jobs as JSON files into its folder.
class kxJsonTestPrinter : public QPrinter
{
public:
    explicit kxJsonTestPrinter(const QString& ordner);
    QString ordner() const { return m_ordner; }

private:
    QString m_ordner;
};

namespace kxPrinterList {
// The private printer of the name, made on first use and kept until freed;
// null for a name the program has no printer of. "JSON-TestPrinter" writes
// into the folder text, or with an empty text into "JSON-TestPrinter" in
// the user's data folder.
QPrinter* getPrivatePrinter(const QString& name, const QString& text);
void freePrivatePrinter(const QString& name);
} // namespace kxPrinterList
