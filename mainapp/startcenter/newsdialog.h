#pragma once
// The news of the feed (Hilfe > Neuigkeiten): each entry with its date,
// title and text; the user marks entries read, the marks are kept. While
// the manager fetches, the list follows when the fetch ends.
#include <QDialog>
#include <QPointer>

class QLabel;
class QTreeWidget;
namespace KLT {
class NewsManager;
}

class kxNewsDialog : public QDialog
{
    Q_OBJECT
public:
    kxNewsDialog(QWidget* parent, KLT::NewsManager* manager);
    static void open(QWidget* parent, KLT::NewsManager* manager);

    QTreeWidget* list() const { return m_list; }
    QLabel* status() const { return m_status; }
    // Fills the list from the feed file.
    void refresh();
    // The read mark of a row, as its check box sets it.
    void setRowRead(int row, bool read);

private:
    QPointer<KLT::NewsManager> m_manager;
    QTreeWidget* m_list;
    QLabel* m_status;
    bool m_filling = false;
};
