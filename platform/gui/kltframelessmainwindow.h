#pragma once
// A main window that can draw its own title bar. Constructed with
// Qt::FramelessWindowHint it shows a title bar of its own above the menu bar
// (logo, title-bar actions, two caption texts, minimise/maximise/close);
// otherwise the window system's title bar is used and the title-bar
// operations do nothing.
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

class QAction;
class QFrame;
class QLabel;
class QMenuBar;
class QToolButton;
class QHBoxLayout;

namespace KltPlatformApi {

class KltFramelessMainWindowInterface
{
public:
    virtual ~KltFramelessMainWindowInterface() = default;
    virtual bool isFramelessWindow() const = 0;
};

class KltFramelessMainWindow : public QMainWindow, public KltFramelessMainWindowInterface
{
    Q_OBJECT
public:
    // Title-bar action types: 0 logo, 1 save, 2 separator, 3 undo, 4 redo,
    // 5 calculator, 6 batch filing.
    enum ActionType { Logo = 0, Save = 1, Separator = 2, Undo = 3, Redo = 4, Calculator = 5, BatchFiling = 6 };

    KltFramelessMainWindow(QWidget* parent, Qt::WindowFlags flags);
    ~KltFramelessMainWindow() override;

    bool isFramelessWindow() const override { return m_titleBar != nullptr; }

    // The menu bar of the window (inside the own title area when frameless).
    QMenuBar* mainMenuBar();

    void setProgramStyle(int style);
    int programStyle() const { return m_style; }
    void setTitleFont(const QFont& font);
    void setProgramLogo(const QPixmap& logo);
    // Creates the title-bar action of that type on first use.
    void setActionIcon(int type, const QIcon& icon);
    QAction* getTitleBarAction(int type) const;
    void setUndoRedoVisible(bool visible);
    void setMinimizeButtonName(const QString& name);
    void setMaximizeButtonName(const QString& name);
    void setCloseButtonName(const QString& name);
    // The frame that holds the logo; null when the window is not frameless.
    QFrame* logoFrame() const { return m_logoFrame; }
    // The two caption texts of the own title bar.
    void setTitleTexts(const QString& left, const QString& right);

private:
    QWidget* m_titleBar = nullptr;
    QFrame* m_logoFrame = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_titleLeft = nullptr;
    QLabel* m_titleRight = nullptr;
    QHBoxLayout* m_actionLayout = nullptr;
    QToolButton* m_minimize = nullptr;
    QToolButton* m_maximize = nullptr;
    QToolButton* m_close = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QHash<int, QAction*> m_actions;
    int m_style = 0;
};

} // namespace KltPlatformApi
