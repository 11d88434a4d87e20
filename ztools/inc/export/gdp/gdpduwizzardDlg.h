#pragma once
// The GDPdU export wizard: page 31212 chooses the tables (and, for the
// logbook, the year), page 31213 the base folder; an earlier export in that
// folder is found and removed on request. start answers 16 when the user
// finished the wizard and the settings are filled.
#include <platform/gui/overlaywizard.h>

#include <QString>

class GDPDUExportSettings;
class GDPDUWizzardData;
class QComboBox;
class QLineEdit;
class QTableWidget;

class GDPDUWizzardDialog : public kltOverlayWizzardDialog
{
    Q_OBJECT
public:
    static constexpr int PageTabellen = 31212;
    static constexpr int PageZiel = 31213;
    static constexpr int Finished = 16;
    static constexpr int FaultyCall = 256;

    GDPDUWizzardDialog(QWidget* parent, const QString& title);
    ~GDPDUWizzardDialog() override;

    // Runs the wizard on settings (owned by the caller) for the kind, with
    // folder proposed; on 16 folder holds the chosen base folder. 0 when
    // another wizard runs or the user cancelled, 256 for a faulty call.
    static int start(QWidget* parent, GDPDUExportSettings* settings, const int* kind, QString* folder);
    // The page layouts and the record's registration; once, at start-up.
    static void registerAtStartup();

    GDPDUWizzardData* data() const { return m_data; }

protected:
    void initDialog() override;

private:
    GDPDUWizzardData* m_data = nullptr;
};

class GDPDUWizzardPage : public kltOverlayWizzardPage
{
    Q_OBJECT
public:
    GDPDUWizzardPage(kltOverlayWizzardDialog* wizard, const zResId& page);
    bool tryToReadXml() override;
    GDPDUWizzardData* data() const { return m_data; }
    // The controls show the record again.
    virtual void setControlsToDefault() {}

protected:
    GDPDUWizzardData* m_data;
};

class GDPDUWizzardPage01 : public GDPDUWizzardPage
{
    Q_OBJECT
public:
    GDPDUWizzardPage01(kltOverlayWizzardDialog* wizard, const zResId& page);
    bool tryToReadXml() override;
    void initBeforeShow() override;
    bool eingabeOk() override;
    void setControlsToDefault() override;

public slots:
    void slot_doLink(const QString& link) override;

private:
    void rowEdited(int row);
    QTableWidget* m_table = nullptr;
    QComboBox* m_year = nullptr;
    bool m_filling = false;
};

class GDPDUWizzardPage02 : public GDPDUWizzardPage
{
    Q_OBJECT
public:
    GDPDUWizzardPage02(kltOverlayWizzardDialog* wizard, const zResId& page);
    bool tryToReadXml() override;
    void initBeforeShow() override;
    bool eingabeOk() override;
    // An earlier export in the chosen folder: asks to remove it; false keeps the page.
    bool checkExistingExport();
    void setControlsToDefault() override;

private:
    void chooseFolder();
    QLineEdit* m_target = nullptr;
};

// The names of the table files an earlier export of the kind left in folder
// (the suffixes the export writes: two digits for the accounting, the year
// less 2000 for the logbook).
QStringList gdpdu_existingExportFiles(int kind, const QString& exportFolder);
