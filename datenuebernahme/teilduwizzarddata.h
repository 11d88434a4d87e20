#pragma once
// TeilDUWizzardData: the record the pages of the partial takeover edit: the
// chosen file and its information, the mode (marriage or not), one toggle
// per topic and the counts. Registered by class name.
#include "duewizardrecord.h"

#include <platform/core/zdate.h>

#include <QString>

class TeilDUWizzardData : public DueWizardRecord
{
public:
    static constexpr int ResourceNumber = 31265;

    TeilDUWizzardData();
    ~TeilDUWizzardData() override;

    QString getClassName() const override { return QStringLiteral("TeilDUWizzardData"); }
    DatenBase* newInstance() const override { return new TeilDUWizzardData; }
    int resourceNumber() const { return ResourceNumber; }
    // Clears every variable; a previous year's file is the default choice.
    void Clear(int mode = 0) override;
    int initVars();
    // A new path rebuilds the file information. Answers 1.
    int postEditDB(const QString& varName) override;

    // The information about the chosen file (due_fallpath): its persons,
    // when it was changed and submitted, where it lies, and whether it may
    // be taken over (due_dateiIstOK).
    void updateDateiInfo();

    zDate hochzeitsdatum() const;
    void setHochzeitsdatum(const zDate& date);
};
