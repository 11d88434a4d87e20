#pragma once
// Widgets of the info column that the program makes itself: the latest
// news, the videos (the one of the page shown and all of them) and, in the
// sibling product, the tacho in a frame of its own.
#include <QFrame>
#include <QPointer>

class QLabel;
class QPushButton;
class kxQvkMainWindow;

namespace KLT {

class NewsManager;

// "Neuigkeiten": the newest headline of the news feed and how many are
// unread; the link opens the news.
class NewsTool : public QFrame
{
    Q_OBJECT
public:
    NewsTool(kxQvkMainWindow* window, NewsManager* news, QWidget* parent = nullptr);
    QString headline() const;

public slots:
    void refresh();

private:
    kxQvkMainWindow* m_window;
    QPointer<NewsManager> m_news;
    QLabel* m_headline = nullptr;
    QPushButton* m_open = nullptr;
};

// The tacho of the sibling product in a frame, shown while the program mode
// has a tacho.
class SteuerTachoFrame : public QFrame
{
    Q_OBJECT
public:
    explicit SteuerTachoFrame(QWidget* parent = nullptr);
    void setTachoVisible(bool visible);
    bool isTachoVisible() const;

private:
    QWidget* m_tacho = nullptr;
};

} // namespace KLT

// "Videos": the video of the page shown (when it has one) and the browser of
// all the program's videos.
class kltVideoTool : public QFrame
{
    Q_OBJECT
public:
    kltVideoTool(kxQvkMainWindow* window, QWidget* parent = nullptr);
    // The video of the page on top; 0 for none.
    int pageVideo() const;
    QPushButton* pageButton() const { return m_page; }

public slots:
    void refresh();

private:
    kxQvkMainWindow* m_window;
    QPushButton* m_page = nullptr;
    QPushButton* m_all = nullptr;
};
