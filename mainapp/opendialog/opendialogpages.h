#pragma once
// The pages of the open dialog: recent files, folders ("Computer"), sample
// cases and the takeover sources. Choices reach the main window through its
// slots by name and the options and properties it reads.
#include <platform/casefile/kltdateixml.h>
#include <platform/core/project.h>

#include <QDir>
#include <QList>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;
class kxCloudFileGridWidget;
class kxCloudLoginWidget;

// The entry lists of the dialog's file pages.
namespace OpenDialogLists {
constexpr int MaxEntries = 20;
// Types 0 and 1; type 1 keeps local files only.
QList<kltDateiXmlEntry> recentList(int type, quint32 mode);
// Types 2 and 3 with the entries of related modes; type 3 keeps local files only.
QList<kltDateiXmlEntry> previousYearList(int type, quint32 mode);
// The remembered takeover folders of a mode that exist, in array order.
QList<QDir> lastDueFolders(quint32 mode);
} // namespace OpenDialogLists

class LastFilePage : public QWidget
{
    Q_OBJECT
public:
    LastFilePage(bool handBack, bool takeover, PROGRAM_MODE mode, const QList<kltDateiXmlEntry>& entries,
                 QWidget* parent);
    kxCloudFileGridWidget* grid() const { return m_grid; }

signals:
    void canClose();
    void canClose(QString filename);

public slots:
    void openFile(QString file);
    void buttonClickedFromXMLFiles(QAbstractButton* button);

private:
    kxCloudFileGridWidget* m_grid = nullptr;
    bool m_handBack;
    bool m_takeover;
    PROGRAM_MODE m_mode;
};

class OrdnerPage : public QWidget
{
    Q_OBJECT
public:
    OrdnerPage(const QList<kltDateiXmlEntry>& entries, const QList<QDir>& lastFolders, bool handBack, bool takeover,
               QWidget* parent);
    QList<QDir> folders() const { return m_folders; }
    QString currentFolder() const { return m_current; }
    // The texts of a folder button: its title and bottom text.
    static QPair<QString, QString> folderTexts(const QDir& folder);

signals:
    void canClose();
    void sendOrdner(QString folder);

public slots:
    void buttonClicked();

private:
    void addFolder(const QDir& dir);
    void buildPage();
    QWidget* createOrdnerButton(const QDir& dir);

    bool m_handBack;
    QList<QDir> m_folders;
    QString m_current;
};

class MusterFallPage : public QWidget
{
    Q_OBJECT
public:
    MusterFallPage(PROGRAM_MODE mode, QWidget* parent);
    kxCloudFileGridWidget* grid() const { return m_grid; }
    // "konfigurator_verheiratet.conf2018" for 2; empty outside 1 to 5.
    static QString configFileName(int number);

signals:
    void canClose();

public slots:
    void buttonClicked(QAbstractButton* button);

private:
    kxCloudFileGridWidget* m_grid;
    PROGRAM_MODE m_mode;
};

// The page of one takeover source: title, explanation and the start button,
// which switches the main window to the source's takeover (the main window's
// property set, then the command) and closes the dialog.
class TakeoverSourcePage : public QWidget
{
    Q_OBJECT
signals:
    void canClose();
public slots:
    void startTakeover();

protected:
    TakeoverSourcePage(PROGRAM_MODE mode, QWidget* parent, const char* property, unsigned long command);
    // Lays out the page; answers the layout for what the source adds.
    QVBoxLayout* buildPage(const QString& title, const QString& explanation, const QString& startTitle,
                           const QString& startIcon);

private:
    PROGRAM_MODE m_mode;
    const char* m_property;
    unsigned long m_command;
};

class VelmoPage : public TakeoverSourcePage
{
    Q_OBJECT
public:
    VelmoPage(PROGRAM_MODE mode, QWidget* parent);
public slots:
    void dueVelmoStart() { startTakeover(); }
    void showWorkshopVelmo();
};

class LiraboPage : public TakeoverSourcePage
{
    Q_OBJECT
public:
    LiraboPage(PROGRAM_MODE mode, QWidget* parent);
public slots:
    void dueLiraboStart() { startTakeover(); }
};

class StapelPage : public QWidget
{
    Q_OBJECT
public:
    explicit StapelPage(QWidget* parent);
signals:
    void canClose();
};

// The cloud login while the user is not logged in; Enter and Return log in.
class CloudLoginPage : public QWidget
{
    Q_OBJECT
public:
    explicit CloudLoginPage(QWidget* parent);
    kxCloudLoginWidget* loginWidget() const { return m_login; }

signals:
    void loggedIn();

private:
    kxCloudLoginWidget* m_login;
};

// The user's cloud files that fit the dialog's mode and purpose.
class CloudFilePage : public QWidget
{
    Q_OBJECT
public:
    CloudFilePage(PROGRAM_MODE mode, QWidget* parent);
    // Loads and shows the list, once per page.
    void loadFiles(bool takeover);
    bool isLoaded() const { return m_loaded; }
    kxCloudFileGridWidget* grid() const { return m_grid; }
    QString emptyText() const { return m_emptyText; }
    // The list's filter (0 all, 1 locked by this installation, 2 with
    // content) and filter type (tax kind: 0 income tax, 1 VAT, 2 trade tax,
    // 3 all) for a mode and purpose.
    static int filterTypeFor(quint32 mode);
    static int filterFor(quint32 mode, bool takeover);

signals:
    void canClose();

public slots:
    void buttonClicked(QAbstractButton* button);

private:
    PROGRAM_MODE m_mode;
    bool m_loaded = false;
    bool m_takeover = false;
    QVBoxLayout* m_layout;
    kxCloudFileGridWidget* m_grid = nullptr;
    QString m_emptyText;
};
