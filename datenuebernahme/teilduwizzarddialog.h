#pragma once
// The partial takeover: chosen topics of another case file join the open
// case. Page 1 (31266) chooses the file, checks its password and loads it
// into the default slot; page 3 (31268) offers its topics; page 2 (31267)
// is a placeholder that is never shown. When the wizard completes, the
// chosen file is pruned (copyChosenParts) and the platform joins the rest
// into the open case, which waits in a backup slot meanwhile. In marriage
// mode the file is the new spouse's and all of it may join.
#include "duewizardframe.h"

#include <platform/core/projektindex.h>
#include <platform/gui/overlaywizard.h>
#include <platform/services/guards.h>

#include <functional>
#include <memory>

class TeilDUWizzardData;
class QLabel;
class QLineEdit;
class QRadioButton;

class TeilDUWizzardDialog : public DueWizardFrame
{
    Q_OBJECT
public:
    static constexpr int PageDatei = 31266;
    static constexpr int PagePlatzhalter = 31267;
    static constexpr int PageThemen = 31268;

    // How a source topic is offered (the same rules build the page and serve
    // "allesuebernehmen").
    enum class TopicClass { Personal, Existing, Spouse, Free };

    TeilDUWizzardDialog(QWidget* parent, const QString& title);
    ~TeilDUWizzardDialog() override;

    // 0 another wizard is active; 1 the takeover ran; 2 cancelled, or the
    // takeover failed and the open case is as before; 3 refused because the
    // taxpayer's personal data are missing.
    static int start(QWidget* parent, bool heirat);
    // Asks for the chosen file's own password (true: accepted, its key then
    // opens that file); the program sets its password dialog at start-up.
    // Without it the platform's case-password question is used.
    using PasswordCheck = std::function<bool(QWidget*, const QString& path, const QString& verifier, const QString& hint)>;
    static void setPasswordCheck(PasswordCheck check);
    static bool checkPassword(QWidget* parent, const QString& path, const QString& verifier, const QString& hint);

    TeilDUWizzardData* data() const;
    DUWizzardTopicTable sourceTopics() const { return m_source; }
    DUWizzardTopicTable targetTopics() const { return m_target; }
    void setSourceTopics(const DUWizzardTopicTable& t) { m_source = t; }
    void setTargetTopics(const DUWizzardTopicTable& t) { m_target = t; }
    bool isStpflVerheiratet() const { return m_married; }
    void setStpflVerheiratet(bool on) { m_married = on; }

    TopicClass classify(const DUWizzardTopic& t) const;
    // Removes from the chosen file in the default slot what must not join
    // the open case kept in `target`.
    void copyChosenParts(ProjektIndex target);

    // The one topic page (a second pass through page 1 replaces it).
    kltOverlayWizzardPage* topicPage() const { return m_topicPage; }
    void setTopicPage(kltOverlayWizzardPage* page) { m_topicPage = page; }

protected:
    void initDialog() override;

private:
    // After a completed wizard: prune, merge, tidy. False when a step
    // failed (the open case is then put back from the backup).
    bool runTakeover(ProjektIndex backup);

    TeilDUWizzardData* m_data = nullptr;
    DUWizzardTopicTable m_source;
    DUWizzardTopicTable m_target;
    bool m_married = false;
    kltOverlayWizzardPage* m_topicPage = nullptr;
};

class TeilDUWizzardPage01 : public DueFirstPage
{
    Q_OBJECT
public:
    TeilDUWizzardPage01(kltOverlayWizzardDialog* wizard, const zResId& resId);
    bool tryToReadXml() override;
    void initBeforeShow() override;
    int progressAllowed(int state) override;
    bool eingabeOk() override;
    // The file selector's kind: 4 previous-year files, 3 current-year ones.
    void updateDateiauswahl();
    QLineEdit* pathEdit() const { return m_path; }
    QLabel* infoLabel() const { return m_info; }

protected:
    void followEdit(const QString& varName) override;

private:
    void showInfo();
    TeilDUWizzardData* m_data;
    QRadioButton* m_previous = nullptr;
    QRadioButton* m_current = nullptr;
    QLineEdit* m_path = nullptr;
    QLabel* m_info = nullptr;
};

class TeilDUWizzardPage02 : public kltOverlayWizzardPage
{
    Q_OBJECT
public:
    TeilDUWizzardPage02(kltOverlayWizzardDialog* wizard, const zResId& resId);
};

class TeilDUWizzardPage03 : public DueTopicPage
{
    Q_OBJECT
public:
    TeilDUWizzardPage03(kltOverlayWizzardDialog* wizard, const zResId& resId);
    bool tryToReadXml() override;
    // The page XML with a row per source topic.
    QString buildPageXml(const QString& resourceXml);
    void recount();

public slots:
    void slot_doLink(const QString& link) override;

protected:
    void postEditGui(const QString& varName) override;

private:
    TeilDUWizzardDialog* frame() const;
    TeilDUWizzardData* m_data;
};
