#pragma once
// The logbook's assistants: the import of a mobile logbook's XML file
// (FabuXmlImportAssi, record "FabuXmlImportAssi_") into the logbook database,
// and the takeover of last year's logbook (FabuDueassiDialog, record
// "FabuDueassiDialog_"): vehicles with their last odometer reading, drivers,
// places, routes and purposes go into a new logbook. Page layouts 21001 to
// 21004 and 21011 to 21017 (resources/dialogs/fahrtenbuch).
#include "fabuglobal.h"
#include "fabuxml.h"

#include <platform/core/datenbase.h>
#include <platform/gui/kxwizzarddialog.h>

#include <QVector>

class QListWidget;

// ---------------------------------------------------------------- XML import

class FabuXmlImportAssi_ : public DatenBase
{
public:
    FabuXmlImportAssi_();
    QString getClassName() const override { return QStringLiteral("FabuXmlImportAssi_"); }
    DatenBase* newInstance() const override { return new FabuXmlImportAssi_; }

    // Reads the file of fx_Datei; false with the reason.
    bool lesen(QString* error);
    const FabuXml::Inhalt& inhalt() const { return m_inhalt; }
    // Which vehicles and drivers of the file are taken (all after lesen).
    QVector<bool>& fahrzeugAn() { return m_fahrzeugAn; }
    QVector<bool>& fahrerAn() { return m_fahrerAn; }
    // The texts of the pages from the choice: vehicles, conflicts, summary.
    void aktualisieren();
    // Trips of chosen vehicles that the logbook holds already (the same
    // vehicle by plate, overlapping in time).
    int konflikte();
    // Writes the chosen part into the logbook database in one transaction;
    // text says what was taken, or why nothing was.
    bool import(QString& text);

    QString text(const char* name) const;
    void setText(const char* name, const QString& value);
    bool flag(const char* name) const;
    void setFlag(const char* name, bool on);

private:
    FabuXml::Inhalt m_inhalt;
    QVector<bool> m_fahrzeugAn;
    QVector<bool> m_fahrerAn;
};

class FabuXmlImportAssi : public kxWizzardDialog
{
    Q_OBJECT
public:
    explicit FabuXmlImportAssi(QWidget* parent);
};

// A page of the logbook assistants: its layout from the page resource, the
// header with its caption.
class FabuAssiPage : public kltOverlayWizzardPage
{
    Q_OBJECT
public:
    FabuAssiPage(kltOverlayWizzardDialog* wizard, int resource);
    bool tryToReadXml() override;
    void initBeforeShow() override;

protected:
    // A button beside a path field that chooses a file for it.
    void addFileButton(const QString& varName, const QString& title, const QString& filter);
    // A list of checkable rows below the page's controls.
    QListWidget* addChoiceList();
};

class FabuXmlImportEinleitungPage : public FabuAssiPage
{
    Q_OBJECT
public:
    explicit FabuXmlImportEinleitungPage(kltOverlayWizzardDialog* wizard) : FabuAssiPage(wizard, 21011) {}
};

class FabuXmlImportDateiwahlPage : public FabuAssiPage
{
    Q_OBJECT
public:
    explicit FabuXmlImportDateiwahlPage(kltOverlayWizzardDialog* wizard) : FabuAssiPage(wizard, 21012) {}
    bool tryToReadXml() override;
    bool eingabeOk() override;
};

// Vehicles (21014) or drivers (21015) of the file, each switched on or off.
class FabuXmlImportListPage : public FabuAssiPage
{
    Q_OBJECT
public:
    FabuXmlImportListPage(kltOverlayWizzardDialog* wizard, int resource) : FabuAssiPage(wizard, resource) {}
    bool tryToReadXml() override;
    void initBeforeShow() override;
    bool eingabeOk() override;
    QListWidget* list() const { return m_list; }

private:
    QVector<bool>* choice() const;
    QListWidget* m_list = nullptr;
};

class FabuXmlImportFahrzeugePage : public FabuXmlImportListPage
{
    Q_OBJECT
public:
    explicit FabuXmlImportFahrzeugePage(kltOverlayWizzardDialog* wizard) : FabuXmlImportListPage(wizard, 21014) {}
};

class FabuXmlImportFahrerPage : public FabuXmlImportListPage
{
    Q_OBJECT
public:
    explicit FabuXmlImportFahrerPage(kltOverlayWizzardDialog* wizard) : FabuXmlImportListPage(wizard, 21015) {}
};

class FabuXmlImportKonfliktePage : public FabuAssiPage
{
    Q_OBJECT
public:
    explicit FabuXmlImportKonfliktePage(kltOverlayWizzardDialog* wizard) : FabuAssiPage(wizard, 21016) {}
};

class FabuXmlImportBelegePage : public FabuAssiPage
{
    Q_OBJECT
public:
    explicit FabuXmlImportBelegePage(kltOverlayWizzardDialog* wizard) : FabuAssiPage(wizard, 21017) {}
};

class FabuXmlImportZusammenfassungPage : public FabuAssiPage
{
    Q_OBJECT
public:
    explicit FabuXmlImportZusammenfassungPage(kltOverlayWizzardDialog* wizard) : FabuAssiPage(wizard, 21013) {}
};

// ---------------------------------------------------------------- takeover

class FabuDueassiDialog_ : public DatenBase
{
public:
    FabuDueassiDialog_();
    QString getClassName() const override { return QStringLiteral("FabuDueassiDialog_"); }
    DatenBase* newInstance() const override { return new FabuDueassiDialog_; }

    // The kind of takeover and the file it starts from (a logbook database,
    // or a logbook case file naming its database).
    int art() const;
    void setArt(int art);
    QString fallname() const;
    void setFallname(const QString& name);

    // The logbook database behind a file: the file itself when it is one;
    // for a case file the database its property "FahrtenbuchDatenbank"
    // names, else the logbook database of slot 25's name beside it. Empty
    // when there is none.
    static QString quelleZu(const QString& name);
    // Checks the source and fills the texts of the pages; false with the reason.
    bool pruefeQuelle(QString* error);
    // Makes the new logbook from the source as the toggles choose. The
    // former logbook is kept beside it under a dated name; on a failure it
    // stays in place unchanged and the answer is false.
    bool uebernahme(bool mitMeldung);

    QString text(const char* name) const;
    void setText(const char* name, const QString& value);
    bool flag(const char* name) const;
    void setFlag(const char* name, bool on);
};

class FabuDueassiDialog : public kxWizzardDialog
{
    Q_OBJECT
public:
    explicit FabuDueassiDialog(QWidget* parent);
};

// The previous year's logbook to start from (only without a file name).
class FabuDueassiPage00 : public FabuAssiPage
{
    Q_OBJECT
public:
    explicit FabuDueassiPage00(kltOverlayWizzardDialog* wizard) : FabuAssiPage(wizard, 21001) {}
    bool tryToReadXml() override;
    bool eingabeOk() override;

public slots:
    void slot_doLink(const QString& link) override;
};

// What is taken over.
class FabuDueassiPage01 : public FabuAssiPage
{
    Q_OBJECT
public:
    explicit FabuDueassiPage01(kltOverlayWizzardDialog* wizard) : FabuAssiPage(wizard, 21002) {}
    void initBeforeShow() override;
    bool eingabeOk() override;

private:
    QString m_error;
};

// Where the new logbook goes, and what becomes of the former one.
class FabuDueassiPage02 : public FabuAssiPage
{
    Q_OBJECT
public:
    explicit FabuDueassiPage02(kltOverlayWizzardDialog* wizard) : FabuAssiPage(wizard, 21003) {}
};

class FabuDueassiPage03 : public FabuAssiPage
{
    Q_OBJECT
public:
    explicit FabuDueassiPage03(kltOverlayWizzardDialog* wizard) : FabuAssiPage(wizard, 21004) {}
    void initBeforeShow() override;
};
