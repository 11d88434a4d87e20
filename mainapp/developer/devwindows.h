#pragma once
// The developer windows: the command window runs a command id on the main
// window and lists what it ran with the answer; the spy window shows the
// widget that has the focus (class, object name, dialog path, record path).
// Whether each is open is kept in the program ini ("DevCmdWin" /
// "DevSpyWin", key "visible"), so the next start opens it again.
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class kxDevCmdWindow : public QDialog
{
    Q_OBJECT
public:
    explicit kxDevCmdWindow(QWidget* mainWindow);
    // Runs the command id (decimal, or hex with 0x) on the main window; the
    // answer, -1 for a text that is no id.
    int run(const QString& text);
    QPlainTextEdit* log() const { return m_log; }

private:
    QPointer<QWidget> m_main;
    QLineEdit* m_id;
    QPlainTextEdit* m_log;
};

class kxDevSpyWindow : public QDialog
{
    Q_OBJECT
public:
    explicit kxDevSpyWindow(QWidget* parent);
    // Shows what the widget is.
    void inspect(QWidget* widget);
    QString text() const;

private:
    QLabel* m_text;
};

namespace DevWindows {
// The group of the ini that keeps a window's state.
QString cmdGroup();
QString spyGroup();
bool wasVisible(const QString& group);
void setVisible(const QString& group, bool visible);
} // namespace DevWindows
