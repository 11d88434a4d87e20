#pragma once
// The start center: the window shown while no case is open. It offers one
// button per available program mode, the actions of the chosen mode, the
// recently used files and a way back to the input. It does no file work:
// every action goes to the main window as a command string for its slot
// "backstageAction" or as a call by name.
#include <platform/casefile/kltdateixml.h>
#include <platform/core/project.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QVector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class kxFileButton;

// Mode table and sizes of the start center, as plain functions.
namespace StartCenterRules {
// "101~Einkommensteuererklärung": pairs of video id and title.
QString modeText(quint32 mode);
// Title of the mode's first pair; empty for a mode without a row.
QString modeTitle(quint32 mode);
// Id of the mode's introductory video; -1 when it has none.
int videoId(quint32 mode);
QString videoPictureKey(quint32 mode);
// The mode buttons in their order for the running edition; mode 1 stands
// for 1 and 4.
QVector<quint32> buttonModes();
// Window height for the available geometry of the primary screen (a null
// rect: no screen).
int windowHeight(const QRect& available);
// The window's first size: WindowWidth by windowHeight, narrowed to the
// available width of a smaller screen (less the frame).
QSize windowSize(const QRect& available);
// The smallest size the user can make it: what the content needs, within
// the available geometry.
QSize minimumSize(const QRect& available);
// Top-left corner centring the window on the available geometry; a window
// wider or taller than the screen starts at its top-left corner.
QPoint windowPosition(const QRect& available, int width, int height);
// Whether "Zurück zur Eingabe" is offered: only while a case is open (the
// main window holds a case file, or Private/KeinFallAngelegt is present and 0).
bool backButtonVisible();
// Width of the left column for the pixel size of the normal font.
int leftWidth(int fontPixelSize);
constexpr int WindowWidth = 1110;
constexpr int DefaultLeftWidth = 455;
constexpr int MinimumWidth = 920;
constexpr int MinimumHeight = 560;
// Room left beside the window for the window manager's frame.
constexpr int FrameAllowance = 20;
} // namespace StartCenterRules

class KLT_ModiButton : public QAbstractButton
{
    Q_OBJECT
public:
    KLT_ModiButton(PROGRAM_MODE mode, QWidget* parent);
    KLT_ModiButton(const QString& text, QWidget* parent);
    ~KLT_ModiButton() override;
    QString yearText() const { return m_yearText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setUp();
    QString m_yearText;
};

class KLT_StartCenterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KLT_StartCenterWidget(QWidget* parent);
    ~KLT_StartCenterWidget() override;

    int checkedMode() const { return m_modeGroup.checkedId(); }
    QList<KLT_ModiButton*> modeButtons() const;
    QWidget* recentRow() const;
    QList<kxFileButton*> recentButtons() const;
    bool hasPinSeparator() const { return m_pinSeparator != nullptr; }
    QWidget* backButton() const;
    int leftWidth() const { return m_leftWidth; }

    // The context menu of a recent-file button; each action carries its
    // choice in data(): 1 pin, 2 remove, 3 properties. Null for an invalid
    // entry.
    QMenu* buildRecentFileMenu(kxFileButton* button);
    void runRecentFileMenuChoice(kxFileButton* button, int choice);

public slots:
    void cloudButtonClicked();
    void rebuildFileButtonWidget();
    // The news button follows the feed and its read marks.
    void reloadNews();

private slots:
    void showRecentFileContextMenu(const QPoint& pos);
    void changeModi(PROGRAM_MODE mode);
    void changeModi(int mode);
    void showVideo();
    void showWorkshop();
    void newFile();
    void openFile();
    void startDatenuebernahme();
    void goBack();
    void openRecentFile();
    void showCloudMenue();
    void importKasse();
    void optionsChanged();
    bool isVideoPreviewButtonBigPossible();
    void showKavello();
    void onTogglePinRequest(kxFileButton* button);
    void onEntryChanged(const kltDateiXmlEntry& entry);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildModeButtons();
    void buildActionPage();
    QWidget* buildRecentRow();
    void sendAction(const QString& action);

    int m_leftWidth = StartCenterRules::DefaultLeftWidth;
    QWidget* m_cloudBar = nullptr;
    QButtonGroup m_modeGroup;
    QWidget* m_rightWidget = nullptr;
    QWidget* m_leftWidget = nullptr;
    QLabel* m_headerLabel = nullptr;
    QScrollArea* m_leftScrollArea = nullptr;
    QPushButton* m_videoButton = nullptr;
    QWidget* m_modeContainer = nullptr;
    QPushButton* m_backButton = nullptr;
    QLabel* m_recentLabel = nullptr;
    QScrollArea* m_recentScrollArea = nullptr;
    QFrame* m_pinSeparator = nullptr;
    QHBoxLayout* m_pinLayout = nullptr;
    QHBoxLayout* m_recentLayout = nullptr;
    QWidget* m_bottomBar = nullptr;
    QPushButton* m_newsButton = nullptr;
};

class KLT_StartCenter : public QMainWindow
{
    Q_OBJECT
public:
    KLT_StartCenter(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLT_StartCenter() override;

    KLT_StartCenterWidget* startCenterWidget() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setVisible(bool visible) override;

signals:
    void minimized();

public slots:
    void activated() {}
    // After the news were fetched.
    void reloadRightPage();

protected:
    void closeEvent(QCloseEvent* event) override;
};
