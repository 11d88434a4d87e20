#pragma once
// Shared pieces of the ELSTER regression tests of the test mode (the check
// and preview test, the test submission, the assessment retrieval): the
// dummy e-mail address of their retrieval requests, the VAT advance return
// they may be given, the preamble that checks the transport before any of
// them works, the failure rule of the transport's error lines and the
// check of the PDFs a preview or a sending left behind. All findings are
// log lines.
#include <platform/elster/elsterapi.h>
#include <platform/elster/elstertaxcore.h>

#include <QString>
#include <QWidget> // the transport's GUI part keeps a QPointer<QWidget>

#include <memory>
#include <optional>

class EPA_;
class FormularTypeBase;

// The e-mail address of every assessment-retrieval request of the tests;
// a reserved domain, so that nothing can ever reach anybody.
QString kx_elsterTestEmail();

// The ELSTER data of one VAT advance return (the child of a VAT record):
// its data kind, whether it corrects an earlier return, the forms it files
// and the data object it hands to the transport.
class Va0000_
{
public:
    virtual ~Va0000_() = default;
    virtual int getElsterDatenart() const = 0;
    // 1 for a corrected advance return.
    virtual quint8 getKorrigiert() const = 0;
    // Collects the ids of the forms to file into ids; false when the
    // return cannot be filed.
    virtual bool initAbgabe(declSlist<Identifikator>& ids) = 0;
    // The data object of the return (owned by the caller).
    virtual kltElsterTaxData* buildElsterData(const declSlist<Identifikator>& ids, FormularTypeBase* content) = 0;
};

// The ELSTER data kind of the active program mode (0 when there is none).
int kx_elsterDatenartDesModus();

// The steps every ELSTER test runs first: the view controller, the print
// information's output kind (9 for the test), the check options, the test
// user mark "ElsterTestversandAnwender" (1 during the test, afterwards 1
// when it held a value before, else 0) and "ElsterShowSupportInfo" (1, and
// it stays), the data-kind check and the version check. Whatever it set is
// written back when the object goes, however the test ends.
class ElsterTestPreamble
{
public:
    // versand: the check options' sending switch; blockCheck: the server-side
    // block is reported (the sending test).
    ElsterTestPreamble(Va0000_* va, bool versand, bool blockCheck);
    ~ElsterTestPreamble();
    ElsterTestPreamble(const ElsterTestPreamble&) = delete;
    ElsterTestPreamble& operator=(const ElsterTestPreamble&) = delete;

    // False when the test ends here (its line is logged).
    bool run();
    const kxElsterCheckOptions& options() const { return *m_options; }
    kltElsterTaxCore& taxCore() { return m_core; }

private:
    Va0000_* m_va;
    bool m_versand;
    bool m_blockCheck;
    EPA_* m_epa = nullptr;
    int m_outputKind = 0;
    bool m_anwenderSet = false;
    bool m_anwenderHadValue = false;
    std::optional<kxElsterCheckOptions> m_options;
    kltElsterTaxCore m_core;
};

// The failure rule: the transport's error lines go to the log; when there
// were none, the generic text is logged as an error.
void kx_logElsterFailure(const ElsterErrorList& errors, const QString& generic);

// Logs "<what> PDF für <title> nicht gefunden [<path>]." as an error for
// each listed PDF (path, title) that is not there; the number logged.
int kx_checkElsterPdfs(const kltElsterPDFItemList& pdfs, const QString& what);

// The test configuration of the ELSTER tests, an INI file that the test's
// fixture writes (the environment variable QUON_ELSTER_TESTKONFIG names
// it, else "elstertest.ini" in the current folder): the test certificate
// ("Zertifikat/Pfad", default "elstertest/test-vast-soft-pse2.pfx" below
// the current folder) and its six-digit PIN ("Zertifikat/PIN", no
// default), and the MD5 fingerprint (32 lower-case hex digits) of the
// retrieval key for which the local assessment key is to be used
// ("Bescheid/Fingerabdruck"). Nothing of it is ever written by the program.
struct ElsterTestKonfiguration {
    QString zertifikat;
    QString pin;
    QString fingerabdruck;
    static QString pfad();
    static ElsterTestKonfiguration lesen();
};
