#pragma once
// TeilDUWizzardData: the record the pages of the partial takeover edit: the
// chosen file and its information, the mode (marriage or not), one toggle
// per topic and the counts. Registered by class name.
#include <platform/core/datenbase.h>
#include <platform/core/zdate.h>

#include <QString>

class TeilDUWizzardData : public DatenBase
{
public:
    static constexpr int ResourceNumber = 31265;
    static constexpr int NaviButtons = 300;
    static constexpr int ThemenfilterEntries = 30;

    TeilDUWizzardData();
    ~TeilDUWizzardData() override;

    QString getClassName() const override { return QStringLiteral("TeilDUWizzardData"); }
    DatenBase* newInstance() const override { return new TeilDUWizzardData; }
    int resourceNumber() const { return ResourceNumber; }
    // Clears every variable; a previous year's file is the default choice.
    void Clear(int mode = 0) override;
    // "n von m ausgewählt" from the counts.
    void Rechnung() override;
    int initVars();
    int beforePostEditDB() { return 0; }
    // A new path rebuilds the file information. Answers 1.
    int postEditDB(const QString& varName);

    // The information about the chosen file (due_fallpath): its persons,
    // when it was changed and submitted, where it lies, and whether it may
    // be taken over (due_dateiIstOK).
    void updateDateiInfo();

    // Typed access.
    QString text(const char* name) const;
    void setText(const char* name, const QString& value);
    bool flag(const char* name) const;
    void setFlag(const char* name, bool on);
    int number(const char* name) const;
    void setNumber(const char* name, int value);
    zDate hochzeitsdatum() const;
    void setHochzeitsdatum(const zDate& date);
    // Element i of due_Navibutton; an index outside the array logs an
    // assertion and uses element 0.
    bool navibutton(int i) const;
    void setNavibutton(int i, bool on);
};
