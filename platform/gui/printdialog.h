#pragma once
// The print dialog of the platform: the printer, and where the caller asks
// for them the pages (all of a range, or a list such as "1-3, 5") and the
// number of copies. A page list that does not parse or leaves the range is
// refused in the dialog, which then stays open and says why.
#include <platform/widgets/kltdialog.h>

#include <QList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace KLT {

class PrintDialog : public Dialog
{
    Q_OBJECT
public:
    explicit PrintDialog(QWidget* parent = nullptr);

    // Offers the pages from to to; selection 0 starts with all pages, 1 with
    // the page list (prefilled with the whole range).
    void showPageChoice(int from, int to, int selection = 0);
    void showCopyChoice(bool on = true);
    bool hasPageChoice() const { return m_to >= m_from && m_from > 0; }

    // The chosen pages, ascending, each once. Without a page choice the list
    // is empty (the whole document). valid (when given) tells whether the
    // typed list is usable; an unusable one answers an empty list.
    QList<int> pages(bool* valid = nullptr) const;
    int copies() const;
    // Empty: the system's default printer.
    QString printerName() const;

    QLineEdit* pageEdit() const { return m_pageEdit; }
    QRadioButton* allPagesButton() const { return m_all; }
    QRadioButton* pageListButton() const { return m_list; }
    QSpinBox* copiesBox() const { return m_copies; }
    QComboBox* printerBox() const { return m_printer; }
    QString errorText() const;

    // Parses a page list ("1-3,5", ";" also separates, blanks allowed)
    // within from to to: ascending, each page once. A part that is no number
    // or range, a reversed range or a page outside the range makes it
    // invalid (empty list, valid false, why in problem).
    static QList<int> parsePages(const QString& text, int from, int to, bool* valid = nullptr,
                                 QString* problem = nullptr);

protected:
    bool checkAccept() override;

private:
    int m_from = 0;
    int m_to = -1;
    QComboBox* m_printer = nullptr;
    QGroupBox* m_pageGroup = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_list = nullptr;
    QLineEdit* m_pageEdit = nullptr;
    QWidget* m_copyRow = nullptr;
    QSpinBox* m_copies = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace KLT
