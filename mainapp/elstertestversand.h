#pragma once
// The ELSTER test submission of the regression runner: the open case sent
// by ELSTER as test transmissions, per person and way of sending, with the
// test certificate; after each transmission the documents, the filing
// record and the print packages are checked. Results are log lines; the
// options the test switches come back as they were.
#include <platform/elster/elsterapi.h>
#include <platform/elster/elsterkrypto.h>
#include <platform/elster/elstertaxcore.h>

#include <QString>

#include <functional>

class DatenBase;
class EPA_;
class FormularTypeBase;

namespace ElsterTest {

// The test certificate: its file and six-digit PIN, read from the test
// configuration "quon-elstertest.ini" in the run's temporary folder
// (section "Zertifikat", keys "Pfad" and "PIN"). Without a file entry the
// certificate is "testzertifikate/test-vast-soft-pse2.pfx" below the
// current folder; there is no built-in PIN.
struct Testzertifikat {
    QString pfad;
    QString pin;
    static QString konfigurationsDatei();
    static QString standardPfad();
    static Testzertifikat lesen();
    bool pinGueltig() const;
};

// What the ELSTER tests use of the program and the transport. standard()
// answers the program's own: the main window's print information, the
// platform's program modes and person list, the local ELSTER transport.
struct Umgebung {
    std::function<EPA_*()> printInfo; // null: no view controller
    std::function<FormularTypeBase*(bool refresh)> formContent;
    std::function<bool(quint32 mask)> isModiActive;
    std::function<bool()> beideErklaerungen;
    std::function<bool(int datenart, int jahr)> isDataTypeSupported;
    std::function<bool(const kxElsterCheckOptions&)> isElsterBlocked;
    std::function<int(const kxElsterCheckOptions&, QString*)> checkElster;
    std::function<bool(kltElsterTaxData&, kltElsterCertificate&)> send;
    std::function<bool(kltElsterTaxData&, const kltElsterPrintOptions&)> print;
    // The error lines of the transport's last operation.
    std::function<ElsterErrorList()> errors;
    // The checks after a printed transmission: with mitAbgabe the filing
    // record (transmissions 1 and 2), else the PDF files of the items; then
    // the print packages.
    std::function<void(kltElsterJahressteuerData&, BesitzerType, bool mitAbgabe)> pruefen;
    static Umgebung standard();
};

// The data kind of an advance return's ELSTER record ("Datenart", the VAT
// advance return when unset) and whether it is a corrected one
// ("Korrigiert" is 1).
int voranmeldungDatenart(const DatenBase* voranmeldung);
bool voranmeldungKorrigiert(const DatenBase* voranmeldung);

// The PDF files a transmission named for an item.
void checkItemPdfs(const kltElsterJahressteuerItem& item);

} // namespace ElsterTest

// Sends the annual returns of the active case (voranmeldung null) or one
// VAT advance return (its ELSTER record).
void testElsterVersand(DatenBase* voranmeldung);
void testElsterVersand(const ElsterTest::Umgebung& umgebung, DatenBase* voranmeldung);
