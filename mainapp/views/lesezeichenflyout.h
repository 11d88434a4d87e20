#pragma once
// The bookmark flyout: the pages of the open case the user bookmarked and
// the pages with a note, each opening its page; and the switch of the
// bookmark of the page shown. It hangs at the top right of the main window;
// there is at most one, which open() fills anew.
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

// The page the user has in front of them: the open dialog, else the form
// viewer's page; the node of the navigation it belongs to.
struct kxShownPage {
    QString dlgPath;
    QString dbPath;
    QString title;
    bool isValid() const { return !dlgPath.isEmpty(); }
};
kxShownPage kx_shownPage(QWidget* mainWindow);
// The dialog path of the dialog on top of the window stack, empty when none.
QString kx_topDialogPath();
// Opens a page of the navigation by its dialog path and record.
bool kx_openPage(const QString& dlgPath, const QString& dbPath);

// A permanent text of the window's status bar, by name (empty hides it).
void kx_setStatusText(QWidget* mainWindow, const QString& name, const QString& text);
// The counts of the open case's notes and bookmarks in the status bar
// ("notizenLesezeichen"); answers the text.
QString kx_updateNumberOfNotizenLesezeichen(QWidget* mainWindow);

class kltLesezeichenFlyout : public QFrame
{
    Q_OBJECT
public:
    static kltLesezeichenFlyout* open(QWidget* parent);
    static kltLesezeichenFlyout* instance();
    static void kill();

    QListWidget* bookmarks() const { return m_bookmarks; }
    QListWidget* notes() const { return m_notes; }
    QPushButton* toggleButton() const { return m_toggle; }
    // Reads the case's bookmarks and notes again.
    void refresh();
    // Opens the page of a row, as a click does.
    bool openBookmark(int row);
    bool openNote(int row);

private:
    explicit kltLesezeichenFlyout(QWidget* parent);
    void place();
    void toggleShownPage();

    QLabel* m_header;
    QListWidget* m_bookmarks;
    QListWidget* m_notes;
    QPushButton* m_toggle;
    QLabel* m_empty;
};
