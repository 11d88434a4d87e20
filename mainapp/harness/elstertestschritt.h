#pragma once
// The ELSTER step of the calculation test: with the sub-test
// "ElsterCheckOhne" the check and preview test, with "ElsterCheckVersand"
// the test submission, run on the active case for its annual returns, the
// income-surplus accounting's returns and each VAT record's advance return,
// as the program mode asks. Test flags 0x200 (also in the program's ini)
// and the ELSTER schema validation hold for the step's duration.
#include <mainapp/harness/elstertest.h>

#include <QtGlobal>

#include <functional>

class DatenBase;
class FormularTypeBase;
class Steuer;

namespace ElsterTest {

// The ELSTER record of a VAT record ("Va0000_" below it, made when
// missing): its data kind ("Datenart", the VAT advance return when unset)
// and correction mark ("Korrigiert"); the advance return filed is that of
// the VAT record above it (ustvaabgabe.h).
class VaDaten : public Va0000_
{
public:
    explicit VaDaten(DatenBase* record);
    DatenBase* record() const { return m_record; }
    int getElsterDatenart() const override;
    quint8 getKorrigiert() const override;
    bool initAbgabe(declSlist<Identifikator>& ids) override;
    kltElsterTaxData* buildElsterData(const declSlist<Identifikator>& ids, FormularTypeBase* content) override;

private:
    DatenBase* m_record;
};

struct SchrittUmgebung {
    std::function<bool(quint32 mask)> isModiActive;
    std::function<bool(int datenart, int jahr)> isDataTypeSupported;
    // The income-surplus accounting's form content (taken with refresh or not).
    std::function<FormularTypeBase*(bool refresh)> epaContent;
    // Whether the form content is ready for the data kind's return.
    std::function<bool(FormularTypeBase* content, int datenart)> epaBereit;
    std::function<Steuer*()> steuer;
    std::function<void(Va0000_* va)> versand;
    std::function<void(Va0000_* va)> pruefung;
    static SchrittUmgebung standard();
};

// The step; pruefung chooses the check test over the submission.
void runElsterSchritt(bool pruefung, const SchrittUmgebung& umgebung);
void runElsterSchritt(bool pruefung);

} // namespace ElsterTest
