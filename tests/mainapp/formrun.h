#pragma once
// What a road sees of the main window: the form it shows, a form opened by
// its id as the view controller's form list opens it, the entries of the
// navigation, a menu entry chosen by its texts or its object name, and the
// keyboard's way through a form page's fields.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxformpage.h>
#include <platform/gui/kxnaviview.h>
#include <tests/mainapp/programrun.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest/QTest>

namespace QuonProgramRun {

// The main window's action of that object name ("menu_1224"), triggered as
// the user picks it; the road notes when it is missing or disabled.
inline void triggerAction(ProgramRun& run, const char* name)
{
    auto* action = mainWindow()->findChild<QAction*>(QLatin1String(name));
    run.check(action && action->isEnabled(), QLatin1String(name));
    if (action)
        action->trigger();
}

inline FormularApp* shownForm(kxQvkMainWindow* w)
{
    auto* host = w ? qobject_cast<QStackedWidget*>(w->centralWidget()) : nullptr;
    return host ? qobject_cast<FormularApp*>(host->currentWidget()) : nullptr;
}

inline FormularApp* openForm(kxQvkMainWindow* w, int form)
{
    kxCommandEvt event(w, quint16(form));
    w->command(&event);
    QCoreApplication::processEvents();
    return shownForm(w);
}

// The field of a form page that has the focus (its variable's name); empty
// when the focus is elsewhere.
inline QString focusedField()
{
    QWidget* w = QApplication::focusWidget();
    if (!w || (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w)))
        return QString();
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* page = qobject_cast<kxFormPage*>(p))
            return page->getControl(w->objectName()) == w ? w->objectName() : QString();
    return QString();
}

// Tab until the field has the focus (at most 60 steps); the fields passed
// on the way go into passed.
inline bool tabTo(const QString& field, QStringList* passed = nullptr)
{
    for (int i = 0; i < 60; ++i) {
        if (focusedField() == field)
            return true;
        if (passed)
            *passed << focusedField();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return false;
}

// The text typed into the focused field over what it held, then Return.
inline void type(const QString& text)
{
    QWidget* w = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->selectAll();
    QTest::keyClicks(w, text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// The value the form view's row texts ("record\\field = value") show for
// the field; "<keine Zeile>" when no row has it.
inline QString valueOfRow(const QStringList& rows, const QString& field)
{
    for (const QString& r : rows)
        if (r.contains(QLatin1Char('\\') + field + QStringLiteral(" = ")))
            return r.section(QStringLiteral(" = "), 1);
    return QStringLiteral("<keine Zeile>");
}

// The row of the field in the shown form, in the instance of a repeated
// record (-1 for a single record); a missing instance is added with the
// form's button, as the user adds one. -1 when the field is not there.
inline int rowOfField(FormularApp* app, const QString& field, int instance)
{
    kxFormView* view = app->getFormView();
    for (int attempt = 0; attempt < 4; ++attempt) {
        int seen = -1;
        QString last;
        for (int row = 0; row < view->rowCount(); ++row) {
            if (view->fieldAt(row) != field)
                continue;
            if (view->recordPathAt(row) != last) {
                last = view->recordPathAt(row);
                ++seen;
            }
            if (instance < 0 || seen == instance)
                return row;
        }
        view->setCurrentCell(0, 2);
        app->addButton()->click();
    }
    return -1;
}

// The titles of the navigation's entries not hidden, with their parents'
// before them when asked ("Arbeitnehmer/Lohnsteuerbescheinigung").
inline QStringList shownNaviEntries(kxQvkMainWindow* w, bool withParents = false)
{
    QStringList out;
    auto* navi = w ? qobject_cast<kxNaviView*>(w->mainNaviView()) : nullptr;
    if (!navi)
        return {QStringLiteral("<keine Navigation>")};
    for (QTreeWidgetItemIterator it(navi->treeWidget()); *it; ++it) {
        bool hidden = false;
        QStringList path;
        for (QTreeWidgetItem* i = *it; i; i = i->parent()) {
            hidden = hidden || i->isHidden();
            path.prepend(i->text(0));
        }
        if (!hidden)
            out << (withParents ? path.join(QLatin1Char('/')) : (*it)->text(0));
    }
    return out;
}

// The main window's navigation, null while it has none.
inline kxNaviView* mainNavi()
{
    return mainWindow() ? qobject_cast<kxNaviView*>(mainWindow()->mainNaviView()) : nullptr;
}

// The navigation's entry of the node path clicked as the user clicks it,
// the lists above it opened first; false when the navigation lacks it.
inline bool clickNaviPath(const QString& path)
{
    kxNaviView* navi = mainNavi();
    if (!navi)
        return false;
    for (QTreeWidgetItemIterator it(navi->treeWidget()); *it; ++it)
        if (const kxNaviNode* n = navi->nodeById((*it)->data(0, Qt::UserRole).toInt()))
            if (n->path == path) {
                for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
                    up->setExpanded(true);
                navi->treeWidget()->scrollToItem(*it);
                const QRect r = navi->treeWidget()->visualItemRect(*it);
                QTest::mouseClick(navi->treeWidget()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
                return true;
            }
    return false;
}

// The entry of a menu or of one of its topic submenus, triggered; false
// when it is not there or disabled.
inline bool chooseEntryIn(QMenu* m, const QString& entry)
{
    for (QAction* a : m->actions()) {
        if (a->menu()) {
            if (chooseEntryIn(a->menu(), entry))
                return true;
        } else if (a->text() == entry && a->isEnabled()) {
            a->trigger();
            return true;
        }
    }
    return false;
}

// The entry of the menu bar's menu chosen as the user chooses it ("&Ansicht",
// "&Steuerberechnung"), through a topic submenu where it stands in one; false
// when it is not there or disabled.
inline bool chooseMenuEntry(kxQvkMainWindow* w, const QString& menu, const QString& entry)
{
    for (QAction* top : w->menuBar()->actions())
        if (top->menu() && top->text() == menu && chooseEntryIn(top->menu(), entry))
            return true;
    return false;
}

} // namespace QuonProgramRun
