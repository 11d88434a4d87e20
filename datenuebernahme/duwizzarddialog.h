#pragma once
// The data takeover wizard: after a case of an earlier year was loaded as
// takeover source into the default slot, the user chooses how much goes
// into the new case (scope page 31261: all, chosen topics or nothing, and
// the persons) and, for a partial takeover, which topics (topic page 31262).
// The run (runTakeover) then builds the new case in the default slot.
#include "duewizardframe.h"

#include <platform/core/projektindex.h>
#include <platform/gui/overlaywizard.h>
#include <platform/services/guards.h>

#include <memory>

class DUWizzardData;
class QButtonGroup;

class DUWizzardDialog : public DueWizardFrame
{
    Q_OBJECT
public:
    static constexpr int PageUmfang = 31261;
    static constexpr int PageThemen = 31262;

    DUWizzardDialog(QWidget* parent, const QString& title);
    ~DUWizzardDialog() override;

    // 0 refused (another wizard runs), 1 finished, 2 cancelled (or the run
    // failed: the source is as it was), 4 finished with scope 2 while the
    // association connector is connected.
    static int start(QWidget* parent, const QString& file);
    // Registers the page resources; once, at start-up.
    static void registerAtStartup();

    // The run on the source in the default slot; false when a step failed
    // (the source is then put back and the user told so).
    bool runTakeover();
    // The source copied into a free slot with only the chosen persons and
    // topics; invalid when a step failed (nothing is left behind then).
    ProjektIndex copyCase(bool ownProgress);

    void setTopics(const DUWizzardTopicTable& topics) { m_topics = topics; }
    DUWizzardTopicTable getTopics() const { return m_topics; }
    DUWizzardData* data() const { return m_data; }
    bool runFailed() const { return m_failed; }

protected:
    void initDialog() override;

private:
    DUWizzardTopicTable m_topics;
    DUWizzardData* m_data = nullptr;
    bool m_failed = false;
    bool m_ownProgress = false;
};

class DUWizzardPage01 : public DueFirstPage
{
    Q_OBJECT
public:
    DUWizzardPage01(kltOverlayWizzardDialog* wizard, const zResId& resId);
    bool tryToReadXml() override;
    void initBeforeShow() override;
    bool eingabeOk() override;
    QButtonGroup* scopeButtons() const { return m_scope; }

protected:
    void followEdit(const QString& varName) override;

private:
    void applyScope();
    DUWizzardData* m_data;
    QButtonGroup* m_scope = nullptr;
};

class DUWizzardPage02 : public DueTopicPage
{
    Q_OBJECT
public:
    DUWizzardPage02(kltOverlayWizzardDialog* wizard, const zResId& resId);
    bool tryToReadXml() override;
    bool eingabeOk() override;
    // The page XML with the topics' toggles, for the table of the wizard.
    QString buildPageXml(const QString& resourceXml);

public slots:
    void slot_doLink(const QString& link) override;

protected:
    void postEditGui(const QString& varName) override;

private:
    void count();
    DUWizzardData* m_data;
};
