#pragma once
// The overview of the notes of the active case (command 1205): the case's
// tax number and identification number as the letters give them, then each
// page's note under the path of its page, in the order of the navigation.
// Bookmarks are not kept by this program; the overview says so.
#include <QDialog>

class QTextBrowser;

class kxNotesOverview : public QDialog
{
    Q_OBJECT
public:
    explicit kxNotesOverview(QWidget* parent);
    // The overview as HTML (its texts escaped); empty without an open case.
    static QString html();
    QTextBrowser* browser() const { return m_browser; }

    // Shows it modally through the interaction seam; without an open case
    // the user is told so and nothing opens.
    static void open(QWidget* parent);

private:
    QTextBrowser* m_browser;
};
