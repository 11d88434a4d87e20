#pragma once
// GDPDUWizzardData: the record behind the GDPdU export wizard. Its variables
// are what the pages show and edit by name; postEditDB carries the user's
// edits into the export settings of the running export. Registered by class
// name ("GDPDUWizzardData").
#include <platform/core/datenbase.h>

#include <QString>
#include <QVector>

class GDPDUExportSettings;

class GDPDUWizzardData : public DatenBase
{
public:
    static constexpr int ResourceNumber = 31210;

    // One row of m_ExportTable (format "iSii"): bit, name, info, selected.
    struct Row {
        int bit = 0;
        QString name;
        int info = 0;
        int selected = 0;
    };

    GDPDUWizzardData();
    ~GDPDUWizzardData() override;

    QString getClassName() const override { return className(); }
    DatenBase* newInstance() const override { return new GDPDUWizzardData; }
    static QString className();
    int resourceId() const { return ResourceNumber; }
    static bool acceptsAny(int) { return true; }
    bool accepts(int v) const { return acceptsAny(v); }

    // Resets every field but m_SummaryText.
    void init();
    int initVars();
    // Recounts m_TableSelectCount from the rows' selected column.
    void Rechnung() override;
    // Selects (on != 0) or clears every row; answers the flag.
    bool setAlleTabellenAnAbwaehlen(const int& on);
    int beforePostEditDB(const QString&) { return 0; }
    // m_ExportYear: a number becomes years entry 1 {year, 1, 1};
    // m_exportDir: the settings' folder. Answers 1.
    int postEditDB(const QString& name, const int& = 0);
    static void copyData(DatenBase* target, DatenBase* source);

    GDPDUExportSettings* settings = nullptr;   // not owned
    QVector<Row> m_ExportTable;

    // Typed access to the variables.
    int number(const char* name) const;
    void setNumber(const char* name, int value);
    QString text(const char* name) const;
    void setText(const char* name, const QString& value);
};

// Links the record's registration into programs that use the wizard.
void gdpdu_registerWizzardData();
