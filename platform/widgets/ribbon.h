#pragma once
// Command surfaces of the main window's widget kit: the ribbon (tabs of
// titled groups of buttons) and the command toolbar. Every entry carries a
// 16-bit command id; triggering it emits commandTriggered(id), which the
// window turns into a posted command.
#include <QAction>
#include <QToolBar>
#include <QWidget>

class QGroupBox;
class QHBoxLayout;
class QTabWidget;
class QToolButton;

class kxRibbon : public QWidget
{
    Q_OBJECT
public:
    explicit kxRibbon(QWidget* parent = nullptr);

    // Adds a tab (or answers the existing one of that title); answers its index.
    int addTab(const QString& title);
    // Adds a group to the tab; answers its index in the tab.
    int addGroup(int tab, const QString& title);
    // Adds a button posting the command id to the group; null for an unknown tab or group.
    QToolButton* addButton(int tab, int group, quint16 commandId, const QString& text);
    // Adds a control without a command (a flyout anchor, a menu button) that
    // carries the object name; clicking it emits controlTriggered(name).
    QToolButton* addControl(int tab, int group, const QString& objectName, const QString& text);
    void clear();

    int tabCount() const;
    QString tabTitle(int tab) const;
    QStringList groupTitles(int tab) const;
    // The button of the command id, null when there is none.
    QToolButton* button(quint16 commandId) const;
    QList<quint16> commandIds() const;
    QTabWidget* tabs() const { return m_tabs; }
    // Shows the ribbon flat, as a toolbar view.
    void setToolbarView(bool on);
    // The cloud account's button at the right of the tabs, with its text;
    // a click emits tavirelClicked with its rectangle in ribbon coordinates.
    void setTavirelButton(bool visible, const QString& text);
    QToolButton* tavirelButton() const { return m_tavirel; }
    bool isToolbarView() const { return m_toolbarView; }

signals:
    void commandTriggered(quint16 commandId);
    void controlTriggered(const QString& objectName);
    void tavirelClicked(const QRect& rectangle);

private:
    QTabWidget* m_tabs;
    QToolButton* m_tavirel = nullptr;
    bool m_toolbarView = false;
};

class kxToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit kxToolBar(const QString& title, QWidget* parent = nullptr);

    // Adds an action posting the command id.
    QAction* addCommand(quint16 commandId, const QString& text);
    // The action of the command id, null when there is none.
    QAction* getAction(quint16 commandId) const;
    // Removes the actions and deletes them.
    void removeActionsAndDelete();
    // Shows or hides the actions of the id; 0x40000000 means all of them.
    void setActionVisible(quint32 commandId, bool visible);

signals:
    void commandTriggered(quint16 commandId);
};

// A menu entry with a command id. Triggering it emits commandTriggered(id,
// byShortcut); byShortcut tells a press of its shortcut from a click, since
// the window lets shortcuts through its accelerator gate first.
class kxCommandAction : public QAction
{
    Q_OBJECT
public:
    kxCommandAction(quint16 commandId, const QString& text, QObject* parent);
    quint16 commandId() const { return m_commandId; }
    // Disabled, the tooltip telling why; an empty reason enables it again
    // with its plain tooltip.
    void setUnavailable(const QString& reason);

signals:
    void commandTriggered(quint16 commandId, bool byShortcut);

protected:
    bool event(QEvent* event) override;

private:
    quint16 m_commandId;
    bool m_byShortcut = false;
};
