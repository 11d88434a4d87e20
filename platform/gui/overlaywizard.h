#pragma once
// Overlay wizards: a frame (kltOverlayWizzardDialog) laid over the main
// window, pages (kltOverlayWizzardPage, dialog-XML pages) and one record for
// all pages, created by class name. showWizzard runs modally through the
// interaction seam, so a test script can work it.
//
// Hooks: initDialog once before the first page shows; per showing of a page
// tryToReadXml (first showing), initBeforeShow, doBeforeShow, doAfterShow;
// postEditGui after an edit; eingabeOk on forward and finish (false stays).
#include <platform/gui/zwindialog.h>

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QDialog;
class QLabel;
class QPushButton;
class QStackedWidget;
class kltOverlayWizzardPage;
class kltOverlayWizzardDialog;

class kxOverlayDialog : public QWidget
{
    Q_OBJECT
public:
    kxOverlayDialog(QWidget* parent, const QString& title, Qt::WindowFlags flags = {});
};

class kltOverlayWizzardBase : public kxOverlayDialog
{
    Q_OBJECT
public:
    using kxOverlayDialog::kxOverlayDialog;
};

// Marks a running wizard on the main widget and on the option object
// "MultiProperty" (section "Private"): property "isWizzardActive" is "true"
// for the guard's lifetime and emptied on every way out. Auto-save leaves the
// case alone while it is set.
class kltWizzardRunGuard
{
public:
    kltWizzardRunGuard();
    ~kltWizzardRunGuard();
    kltWizzardRunGuard(const kltWizzardRunGuard&) = delete;
    kltWizzardRunGuard& operator=(const kltWizzardRunGuard&) = delete;
    // Whether a wizard that uses the guard runs now.
    static bool isActive();
private:
    QList<QPointer<QObject>> m_marked;
};

class kltOverlayWizzardDialog : public kltOverlayWizzardBase
{
    Q_OBJECT
public:
    // Wizard states; set-up wizards end with StateFinished. In StateLastPage
    // the current page is the last one: it shows Finish instead of Forward.
    enum State { StateNormal = 1, StateRunning = 4, StateLastPage = 8, StateFinished = 16, StateCancelled = 32 };
    // Status flags.
    enum Status : quint32 { StatusFinished = 0x200 };

    kltOverlayWizzardDialog(QWidget* parent, const QString& title, Qt::WindowFlags flags = {}, int size = 1,
                            const QString& finishText = QStringLiteral("Fertigstellen"));
    ~kltOverlayWizzardDialog() override;

    // The record of all pages; the dialog owns it.
    void setEditDaten(DatenBase* data);
    DatenBase* GetEditDaten() const { return m_data.get(); }

    void setWizzardTitle(const QString& title);
    QString wizzardTitle() const { return m_title; }
    void showProgress(bool on);
    void appendPage(kltOverlayWizzardPage* page);
    // Takes a page out again and deletes it (later); not the current page.
    void removePage(kltOverlayWizzardPage* page);
    QList<kltOverlayWizzardPage*> pages() const { return m_pages; }
    kltOverlayWizzardPage* currentPage() const;

    // Runs the wizard modally with the state; answers the exec result.
    int showWizzard(int state);

    void noReturnFromLastPage(bool on) { m_noReturnFromLast = on; updateButtons(); }
    void showCancelOnLastPage(bool on) { m_cancelOnLast = on; updateButtons(); }
    void setState(int state) { m_state = state; updateButtons(); }
    int getState() const { return m_state; }
    quint32 getStatus() const { return m_status; }
    bool hasStatus(quint32 flag) const { return (m_status & flag) == flag; }
    // Skips (or shows again) the page with the resource number.
    void overjumpPage(bool skip, int pageNumber);

    // Navigation as the buttons do it; a wizard may take over the back button.
    virtual bool next();
    virtual bool back();
    // Forward from the current page whatever the buttons show: the page's
    // check (which may add pages), then the next page not skipped. False when
    // the page refuses or there is no next page.
    bool goForward();
    // Shows the page (one of the wizard's) as the current page.
    void goToPage(kltOverlayWizzardPage* page);
    // Moves the page to the end of the page order.
    void movePageToEnd(kltOverlayWizzardPage* page);
    bool finish();
    void cancel();

    // A button's key text ("doweiter", "doanmelden", "dofertig", ...) as the
    // German label it shows; any other text as it is.
    static QString buttonLabel(const QString& key);

    QPushButton* nextButton() const { return m_next; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* finishButton() const { return m_finish; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* progressLabel() const { return m_progress; }

protected:
    // Once, before the first page shows.
    virtual void initDialog() {}
    // After the buttons followed the current page and state.
    virtual void buttonsUpdated() {}
    // Shows the buttons again for the current page.
    void refreshButtons() { updateButtons(); }

private:
    int visibleNeighbour(int from, int delta) const;
    void showPage(int index);
    void updateButtons();
    void close(bool finished);

    std::unique_ptr<DatenBase> m_data;
    QList<kltOverlayWizzardPage*> m_pages;
    QList<int> m_skipped;
    int m_current = -1;
    int m_state = StateNormal;
    quint32 m_status = 0;
    bool m_initialised = false;
    bool m_noReturnFromLast = false;
    bool m_cancelOnLast = true;
    QString m_title;
    QLabel* m_titleLabel;
    QLabel* m_progress;
    QStackedWidget* m_stack;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_finish;
    QPushButton* m_cancel;
    QPointer<QDialog> m_host;
};

class kltOverlayWizzardPage : public zWinDialog
{
    Q_OBJECT
public:
    kltOverlayWizzardPage(kltOverlayWizzardDialog* wizard, const zResId& resId, int size = 0);

    kltOverlayWizzardDialog* wizzard() const { return m_wizard; }
    bool isXmlRead() const { return m_xmlRead; }

    // The page's XML: by default its resource of type "XMLRES" read.
    virtual bool tryToReadXml();
    virtual void initBeforeShow() {}
    virtual void doBeforeShow() {}
    virtual void doAfterShow();
    // The state the page allows in the wizard's state (the base: that state).
    virtual int progressAllowed(int state) { return state; }
    // Forward or finish; the base refuses while the plausibility check
    // fails and tells the user its first headline.
    virtual bool eingabeOk();

private:
    friend class kltOverlayWizzardDialog;
    kltOverlayWizzardDialog* m_wizard;
    bool m_xmlRead = false;
};
