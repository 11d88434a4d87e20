#pragma once
// The banking set-up wizard's pages: page 1 (21531) logs in with the cloud
// account, page 2 (21532) opens the online banking product in the browser,
// page 3 (21533) chooses the online accounts and deletes CSV imports.
#include <platform/core/bookingaccount.h>
#include <platform/gui/overlaywizard.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>

#include <QStandardItemModel>
#include <QTableView>
#include <QUrl>

class BankingEinrichtungWizard_;
class QPushButton;

class BankingEinrichtungPage1 : public kxCloudLoginPage
{
    Q_OBJECT
public:
    BankingEinrichtungPage1(kltOverlayWizzardDialog* wizard, const zResId& resId);
    bool eingabeOk() override;

protected:
    QString presetName() const override;

private:
    BankingEinrichtungWizard_* record() const;
};

class BankingEinrichtungPage2 : public kltOverlayWizzardPage
{
    Q_OBJECT
public:
    BankingEinrichtungPage2(kltOverlayWizzardDialog* wizard, const zResId& resId);
    void doBeforeShow() override;
    bool eingabeOk() override;
    // What the page tells after trying to open the product's site: opened,
    // not opened (its address given), or no address known.
    static QString browserText(bool opened, const QUrl& url);
};

// Five columns: id (hidden), bank or date, number or source, name, tick.
class KontenTableModel : public QStandardItemModel
{
public:
    explicit KontenTableModel(QObject* parent);
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

class KontenauswahlTable : public QTableView
{
    Q_OBJECT
public:
    KontenauswahlTable(KontenTableModel* model, QWidget* parent);
};

class BankingEinrichtungPage3 : public kltOverlayWizzardPage
{
    Q_OBJECT
public:
    BankingEinrichtungPage3(kltOverlayWizzardDialog* wizard, const zResId& resId);

    bool tryToReadXml() override;
    void initBeforeShow() override;
    void doAfterShow() override;
    bool eingabeOk() override;

    KontenTableModel* productModel() const { return m_productModel; }
    KontenTableModel* cooperationModel() const { return m_cooperationModel; }
    KontenTableModel* csvModel() const { return m_csvModel; }
    KontenauswahlTable* productTable() const { return m_productTable; }
    QPushButton* deleteButton() const { return m_delete; }

    // The question's title and text for deleting n imports.
    static QString deleteTitle(int n);
    static QString deleteText(int n);
    // The question's text when no account is ticked.
    static QString noAccountText(bool alreadyConfigured);
    // The ticked rows' ids of a model.
    static QStringList tickedIds(const QStandardItemModel* model);

public slots:
    void refreshTable();
    void delCSV();

private:
    BankingEinrichtungWizard_* record() const;
    void fillTable(KontenTableModel* model, const KLT::BookingAccounts& accounts, const KLT::BookingAccounts& selection,
                   bool csv);
    void fillTables(bool csvOnly);

    KontenTableModel* m_productModel = nullptr;
    KontenTableModel* m_cooperationModel = nullptr;
    KontenTableModel* m_csvModel = nullptr;
    KontenauswahlTable* m_productTable = nullptr;
    KontenauswahlTable* m_cooperationTable = nullptr;
    KontenauswahlTable* m_csvTable = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_delete = nullptr;
};
