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

class EPA_;
class Va0000_;
class FormularTypeBase;

namespace ElsterTest {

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

// The PDF files a transmission named for an item.
void checkItemPdfs(const kltElsterJahressteuerItem& item);

} // namespace ElsterTest

// Sends the annual returns of the active case (va null) or one VAT advance
// return. The test certificate and its PIN come from the ELSTER tests' test
// configuration (ElsterTestKonfiguration).
void testElsterVersand(Va0000_* va);
void testElsterVersand(const ElsterTest::Umgebung& umgebung, Va0000_* va);
