#pragma once
// DUWizzardData: the record the data takeover wizard's pages edit and its
// run reads: the scope, the person switches, one toggle per topic, the
// counts and the texts about the source case. Registered by class name.
#include <platform/core/datenbase.h>

#include <QString>

// One row of the HTML tables about a case file the takeover pages show.
QString dueHtmlRow(const QString& label, const QString& value);

class DUWizzardData : public DatenBase
{
public:
    static constexpr int ResourceNumber = 31260;
    static constexpr int NaviButtons = 300;
    static constexpr int ThemenfilterEntries = 30;

    DUWizzardData();
    ~DUWizzardData() override;

    QString getClassName() const override { return QStringLiteral("DUWizzardData"); }
    DatenBase* newInstance() const override { return new DUWizzardData; }
    int resourceNumber() const { return ResourceNumber; }
    void Clear(int mode = 0) override;
    void Rechnung() override;
    // Declares the variables once; answers their number.
    int initVars();
    // After a change of a variable: keeps the person switches exclusive
    // while the couple separated in the source year. Answers 1.
    int postEditDB(const QString& varName);
    int beforePostEditDB() { return 0; }

    // Person switches from the source case in the default slot.
    void initPersonen();
    // The texts about the source case (due_fallpath) from the options
    // section "FileProperties".
    void initDateiInfo();
    // Icon key of a person's switch: 1 taxpayer, 2 spouse, 3 both; from the
    // couple's genders in the active case.
    static QString getPersonIcon(int person);

    // Typed access.
    int umfang() const;
    void setUmfang(int scope);
    QString text(const char* name) const;
    void setText(const char* name, const QString& value);
    bool flag(const char* name) const;
    void setFlag(const char* name, bool on);
    int number(const char* name) const;
    void setNumber(const char* name, int value);
    // Element i of due_Navibutton; an index outside the array logs an
    // assertion and uses element 0.
    bool navibutton(int i) const;
    void setNavibutton(int i, bool on);
    static QString navibuttonName(int i) { return QStringLiteral("due_Navibutton[%1]").arg(i); }

private:
    int checkedIndex(int i) const;
};
