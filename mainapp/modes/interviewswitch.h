#pragma once
// The switch of the interview assistant ("Lotse"): on or off, and when it is
// switched on, where the interview starts (from the beginning, at the
// remembered position, at the topic of the open entry mask). The decision
// reads the options and the navigation tree; everything it does to the
// window goes through the hooks, which the main window fills.
#include <QString>
#include <QStringList>

#include <functional>

class kxNaviTree_;
struct kxNaviNode;

class InterviewSwitch
{
public:
    struct Hooks {
        std::function<bool()> formApplicationOpen;
        std::function<void()> closeFormApplication;
        std::function<QString()> topDialogPath;   // empty when no form dialog is open
        std::function<QString()> helpPagePath;    // dialog path of the shown help page
        std::function<void(const QString&)> openDialog;
        // Whether the data object at a data path is missing or entirely empty.
        std::function<bool(const QString&)> dataEmpty;
        std::function<void(unsigned id, int param)> postCommand;
        std::function<void()> processEvents;
        std::function<void()> startLotseInterview;
        std::function<void()> updateToolbar;
        std::function<void(bool)> setInterviewActionChecked;  // the action named "interview"
        std::function<void(bool)> setCommandActionChecked;    // the action of command 1412
        std::function<void(bool)> ensureFilter;
        std::function<void(bool wasOn)> historyAfterSwitch;
        std::function<void()> showCloseHint;  // the hint "HintOnInterviewClose", when not turned off
        // The interview's question of a dialog path and the next one after it
        // (skip 1: after the path itself); empty when there is none.
        std::function<QString(const QString&)> currentQuestion;
        std::function<QString(const QString&, int skip)> nextQuestion;
        std::function<int()> currentQueryType;
        std::function<void(int)> commandToTopDialog;
    };

    // The paths the decision knows.
    static const QStringList& startSet();
    static QString firstQuestion() { return QStringLiteral("AA[M]\\AA0001"); }
    static QString pilotPage() { return QStringLiteral("PILOT[M]"); }
    static const QStringList& areasWithoutTopic();
    static QString expensesList(QChar person);

    InterviewSwitch(Hooks hooks, const kxNaviTree_* tree);

    // The switch; see kxQvkMainWindow::switchLotse.
    bool run(bool startDirect, bool fromFile);

    // Climbs from the node while its data object is empty and its level is
    // above 1; the node reached, null for none.
    const kxNaviNode* climb(const kxNaviNode* node) const;
    int level(const kxNaviNode* node) const;
    const kxNaviNode* parentOf(const kxNaviNode* node) const;

private:
    bool complete(bool wasOn, const QString& current, const QString& remembered, bool fromFile, bool adjusted,
                  bool settle);
    bool abandon();
    // Opens the position P (the climb, the list entry); adjusted tells
    // whether the position was moved to an empty branch's top.
    void moveTo(QString position, bool& adjusted, const QString& listCheck = QString());
    bool empty(const kxNaviNode* node) const;
    const kxNaviNode* node(const QString& path) const;
    QString currentPosition() const;

    Hooks m_hooks;
    const kxNaviTree_* m_tree;
};
