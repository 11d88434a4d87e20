#pragma once
// The account set-up's accounts page: the online banking product's accounts
// grouped by bank, the column "shown in the tax return" and a row menu per
// account (automatic retrieval on or off, removal from the product), links
// to a further bank contact and to the account-name dialog. Finishing hands
// the accounts shown in the tax return to the booking plug-in.
#include "kontoeinrichtungdialog.h"

#include <QStyledItemDelegate>

class QStandardItemModel;
class QTableView;

// The row menu of column 4: a small button whose menu sends the row's links.
class IconButtonDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit IconButtonDelegate(QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    // The entries (title, link) of a row's menu by its column-4 value.
    static QList<QPair<QString, QString>> menuEntries(int value, int row);
signals:
    void clicked(const QString& link, const QString& second);
};

class KontoEinrichtungPage5 : public KontoEinrichtungPage
{
    Q_OBJECT
public:
    KontoEinrichtungPage5(KontoEinrichtungDialog* dialog, const zResId& resId, KontoEinrichtungDialog_* data);

    bool tryToReadXml() override;
    void doBeforeShow() override;
    void doAfterShow() override;
    int progressAllowed(int) override { return kltOverlayWizzardDialog::StateLastPage; }
    bool eingabeOk() override;
    void refreshRowMenus();
    QTableView* table() const { return m_view; }
    QStandardItemModel* model() const { return m_model; }

public slots:
    void slot_doLink(const QString& link) override;
    void doLink(const QString& link, const QString& second)
    {
        Q_UNUSED(second);
        slot_doLink(link);
    }

private:
    void fill();
    // The account of a link "prefix<row>)"; null when it names none.
    const ZelvantoAccount* accountOf(const QString& link, const QString& prefix, int* row = nullptr) const;
    bool reloadAccounts(int source);
    void switchAutomatic(const ZelvantoAccount& account, bool on);

    QTableView* m_view = nullptr;
    QStandardItemModel* m_model = nullptr;
    bool m_filling = false;
};
