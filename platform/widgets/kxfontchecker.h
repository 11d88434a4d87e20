#pragma once
// The font checker: the fonts the program's texts ask for, whether the
// system has each and which font it really draws with. It helps when a
// page looks wrong because a font is missing.
#include <QDialog>

class QTreeWidget;

class KLT_FontCheckerDlg : public QDialog
{
    Q_OBJECT
public:
    explicit KLT_FontCheckerDlg(QWidget* parent);

    struct Row {
        QString use;        // what the font is for
        QString requested;  // the family asked for
        QString drawn;      // the family drawn with
        int pointSize = 0;
        bool installed = false;
    };
    // The fonts of the program: the interface font, the font kit's sizes,
    // the fixed font of the logs and the fonts of the form pages.
    static QList<Row> rows();
    QTreeWidget* list() const { return m_list; }

private:
    QTreeWidget* m_list;
};
