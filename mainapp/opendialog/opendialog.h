#pragma once
// The dialog in which the user picks the case to open, the file to take data
// over from, or a sample case: a page list on the left, the pages on the
// right. Types 0 and 2 hand their choice to the main window, types 1 and 3
// return it as ergebnis(), type 4 shows the sample cases alone.
#include <platform/casefile/kltdateixml.h>
#include <platform/core/project.h>

#include <QAbstractItemDelegate>
#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QWidget;
class CloudFilePage;

class OpenDialogItemDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class OpenDialog : public QDialog
{
    Q_OBJECT
public:
    enum Type { Open = 0, OpenForCaller = 1, Takeover = 2, TakeoverForCaller = 3, Musterfall = 4 };

    OpenDialog(PROGRAM_MODE mode, OpenDialog::Type type, QWidget* parent);
    ~OpenDialog() override;

    QString ergebnis() const { return m_ergebnis; }
    void selectStartPage();

    Type type() const { return m_type; }
    PROGRAM_MODE mode() const { return m_mode; }
    QListWidget* pageList() const { return m_list; }
    QStackedWidget* pageStack() const { return m_stack; }
    QPushButton* helpButton() const { return m_help; }
    int folderRow() const { return m_folderRow; }
    // The stack index of the cloud login page (-1: none); the cloud file page follows it.
    int cloudLoginIndex() const { return m_cloudLoginIndex; }
    CloudFilePage* cloudFilePage() const { return m_cloudFilePage; }
    // The key its geometry is kept under.
    QString geometryKey() const;
    static QString titleFor(PROGRAM_MODE mode, Type type);

signals:
    void startSpotlightSearch();

public slots:
    void changePage(QListWidgetItem* item);
    void closeUndOeffneWeitere();
    void closeUndOeffneAusCloud();
    void closeUndStapel();
    void loginToCloud();
    void openHelp();
    void setErgebnis(QString path);
    void openFileDialog(QString folder);

protected:
    bool event(QEvent* event) override;

private:
    void addPage(const QString& text, const QString& icon, QWidget* page);
    void handBack(const QString& command);
    void updateHelpButton();

    PROGRAM_MODE m_mode;
    int m_cloudLoginIndex = -1;
    int m_folderRow = -1;
    Type m_type;
    QStackedWidget* m_stack = nullptr;
    CloudFilePage* m_cloudFilePage = nullptr;
    QPushButton* m_help = nullptr;
    QListWidget* m_list = nullptr;
    QWidget* m_buttonBar = nullptr;
    QString m_ergebnis;
};
