#pragma once
// The chart-of-accounts picker of the info column (cash-basis mode): the
// active accounts of the chart as classes with their accounts, a search
// field that narrows them, and the pick of an account (double click, Return,
// Enter, Space, or a drag carrying the number as plain text) handed to the
// dialog observer.
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVector>

class QLabel;
class QSortFilterProxyModel;

// A line edit that hands Down (and Up) on to its next focus widget, with a
// button that clears it.
class kxWithArrowKeySupportEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit kxWithArrowKeySupportEdit(QWidget* parent = nullptr);
    void setNextFocusWidget(QWidget* next) { m_next = next; }
    void setHasDeleteButton(bool on) { setClearButtonEnabled(on); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_next = nullptr;
};

namespace KLT {

struct AccountEntry {
    int number = 0;
    QString text;
    QString toolTip;
    QString searchText;
};

struct AccountClassEntry {
    QString title;
    QString searchText;
    QVector<AccountEntry> accounts;
};

class AccountModel : public QStandardItemModel
{
    Q_OBJECT
public:
    static constexpr int AccountNumberRole = Qt::UserRole + 2;
    static constexpr int AccountSearchRole = Qt::UserRole + 99;

    explicit AccountModel(QObject* parent = nullptr);
    ~AccountModel() override;

    // The account number in the chart's form: at least four digits.
    static QString numberText(int number);
    // The tool tip of an account (rich text; the names escaped).
    static QString toolTipFor(int number, const QString& name, int kategorie, const QString& kategorieName,
                              int miravel, int schluessel, const QString& schluesselName);

public slots:
    void generateData();
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
};

class AccountTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit AccountTreeView(QWidget* parent = nullptr);
    ~AccountTreeView() override;

signals:
    void setFocusToSearch();

public slots:
    void accountSelected(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class AccountView : public QWidget
{
    Q_OBJECT
public:
    explicit AccountView(QWidget* parent = nullptr);
    ~AccountView() override;

    kxWithArrowKeySupportEdit* searchEdit() const { return m_searchEdit; }
    AccountModel* model() const { return m_model; }
    QSortFilterProxyModel* proxy() const { return m_proxy; }
    AccountTreeView* tree() const { return m_tree; }
    QLabel* emptyLabel() const { return m_emptyLabel; }

public slots:
    void setSearch(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    void applyStyleSheet();

    kxWithArrowKeySupportEdit* m_searchEdit;
    AccountModel* m_model;
    QSortFilterProxyModel* m_proxy;
    AccountTreeView* m_tree;
    QLabel* m_emptyLabel;
};

} // namespace KLT
