#include "duwizzardtopics.h"

#include <platform/core/datapath.h>
#include <platform/core/datenbase.h>
#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxnaviview.h>

#include <QRegularExpression>

namespace {

const QString SumTemplate = QStringLiteral(
    "<div style = \"padding-left: 15px; color:$COLOR(COLOR_TEXT); line-height:115%; font-size:11px;\">"
    "$GETSUMTEXT(%1,$IF(getStpflVerheiratet();$IF(get(due_UebernehmeFrau)==0;Mann;"
    "$IF(get(due_UebernehmeStpfl)==0;Frau;Beide));Beide))");

QString canonical(const QString& path)
{
    QVector<DataPathSegment> segs;
    if (!DataPath::parse(path, &segs))
        return path;
    QStringList parts;
    for (const DataPathSegment& s : segs)
        parts << s.toString();
    return parts.join(QLatin1Char('\\'));
}

} // namespace

int DUWizzardTopic::number() const
{
    static const QRegularExpression re(QStringLiteral("^due_Navibutton\\[(\\d+)\\]$"));
    const QRegularExpressionMatch m = re.match(name);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

void DUWizzardTopicTable::addNaviNode(const kxNaviTree_* tree, int index, DatenBase* steuer, const QString& group,
                                      bool personal)
{
    if (!tree)
        return;
    if (index < 0) {
        for (int child : tree->childrenOf(-1))
            addNaviNode(tree, child, steuer, QString(), false);
        return;
    }
    if (index >= tree->nodes().size())
        return;
    const int level = tree->level(index);
    if (level > 1)
        return;
    const kxNaviNode& node = tree->nodes().at(index);
    const PersonenList* persons = PN(ProjektIndex::activeIndex());
    const bool married = persons && persons->getStpflVerheiratet();
    QString childGroup;
    bool childPersonal = false;
    if (node.kind != 9) {
        if (level == 0) {
            childGroup = node.title;
            childPersonal = node.path.startsWith(QLatin1String("AA["), Qt::CaseInsensitive)
                            || node.path.compare(QLatin1String("AA"), Qt::CaseInsensitive) == 0;
        } else if (level == 1 && !node.dataPath.isEmpty() && steuer) {
            DatenBase* record = steuer->GetDB(node.dataPath, false, true, false, false);
            if (record && !record->isAllEmpty() && !node.dataPath.endsWith(QLatin1String("Ab0140_"))) {
                DUWizzardTopic t;
                t.name = QStringLiteral("due_Navibutton[%1]").arg(m_topics.size());
                t.title = node.title;
                t.owner = node.getShowOwner();
                t.icon = married ? (t.owner == 2 ? QStringLiteral("ICON_FRAU")
                                                 : t.owner == 3 ? QStringLiteral("ICON_MANNFRAU") : QStringLiteral("ICON_MANN"))
                                 : QString();
                t.sumText = SumTemplate.arg(node.dataPath);
                t.personal = personal;
                t.path = node.dataPath;
                addTopic(t, group);
            }
        }
    }
    if (!node.visible)
        return;
    for (int child : tree->childrenOf(index))
        if (tree->nodes().at(child).visible)
            addNaviNode(tree, child, steuer, level == 0 ? childGroup : QString(), level == 0 && childPersonal);
}

void DUWizzardTopicTable::addTopic(const DUWizzardTopic& t, const QString& group)
{
    m_topics.insert(t.name, t);
    m_children[group].append(t.name);
    if (!m_groups.contains(group))
        m_groups.append(group);
}

DUWizzardTopic DUWizzardTopicTable::topicByPath(const QString& path) const
{
    const QString wanted = canonical(path);
    for (const DUWizzardTopic& t : m_topics)
        if (canonical(t.path).compare(wanted, Qt::CaseInsensitive) == 0)
            return t;
    return DUWizzardTopic();
}

void DUWizzardTopicTable::setSelected(const QString& name, bool on)
{
    auto it = m_topics.find(name);
    if (it != m_topics.end())
        it->selected = on;
}

QList<DUWizzardTopic> DUWizzardTopicTable::inDisplayOrder() const
{
    QList<DUWizzardTopic> out;
    for (const QString& g : m_groups)
        for (const QString& n : m_children.value(g))
            out << m_topics.value(n);
    return out;
}
