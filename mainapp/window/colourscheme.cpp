// The colour scheme of the interface: the number kept in the option
// "DialogsSkin", applied by the kit's style function; the menu "Ansicht >
// Farbschema" and the ribbon's control offer the kit's schemes.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/optionsglobal.h>
#include <platform/services/guards.h>
#include <platform/widgets/kltstyle.h>

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QMenu>

namespace {
const QString SkinKey = QStringLiteral("DialogsSkin");
}

void kxQvkMainWindow::setFarbschema(int schema)
{
    kxOption* option = kxOptionsGlobal::getOption(SkinKey, QString());
    if (!option)
        return;
    // The scheme in force already: nothing is redrawn.
    if (option->data().toInt() == schema)
        return;
    const KltServices::WaitCursor wait;
    option->setData(DatenTyp(schema));
    // The user's choice holds for the next start too.
    option->write();
    kx_setStyle(schema);
    if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON")))
        buildRibbon();
}

void kxQvkMainWindow::addFarbschemaActions(QMenu* menu)
{
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    const int current = kxOptionsGlobal::getOptionData(SkinKey, QString()).toInt();
    for (const KLT::StyleScheme& scheme : KLT::styleSchemes()) {
        QAction* action = menu->addAction(scheme.name);
        action->setObjectName(QStringLiteral("farbschema_%1").arg(scheme.number));
        action->setCheckable(true);
        action->setChecked(scheme.number == current);
        group->addAction(action);
        const int number = scheme.number;
        connect(action, &QAction::triggered, this, [this, number] { setFarbschema(number); });
    }
    // The check follows a change made elsewhere (another menu, by name).
    connect(menu, &QMenu::aboutToShow, menu, [menu] {
        const int now = kxOptionsGlobal::getOptionData(SkinKey, QString()).toInt();
        for (QAction* a : menu->actions())
            if (a->objectName().startsWith(QLatin1String("farbschema_")))
                a->setChecked(a->objectName() == QStringLiteral("farbschema_%1").arg(now));
    });
}

void kxQvkMainWindow::showFarbschemaMenu()
{
    QMenu menu;
    menu.setObjectName(QStringLiteral("farbschemaMenu"));
    addFarbschemaActions(&menu);
    menu.exec(QCursor::pos());
}
