#pragma once
// DueWizardRecord: what the records of the full and the partial takeover
// wizard share: one toggle per topic, the counts and their text, typed access
// to the variables, and the table about the source case file.
#include <platform/core/datenbase.h>

#include <QString>

// One row of the HTML tables about a case file the takeover pages show.
QString dueHtmlRow(const QString& label, const QString& value);

class DueWizardRecord : public DatenBase
{
public:
    static constexpr int NaviButtons = 300;
    static constexpr int ThemenfilterEntries = 30;

    explicit DueWizardRecord(const QString& className);

    // "n von m ausgewählt" from the counts.
    void Rechnung() override;
    int beforePostEditDB() { return 0; }
    // Follows an edit of the pages in the record's own variables.
    virtual int postEditDB(const QString&) { return 1; }

    // Typed access.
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

    // Icon key of a person's switch: 1 taxpayer, 2 spouse, 3 both; from the
    // couple's genders in the active case.
    static QString getPersonIcon(int person);

protected:
    // What the pages show about the source case file.
    struct FileInfo {
        QString vorname;
        QString nachname;
        QString eVorname;
        QString eNachname;
        QString changed;   // date and time of the last change
        QString submitted; // date and time of the last return sent; empty: none
        QString name;      // file name and folder; empty where not shown
        QString folder;
    };
    // The toggles and the counts, declared by both records.
    void addToggleVars();
    // Text from the file shown in the page: never read as markup or macros.
    static QString shown(const QString& text);
    // The rows of the persons, the last change and the last return sent.
    static QString personRows(const FileInfo& info);
    // The rows of the file name and its folder, where shown.
    static QString placeRows(const FileInfo& info);
    // The table of the rows into due_DateiInfo, the names into the person switches.
    void setFileInfo(const QString& rows, const FileInfo& info);
    // The person switches' icons from the active case.
    void setPersonIcons();

private:
    static int checkedIndex(int i);
};
