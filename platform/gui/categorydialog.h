#pragma once
// The choice of a tax category: the catalogue's tree of categories with a
// search line; OK takes the category selected ("Übernehmen"). Its settings
// (size, column widths) travel from one dialog to the next.
#include <platform/core/bookingtypes.h>
#include <platform/widgets/kltdialog.h>

#include <QList>
#include <QSize>
#include <QVector>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace KLT {

class BookingOverviewShared;

class CategoryWidget
{
public:
    // The category with the id in the tree, depth first with the higher
    // level first; with recursive false only the top level. Empty when none.
    static BookingTaxCategory getCategoryById(const QString& id, const QVector<BookingTaxCategory>& tree,
                                              bool recursive);
};

class CategoryDialog : public Dialog
{
    Q_OBJECT
public:
    struct Settings {
        QSize size;
        QList<int> list;
    };

    CategoryDialog(BookingOverviewShared* shared, QWidget* parent = nullptr);

    void setSettings(const Settings& settings);
    Settings settings() const;
    void setRoot(const QVector<BookingTaxCategory>& tree);
    void setSelectCategory(const BookingTaxCategory& category);
    // The category selected; empty when none is.
    BookingTaxCategory selectCategory() const;
    // Selects the category with the id (as a click on it); false when the tree lacks it.
    bool selectCategoryById(const QString& id);
    QTreeWidget* tree() const { return m_tree; }
    QLineEdit* searchField() const { return m_search; }
    BookingOverviewShared* shared() const { return m_shared; }

private:
    void fill(QTreeWidgetItem* parent, const BookingTaxCategory& category);
    void applySearch(const QString& text);

    BookingOverviewShared* m_shared;
    QLineEdit* m_search;
    QTreeWidget* m_tree;
};

} // namespace KLT
