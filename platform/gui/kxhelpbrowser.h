#pragma once
// The help window: the program's help pages (KLT::QuonHelp's folder) shown
// in a browser of our own, with a full-text search over all help files and
// the list of pages visited. One window per program, a child window of the
// main widget; it follows the font size (reloadPage, the search's
// rebuildAtNextShow, the history's relayout).
#include <platform/gui/kxquonhelp.h>

#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QLabel;
class QTextBrowser;
class QToolButton;

namespace KLT {

// The pages visited in the help window, newest first; a click opens one
// again. There is one history per program (the help window's).
class HistoryInterface
{
public:
    virtual ~HistoryInterface() = default;
    // Brings the list up to date with the pages visited.
    virtual void refresh() = 0;
    // Lays the list out again in the kit's current font.
    virtual void relayout() = 0;
};

class HistoryFactory
{
public:
    // The history; with a parent it is made when there is none yet, without
    // one only an existing history is answered (null otherwise).
    static HistoryInterface* getHistory(QWidget* parent);
};

class HelpBrowser;

class HelpHistory : public QListWidget, public HistoryInterface
{
    Q_OBJECT
public:
    explicit HelpHistory(QWidget* parent);
    ~HelpHistory() override;
    // A visited page (local file) with its title; a repeat moves to the top.
    void addPage(const QString& file, const QString& title);
    QStringList files() const { return m_files; }
    void refresh() override;
    void relayout() override;

signals:
    void pageChosen(QString file);

private:
    QStringList m_files;
    QStringList m_titles;
};

} // namespace KLT

// The search line and its hits in the help window. Marked with
// rebuildAtNextShow, it takes the current font and runs its search again
// the next time it is shown, not at once.
class kxSearchWidget : public QWidget
{
    Q_OBJECT
public:
    explicit kxSearchWidget(QWidget* parent);
    QLineEdit* line() const { return m_line; }
    QListWidget* hits() const { return m_hits; }
    QList<KLT::HelpHit> lastHits() const { return m_found; }
    void rebuildAtNextShow() { m_rebuildPending = true; }
    bool isRebuildPending() const { return m_rebuildPending; }

public slots:
    // Searches all help files for the words of the line.
    void search();

signals:
    void pageChosen(QString file);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    QLineEdit* m_line;
    QListWidget* m_hits;
    QLabel* m_none;
    QList<KLT::HelpHit> m_found;
    bool m_rebuildPending = false;
};

namespace KLT {

class HelpBrowser : public QWidget
{
    Q_OBJECT
public:
    // The program's help window; made (a child window of the main widget)
    // when create is true and there is none.
    static HelpBrowser* instance(bool create);

    // Shows a local help page; false when the file does not exist.
    bool showPage(const QString& file);
    QString currentFile() const { return m_current; }
    QTextBrowser* view() const { return m_view; }
    kxSearchWidget* searchWidget() const { return m_search; }
    HelpHistory* history() const { return m_history; }

public slots:
    // Shows the current page again in the kit's current font.
    void reloadPage();

private:
    explicit HelpBrowser(QWidget* parent);
    void follow(const QUrl& url);

    QTextBrowser* m_view;
    kxSearchWidget* m_search;
    HelpHistory* m_history;
    QToolButton* m_back;
    QToolButton* m_forward;
    QString m_current;
};

} // namespace KLT
