#pragma once
// The takeover topics of a case: one per navigation dialog that holds data,
// grouped under the navigation's top-level headings. A topic's toggle is
// the due_Navibutton entry of the number in its own name
// ("due_Navibutton[n]"), which every loop uses, whatever the groups' order.
#include <platform/core/identifikator.h>

#include <QHash>
#include <QString>
#include <QStringList>

class DatenBase;
class kxNaviTree_;

struct DUWizzardTopic {
    QString name;      // "due_Navibutton[n]"
    QString icon;
    QString title;
    QString sumText;
    int owner = 0;     // BesitzerType: 1 taxpayer, 2 spouse, 3 both
    bool personal = false;
    QString path;      // the dialog's data path
    bool selected = false;

    bool isEmpty() const { return name.isEmpty(); }
    // n of "due_Navibutton[n]"; -1 for a default topic.
    int number() const;
};

class DUWizzardTopicTable
{
public:
    // Adds the topics of the tree's node (index; -1 the root) and its visible
    // descendants down to level 1, reading the records from the case.
    void addNaviNode(const kxNaviTree_* tree, int index, DatenBase* steuer, const QString& group, bool personal);

    QStringList groups() const { return m_groups; }
    QStringList children(const QString& group) const { return m_children.value(group); }
    DUWizzardTopic topic(const QString& name) const { return m_topics.value(name); }
    DUWizzardTopic topicByPath(const QString& path) const;
    bool isSelected(const QString& name) const { return m_topics.value(name).selected; }
    void setSelected(const QString& name, bool on);
    int count() const { return m_topics.size(); }
    // The topics in display order (groups in order, each group's names in order).
    QList<DUWizzardTopic> inDisplayOrder() const;

private:
    void addTopic(const DUWizzardTopic& t, const QString& group);
    QStringList m_groups;
    QHash<QString, QStringList> m_children;
    QHash<QString, DUWizzardTopic> m_topics;
};
