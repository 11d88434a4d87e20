#pragma once
// The start of a cash-basis case (income-surplus accounting): a step wizard
// asks for the name, the business and its address, the tax year, the chart
// of accounts, the VAT status with the period of the advance returns and the
// kind of taxation, and writes them into the case's master record.
#include <platform/gui/wizard.h>

#include <QString>

namespace EurStart {

// The master record of the account module in the case.
QString masterRecordPath();

struct Answers {
    QString name;
    QString business;
    int year = 0;
    QString chart;   // "SKR03" or "SKR04"
    int vatStatus = 0;  // 0 small business (no VAT), 1 VAT payer
    // The business's address (the company sheet of the accounting exports).
    QString street;  // street and number
    QString plz;
    QString ort;
    // The advance returns: 0 quarterly, 1 monthly; the taxation: 0 on
    // amounts received (Ist), 1 on agreed amounts (Soll).
    int vatPeriod = 0;
    int taxation = 0;
};

class Data : public KLT::WizardStepsDataInterface
{
public:
    Data() : KLT::WizardStepsDataInterface(QStringLiteral("EurStartDaten")) {}
    Answers answers;
    void reset() override { answers = Answers(); }
};

// The wizard with its five steps (ids 1 to 5), on a new data object.
KLT::Wizard* createWizard(QWidget* parent, int defaultYear);
// Writes the answers into the master record of the active case, the name and
// the address also into the taxpayer's page where it is empty; false without a case.
bool writeAnswers(const Answers& answers);

// A street as typed, its house number split off ("Lindenweg 5a", "Am Ring 3-5").
struct Address {
    QString street;
    QString number;
};
Address splitStreet(const QString& typed);

// The temporary case name: homeDir + "eurtmp" + extension, else with 1, 2, ...
// between "eurtmp" and the extension, the first that does not exist.
QString temporaryFileName(const QString& homeDir, const QString& extension);
// Whether the path is such a temporary case of the program's home folder:
// a working file, never one of the user's recent files.
bool isTemporaryFile(const QString& path);

} // namespace EurStart

// Runs the start wizard for the active case: 1 when it was completed and its
// answers written, 0 when the user cancelled (nothing is written).
int kx_eurStartAssi(int startKind, const QString& fileName, bool* outFlag);
