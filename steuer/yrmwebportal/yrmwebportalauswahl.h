#pragma once
// The choice of one portal member from a list: a filter over a sortable
// table (member number, surname, first name) with "Auswählen", optionally
// "Neu anlegen", and "Abbrechen". The table's column layout is kept in the
// ini ("YRM_MitgliedAuswahl_HeaderState").
#include "yrmwebportalmitglied.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QSortFilterProxyModel>

class QHeaderView;
class QTableView;

class KLT_YrmWebPortalMitgliedTableModel : public QAbstractTableModel
{
public:
    KLT_YrmWebPortalMitgliedTableModel(const QList<KLT_YrmWebPortalMitglied>& mitglieder, QObject* parent);
    ~KLT_YrmWebPortalMitgliedTableModel() override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Shows the members whose compact display text the wildcard pattern
    // "*text*" matches, ignoring case; all for an empty text.
    void setFilter(const QString& filter);
    KLT_YrmWebPortalMitglied getMitglied(const QModelIndex& index) const;

private:
    QList<KLT_YrmWebPortalMitglied> m_alle;
    QList<KLT_YrmWebPortalMitglied> m_sichtbar;
    QString m_filter;
};

class KLT_YrmWebPortalMitgliedSortModel : public QSortFilterProxyModel
{
public:
    explicit KLT_YrmWebPortalMitgliedSortModel(QObject* parent);
    ~KLT_YrmWebPortalMitgliedSortModel() override;

protected:
    // Texts by the locale's collation, member numbers included.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

class KLT_YrmWebPortalMitgliedAuswahl : public QDialog
{
    Q_OBJECT
public:
    KLT_YrmWebPortalMitgliedAuswahl(const QList<KLT_YrmWebPortalMitglied>& mitglieder, bool* neuanlegenAnbieten,
                                    QWidget* parent);
    ~KLT_YrmWebPortalMitgliedAuswahl() override;

    // The member of the current row; empty without one.
    KLT_YrmWebPortalMitglied getSelectedMitglied() const;
    bool isNeuanlegen() const { return m_neuanlegen; }
    QTableView* view() const { return m_view; }

    static void restoreHeaderState(QHeaderView* header);
    static void saveHeaderState(QHeaderView* header);

public slots:
    void neuanlegen();
    void changeFilter(const QString& text);
    void slotFinished();

private:
    QTableView* m_view = nullptr;
    KLT_YrmWebPortalMitgliedTableModel* m_model = nullptr;
    bool m_neuanlegen = false;
};
