// The navigation made narrow after it was shown wide (the page beside it
// takes the room): each entry, the deepest too, lies within the view and a
// click on it opens its node, not the one chosen before.
#include <platform/gui/kxnaviview.h>
#include <tests/support/testmain.h>

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// The view is laid out wide first and narrowed afterwards, because a position or scroll offset
// kept from the wide state would put later clicks on the wrong entry.
class TestNaviNarrowView : public QObject
{
    Q_OBJECT
private slots:
    void entriesStayClickableWhenTheViewNarrows_data()
    {
        QTest::addColumn<int>("wide");
        QTest::addColumn<int>("narrow");
        QTest::newRow("300 to 160") << 300 << 160;
        QTest::newRow("240 to 90") << 240 << 90;
        QTest::newRow("200 to 70") << 200 << 70;
    }
    void entriesStayClickableWhenTheViewNarrows()
    {
        QFETCH(int, wide);
        QFETCH(int, narrow);
        kxNaviTree_ tree;
        // Persons > Children > Child > the children, four levels as the case's tree has them.
        const auto add = [&tree](const char* path, const char* title, int parent) {
            kxNaviNode n;
            // The ids run from 1, so an item without stored data, which reads as 0, cannot match a
            // node by accident.
            n.id = tree.nodes().size() + 1;
            n.path = QString::fromLatin1(path);
            n.title = QString::fromUtf8(title);
            n.parent = parent;
            return tree.addNode(n);
        };
        const int persons = add("AA[M]", "Persönliche Angaben", -1);
        const int children = add("AA[M]\\KI0000", "Kinder", persons);
        const int child = add("AA[M]\\KI0000\\KI0001", "Kind", children);
        add("AA[M]\\KI0000\\KI0001{1}", "Kind 1: Lena", child);
        add("AA[M]\\KI0000\\KI0001{2}", "Kind 2: Jonas", child);
        add("AA[M]\\AA0001", "Steuerpflichtige Person", persons);

        QWidget frame;
        // Declared after its frame and the tree, the view is destroyed before both of them.
        kxNaviView view(&frame, &tree, nullptr);
        view.resize(wide, 400);
        frame.resize(wide, 400);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTreeWidget* widget = view.treeWidget();
        // Items under a collapsed parent have no rectangle and could not be clicked.
        widget->expandAll();
        // The first child chosen while the view is wide.
        QTreeWidgetItemIterator first(widget);
        while (*first && (*first)->text(0) != QStringLiteral("Kind 1: Lena"))
            ++first;
        QVERIFY(*first);
        widget->setCurrentItem(*first);
        // The view alone is narrowed while the frame keeps its width; the tree widget may follow
        // later through events, so its width is waited for.
        view.resize(narrow, 400);
        QTRY_COMPARE(widget->width(), narrow);

        QSignalSpy opened(&view, &kxNaviView::nodeActivated);
        // Failures are collected so that one run names every entry that went wrong.
        QStringList wrong;
        for (QTreeWidgetItemIterator it(widget); *it; ++it) {
            widget->scrollToItem(*it);
            // The rectangle is in viewport coordinates, the same ones mouseClick expects below. It
            // must be read after scrolling.
            const QRect r = widget->visualItemRect(*it);
            if (!widget->viewport()->rect().contains(r.center())) {
                wrong << QStringLiteral("%1: Mitte %2 außerhalb der Breite %3")
                             .arg((*it)->text(0)).arg(r.center().x()).arg(widget->viewport()->width());
                // A click outside the viewport would tell nothing about the entry.
                continue;
            }
            // Emptied before each click, so exactly one signal has to come from this click, and
            // its first argument must be the id stored in the item.
            opened.clear();
            QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
            const int id = (*it)->data(0, Qt::UserRole).toInt();
            if (opened.size() != 1 || opened.first().first().toInt() != id)
                wrong << QStringLiteral("%1: Klick öffnete nicht seinen Knoten").arg((*it)->text(0));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(" | "))));
    }
};

QUON_TEST(TestNaviNarrowView)
#include "tst_navinarrowview.moc"
