#pragma once
// DUWizzardData: the record the data takeover wizard's pages edit and its
// run reads: the scope, the person switches, one toggle per topic, the
// counts and the texts about the source case. Registered by class name.
#include "duewizardrecord.h"

class DUWizzardData : public DueWizardRecord
{
public:
    static constexpr int ResourceNumber = 31260;

    DUWizzardData();
    ~DUWizzardData() override;

    QString getClassName() const override { return QStringLiteral("DUWizzardData"); }
    DatenBase* newInstance() const override { return new DUWizzardData; }
    int resourceNumber() const { return ResourceNumber; }
    void Clear(int mode = 0) override;
    // Declares the variables once; answers their number.
    int initVars();
    // After a change of a variable: keeps the person switches exclusive
    // while the couple separated in the source year. Answers 1.
    int postEditDB(const QString& varName) override;

    // Person switches from the source case in the default slot.
    void initPersonen();
    // The texts about the source case (due_fallpath) from the options
    // section "FileProperties".
    void initDateiInfo();
    int umfang() const;
    void setUmfang(int scope);
};
