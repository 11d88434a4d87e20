#pragma once
// The interview ("Lotse"): the case's topics as a guided sequence of the
// form set's pages. The plan is the pages of the navigation the case shows,
// in its order; the user goes on (the page counts as done), skips a page or
// goes back. The marks and the position are the case's (FileProperties
// "FallPilotErledigt" and "FallPilotData"), so they travel in its file.
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class kxNaviTree_;
struct kxNaviNode;

class LotsePlan
{
public:
    enum Mark { Open, Done, Skipped };

    struct Page {
        QString path;    // the dialog path the page opens
        QString title;   // the titles from the topic down, as the navigation shows them
        Mark mark = Open;
    };

    // The pages of the tree the navigation shows (dialog nodes, visible and
    // relevant to the case), with the marks the case keeps.
    static LotsePlan fromTree(const kxNaviTree_* tree);
    const QList<Page>& pages() const { return m_pages; }
    int indexOf(const QString& path) const;
    int doneCount() const;

    // The marks as the case keeps them: one line per marked page,
    // "e" (done) or "u" (skipped), a tab, the page's dialog path.
    static QHash<QString, Mark> readMarks();
    static void writeMarks(const QHash<QString, Mark>& marks);
    static void setMark(const QString& path, Mark mark);
    // The interview's position (the switch resumes there as well).
    static QString position();
    static void setPosition(const QString& path);

private:
    QList<Page> m_pages;
};

class LotseView : public QWidget
{
    Q_OBJECT
public:
    // openPage opens a page's dialog; currentPage answers the dialog path
    // of the page open now (empty when none).
    LotseView(QWidget* parent, std::function<bool(const QString&)> openPage, std::function<QString()> currentPage);

    // Reads the plan and the marks again and shows them.
    void refresh();
    const LotsePlan& plan() const { return m_plan; }
    // The page the interview stands on, -1 without pages.
    int current() const { return m_current; }

    // The steps of the buttons: the page counts as done and the next opens;
    // the page is skipped and the next opens; the page before opens. Each
    // answers false when there is no page to go to.
    bool weiter();
    bool ueberspringen();
    bool zurueck();
    // Opens the page of the plan's index (a click in the list).
    bool gehe(int index);
    // Opens the page the interview stands on (the remembered one, else the first).
    bool fortsetzen();

    QListWidget* list() const { return m_list; }
    QLabel* status() const { return m_status; }

private:
    void follow();
    void display(int index);
    bool open(int index);

    std::function<bool(const QString&)> m_openPage;
    std::function<QString()> m_currentPage;
    LotsePlan m_plan;
    int m_current = -1;
    QLabel* m_title;
    QLabel* m_status;
    QListWidget* m_list;
    QPushButton* m_back;
    QPushButton* m_skip;
    QPushButton* m_next;
};
