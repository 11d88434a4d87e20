/*
 * Turns the navigation tree into a flat list of interview pages and lets the user walk through it
 * in a side view. LotsePlan is a snapshot of the pages with their marks, while the marks and the
 * position themselves are stored in options under "FileProperties". LotseView keeps an index into
 * that snapshot; next, skip and back first align it with the page the user really has open, then
 * open the neighbour through a callback. Marks and position are written only after the callback
 * reports success, and after next or skip the plan is rebuilt, since new entries can change which
 * pages are shown.
 */
#include <mainapp/modes/lotseview.h>

#include <mainapp/modes/interviewswitch.h>
#include <platform/core/datapath.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxnaviview.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString FileProperties = QStringLiteral("FileProperties");
const QString MarksKey = QStringLiteral("FallPilotErledigt");
// InterviewSwitch::run reads the same option as its remembered position, so the key must stay the
// same in both places.
const QString PositionKey = QStringLiteral("FallPilotData");

// Page lookups and stored marks both go through this key, which makes them independent of upper
// and lower case.
QString keyOf(const QString& path)
{
    return kxPath(path).toString().toUpper();
}

// Walks from the node up to its root; a single hidden or irrelevant ancestor hides the page. Nodes
// with id 0 are not tested for relevance, only for visibility.
bool shownByNavigation(const kxNaviTree_* tree, int index)
{
    for (int i = index; i >= 0;) {
        const kxNaviNode& n = tree->nodes().at(i);
        if (!n.visible || (n.id != 0 && !kx_isNaviNodeRelevant(n.filterId())))
            return false;
        i = n.parent;
    }
    return true;
}

bool outsideTopics(const QString& path)
{
    const kxPath p(path);
    for (const QString& area : InterviewSwitch::areasWithoutTopic())
        if (p.startsWith(kxPath(area)))
            return true;
    return false;
}

void caseChanged()
{
    if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
        steuer->SetSichernNoetig();
}

} // namespace

// Keeps the order of the tree, which is the order in which the interview proceeds. Without a tree
// the plan is empty.
LotsePlan LotsePlan::fromTree(const kxNaviTree_* tree)
{
    LotsePlan plan;
    if (!tree)
        return plan;
    const QHash<QString, Mark> marks = readMarks();
    for (int i = 0; i < tree->nodes().size(); ++i) {
        const kxNaviNode& n = tree->nodes().at(i);
        // Only pages with entries: a topic's heading has no form of its own.
        if (n.kind != 0 || n.path.isEmpty() || (n.formNr == 0 && n.dataPath.isEmpty()) || outsideTopics(n.path)
            || !shownByNavigation(tree, i))
            continue;
        // A path that occurs more than once in the tree is listed at its first place only, so
        // indexOf is unambiguous.
        if (plan.indexOf(n.path) >= 0)
            continue;
        Page page;
        page.path = n.path;
        page.title = tree->titlePath(i, QStringLiteral(" > "));
        page.mark = marks.value(keyOf(n.path), Open);
        plan.m_pages << page;
    }
    return plan;
}

int LotsePlan::indexOf(const QString& path) const
{
    if (path.isEmpty())
        return -1;
    const QString key = keyOf(path);
    for (int i = 0; i < m_pages.size(); ++i)
        if (keyOf(m_pages.at(i).path) == key)
            return i;
    return -1;
}

int LotsePlan::doneCount() const
{
    int n = 0;
    for (const Page& p : m_pages)
        n += p.mark == Done ? 1 : 0;
    return n;
}

// Each line holds a letter, a tab and a path: "e" for done, "u" for skipped. In a line that starts
// with "e" and a tab, the tab is at index 1 and the path begins at index 2. Lines without a
// letter, a tab or a path and lines with other letters are ignored.
QHash<QString, LotsePlan::Mark> LotsePlan::readMarks()
{
    QHash<QString, Mark> marks;
    const QString text = kxOptionsGlobal::getOptionData(MarksKey, FileProperties).toQString();
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (tab <= 0 || tab + 1 >= line.size())
            continue;
        const QString kind = line.left(tab);
        if (kind == QLatin1String("e"))
            marks.insert(keyOf(line.mid(tab + 1)), Done);
        else if (kind == QLatin1String("u"))
            marks.insert(keyOf(line.mid(tab + 1)), Skipped);
    }
    return marks;
}

void LotsePlan::writeMarks(const QHash<QString, Mark>& marks)
{
    QStringList keys = marks.keys();
    // A QHash has no fixed order; sorting gives the same text for the same marks. Open pages are
    // not written, since a missing key is read as Open.
    keys.sort();
    QStringList lines;
    for (const QString& k : keys) {
        const Mark m = marks.value(k);
        if (m != Open)
            lines << (m == Done ? QStringLiteral("e\t") : QStringLiteral("u\t")) + k;
    }
    kxOptionsGlobal::updateOptionData(DatenTyp(lines.join(QLatin1Char('\n'))), MarksKey, FileProperties);
}

// Works on the stored marks rather than on the plan, so marks of pages the navigation currently
// hides are preserved. A mark that is already set returns early and does not flag the case for
// saving. An existing plan does not see the change until it is rebuilt.
void LotsePlan::setMark(const QString& path, Mark mark)
{
    QHash<QString, Mark> marks = readMarks();
    if (marks.value(keyOf(path), Open) == mark)
        return;
    if (mark == Open)
        marks.remove(keyOf(path));
    else
        marks.insert(keyOf(path), mark);
    writeMarks(marks);
    caseChanged();
}

QString LotsePlan::position()
{
    return kxOptionsGlobal::getOptionData(PositionKey, FileProperties).toQString();
}

void LotsePlan::setPosition(const QString& path)
{
    if (kxPath(position()) == kxPath(path))
        return;
    kxOptionsGlobal::updateOptionData(DatenTyp(path), PositionKey, FileProperties);
}

// Both callbacks must be usable at construction, because refresh() at the end already asks for the
// current page. It has to come last as it fills the widgets created before.
LotseView::LotseView(QWidget* parent, std::function<bool(const QString&)> openPage,
                     std::function<QString()> currentPage)
    : QWidget(parent), m_openPage(std::move(openPage)), m_currentPage(std::move(currentPage))
{
    setObjectName(QStringLiteral("lotseView"));
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(QStringLiteral("<b>Lotse</b> – Schritt für Schritt durch Ihre Themen"), this);
    m_title->setWordWrap(true);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lotseStatus"));
    m_status->setWordWrap(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lotsePages"));
    m_list->setWordWrap(true);
    m_back = new QPushButton(QStringLiteral("Zurück"), this);
    m_back->setObjectName(QStringLiteral("lotseZurueck"));
    m_skip = new QPushButton(QStringLiteral("Überspringen"), this);
    m_skip->setObjectName(QStringLiteral("lotseUeberspringen"));
    m_next = new QPushButton(QStringLiteral("Weiter"), this);
    m_next->setObjectName(QStringLiteral("lotseWeiter"));
    m_next->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    buttons->addWidget(m_skip);
    buttons->addWidget(m_next);
    layout->addWidget(m_title);
    layout->addWidget(m_status);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    connect(m_back, &QPushButton::clicked, this, [this] { zurueck(); });
    connect(m_skip, &QPushButton::clicked, this, [this] { ueberspringen(); });
    connect(m_next, &QPushButton::clicked, this, [this] { weiter(); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { gehe(m_list->row(item)); });
    setMinimumWidth(260);
    refresh();
}

// Rebuilds the plan, then looks for the page to stand on: the open one first, then the index held
// so far, then the stored position. If the stored position is not in the plan, the first page is
// taken; an empty plan leaves the index at -1.
void LotseView::refresh()
{
    m_plan = LotsePlan::fromTree(kxNaviTree_::getTree());
    follow();
    if (m_current < 0 && !m_plan.pages().isEmpty())
        m_current = qMax(0, m_plan.indexOf(LotsePlan::position()));
    display(m_current);
}

// The interview stands on the page the user has open, where the plan has it.
void LotseView::follow()
{
    const int open = m_plan.indexOf(m_currentPage ? m_currentPage() : QString());
    if (open >= 0)
        m_current = open;
    // The plan may have become shorter: index 10 in a plan of 9 pages becomes 8. With an empty
    // plan it becomes -1, which the callers test for.
    if (m_current >= m_plan.pages().size())
        m_current = m_plan.pages().size() - 1;
}

// Rebuilds the list from the plan without opening a page; an index of -1 selects nothing and
// disables all three buttons. The index counts from 0, the status from 1: index 2 of 10 pages with
// 4 done reads "Seite 3 von 10 – 4 erledigt".
void LotseView::display(int index)
{
    m_list->clear();
    for (int i = 0; i < m_plan.pages().size(); ++i) {
        const LotsePlan::Page& p = m_plan.pages().at(i);
        const QString mark = p.mark == LotsePlan::Done      ? QStringLiteral("✓ ")
                             : p.mark == LotsePlan::Skipped ? QStringLiteral("↷ ")
                                                            : QStringLiteral("    ");
        auto* item = new QListWidgetItem(mark + p.title, m_list);
        item->setData(Qt::UserRole, p.path);
        item->setToolTip(p.mark == LotsePlan::Done      ? QStringLiteral("erledigt")
                         : p.mark == LotsePlan::Skipped ? QStringLiteral("übersprungen")
                                                        : QStringLiteral("offen"));
        if (i == index) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
    // Selecting a row in code does not emit itemActivated, so this does not lead back into gehe().
    if (index >= 0)
        m_list->setCurrentRow(index);
    const int count = m_plan.pages().size();
    if (count == 0)
        m_status->setText(QStringLiteral("Der Fall hat keine Themen, durch die der Lotse führen kann."));
    else if (m_plan.doneCount() == count)
        m_status->setText(QStringLiteral("Alle %1 Seiten sind erledigt. Sie können sie jederzeit wieder öffnen.").arg(count));
    else
        m_status->setText(QStringLiteral("Seite %1 von %2 – %3 erledigt").arg(index + 1).arg(count).arg(m_plan.doneCount()));
    m_back->setEnabled(index > 0);
    // The last page cannot be skipped as no page follows it; the next button stays enabled there
    // and reads "Fertig".
    m_skip->setEnabled(index >= 0 && index + 1 < count);
    m_next->setEnabled(index >= 0);
    m_next->setText(index + 1 >= count ? QStringLiteral("Fertig") : QStringLiteral("Weiter"));
}

bool LotseView::open(int index)
{
    if (index < 0 || index >= m_plan.pages().size())
        return false;
    // A copy, because the callback runs foreign code and a rebuild of the plan during it would
    // invalidate a reference into the pages.
    const QString path = m_plan.pages().at(index).path;
    // If the page does not open, the index, the stored position and the display stay as they were.
    if (!m_openPage || !m_openPage(path))
        return false;
    m_current = index;
    LotsePlan::setPosition(path);
    display(m_current);
    return true;
}

bool LotseView::weiter()
{
    follow();
    if (m_current < 0)
        return false;
    // Fetched before open() moves the index, as the mark belongs to the page being left, not to
    // the one being opened.
    const QString path = m_plan.pages().at(m_current).path;
    // The page counts as done once its entries were taken (the next page's
    // opening saves the open dialog; an entry it rejects keeps the page).
    if (m_current + 1 < m_plan.pages().size()) {
        if (!open(m_current + 1))
            return false;
        LotsePlan::setMark(path, LotsePlan::Done);
    } else {
        // On the last page there is nothing to open, so it is marked as done directly.
        LotsePlan::setMark(path, LotsePlan::Done);
    }
    const int at = m_current;
    // The rebuild picks up the new mark and any pages that appeared or vanished; qMin keeps the
    // index within a plan that has become shorter.
    m_plan = LotsePlan::fromTree(kxNaviTree_::getTree());
    m_current = qMin(at, m_plan.pages().size() - 1);
    display(m_current);
    return true;
}

bool LotseView::ueberspringen()
{
    follow();
    if (m_current < 0 || m_current + 1 >= m_plan.pages().size())
        return false;
    const QString path = m_plan.pages().at(m_current).path;
    // A page done before stays done when the user passes it again.
    const bool done = m_plan.pages().at(m_current).mark == LotsePlan::Done;
    if (!open(m_current + 1))
        return false;
    if (!done)
        LotsePlan::setMark(path, LotsePlan::Skipped);
    const int at = m_current;
    m_plan = LotsePlan::fromTree(kxNaviTree_::getTree());
    m_current = qMin(at, m_plan.pages().size() - 1);
    display(m_current);
    return true;
}

// Going back leaves the marks alone. On the first page, or with an empty plan, it returns false
// without opening anything.
bool LotseView::zurueck()
{
    follow();
    return m_current > 0 && open(m_current - 1);
}

// Jumps to a row of the list; the page being left is marked neither done nor skipped. open()
// rejects an index outside the plan.
bool LotseView::gehe(int index)
{
    return open(index);
}

// Takes up the interview at the page refresh() settles on. If that page is already open it is not
// opened a second time; otherwise the result tells whether it could be opened. False also means
// that the plan is empty.
bool LotseView::fortsetzen()
{
    refresh();
    if (m_current < 0)
        return false;
    if (m_plan.indexOf(m_currentPage ? m_currentPage() : QString()) == m_current)
        return true;
    return open(m_current);
}
