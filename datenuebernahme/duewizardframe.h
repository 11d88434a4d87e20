#pragma once
// DueWizardFrame: what the frames of the full and the partial takeover
// wizard share: the frame's set-up and the pieces of the generated topic
// pages (a paragraph per group, a toggle or text per topic, a layout row).
#include "duwizzardtopics.h"

#include <platform/gui/overlaywizard.h>
#include <platform/services/guards.h>

#include <memory>

class DueWizardRecord;
class QVBoxLayout;

class DueWizardFrame : public kltOverlayWizzardDialog
{
    Q_OBJECT
public:
    DueWizardFrame(QWidget* parent, const QString& title);

    // The header of a page: its caption as a heading.
    static QString pageHeader(const QString& caption);
    // Whether the topic texts may show the sums ("$GETSUMTEXT" known).
    static bool withSums();
    // The paragraph of a group of topics, as page XML.
    static QString paragraphXml(const QString& para, const QString& group);
    // A topic's text: icon, title (literal, escaped) and, with sums, its sum.
    static QString topicText(const DUWizzardTopic& topic, bool withSum);
    // A topic's toggle, as page XML.
    static QString toggleXml(const QString& varName, int ctrlId, bool enabled, const QString& text);
    // A static text, as page XML.
    static QString staticTextXml(const QString& varName, int ctrlId, const QString& text);
    // The layout row of one control.
    static QString layoutRow(const QString& varName);
    // Puts the built controls and layout rows into the page XML at its
    // markers DYNAMISCHECONTROLS and DYNAMISCHESLAYOUT.
    static void fillTopicXml(QString& xml, const QString& controls, const QString& layout);

protected:
    // The frame's common set-up: no return from the last page, cancel there,
    // at least 600 pixels high unless the screen is smaller.
    void setUpFrame();
};

// What a takeover wizard's start does around the wizard, for as long as it
// runs: the main window's caption set, the parent darkened, no wait cursor,
// the open windows closed.
class DueWizardStart
{
public:
    explicit DueWizardStart(QWidget* parent);

private:
    static int setCaption();
    int m_caption = setCaption(); // first, before the parent darkens
    KltServices::DarkenWidgetRAII m_darken;
    KltServices::NoWaitCursor m_noWait;
};

// The page of topics both wizards build: shown without flicker while its
// many toggles are laid out, the first toggle that can be used in focus.
class DueTopicPage : public kltOverlayWizzardPage
{
    Q_OBJECT
public:
    DueTopicPage(kltOverlayWizzardDialog* wizard, const zResId& resId);
    void doBeforeShow() override;
    void doAfterShow() override;

protected:
    // Reads the built page XML under the page's caption; the count line stays on one line.
    bool readTopicXml(const QString& xml);

private:
    std::unique_ptr<KltServices::ScopedUpdateBlocker> m_blocker;
};

// The first page both wizards start with: a box of choices under the page's
// header, the record told of every edit first, the source file's information
// behind the link "dateiinfo".
class DueFirstPage : public kltOverlayWizzardPage
{
    Q_OBJECT
public slots:
    void slot_doLink(const QString& link) override;

protected:
    // readableOnly: the information shows only for a file read as a case.
    DueFirstPage(kltOverlayWizzardDialog* wizard, const zResId& resId, bool readableOnly);
    // Reads the page XML under its header and adds the box of choices (the
    // object name) to the page; answers whether the XML was read.
    bool readWithChoices(const QString& boxName, QWidget*& box, QVBoxLayout*& column);
    void postEditGui(const QString& varName) override;
    // What the page follows of an edit, after the record and before the frame.
    virtual void followEdit(const QString& varName) = 0;

private:
    DueWizardRecord* m_record;
    bool m_readableOnly;
};
