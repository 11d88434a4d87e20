#pragma once
// The dialog "Zuordnung der Buchungen": the bookings of the import tree by
// source, with date, amount, text and category.
#include <platform/imports/kximporttree.h>

#include <QDialog>
#include <QStandardItemModel>

#include <memory>

class QTreeView;

// The rows of the dialog over its own copy of the tree.
class kxImportTreeModel : public QStandardItemModel
{
    Q_OBJECT
public:
    explicit kxImportTreeModel(const kxImportTree& tree, QObject* parent = nullptr);
    // Takes the tree's bookings again.
    void rebuild(const kxImportTree& tree);
    const kxImportTree& tree() const { return *m_tree; }

private:
    std::unique_ptr<kxImportTree> m_tree;
};

class kxImportTreeDialog : public QDialog
{
    Q_OBJECT
public:
    // The dialog takes the model.
    kxImportTreeDialog(QWidget* parent, kxImportTreeModel* model);
    ~kxImportTreeDialog() override;

    // The dialog's copy follows the tree; answers the number of bookings.
    int syncronizeTreeData(kxImportTree* tree);
    void rebuildTree(kxImportTree* tree);
    kxImportTreeModel* model() const { return m_model; }

private:
    kxImportTreeModel* m_model;
    QTreeView* m_view;
};
