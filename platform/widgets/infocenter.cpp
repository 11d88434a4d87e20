#include "infocenter.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace KLT {

Infocenter::Infocenter(QWidget* parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("Infocenter"));
    setWindowTitle(QStringLiteral("Infocenter"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("InfocenterBody"));
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(4, 4, 4, 4);
    m_upper = new QVBoxLayout;
    m_tabs = new QTabWidget(m_body);
    m_tabs->setObjectName(QStringLiteral("InfocenterTabs"));
    m_lower = new QVBoxLayout;
    column->addLayout(m_upper);
    column->addWidget(m_tabs, 1);
    column->addLayout(m_lower);
    setWidget(m_body);
    setMinimumWidth(200);
}

Infocenter::~Infocenter() = default;

void Infocenter::place(int type, QWidget* widget)
{
    if (QWidget* former = m_widgets.value(type)) {
        const int tab = m_tabs->indexOf(former);
        if (tab >= 0)
            m_tabs->removeTab(tab);
        delete former;
    }
    m_widgets.insert(type, widget);
    if (widget)
        widget->setProperty("infoWidgetType", type);
}

void Infocenter::addUpperWidget(int type, QWidget* widget)
{
    if (!widget)
        return;
    place(type, widget);
    widget->setParent(m_body);
    m_upper->addWidget(widget);
}

void Infocenter::addTabContent(int type, QWidget* widget, const QString& title)
{
    if (!widget)
        return;
    place(type, widget);
    m_tabs->addTab(widget, title);
}

void Infocenter::addLowerWidget(int type, QWidget* widget)
{
    if (!widget)
        return;
    place(type, widget);
    widget->setParent(m_body);
    m_lower->addWidget(widget);
}

QWidget* Infocenter::getWidget(int type) const
{
    return m_widgets.value(type).data();
}

QString Infocenter::tabTitle(int type) const
{
    const int tab = m_tabs->indexOf(getWidget(type));
    return tab >= 0 ? m_tabs->tabText(tab) : QString();
}

QStringList Infocenter::tabTitles() const
{
    QStringList titles;
    for (int i = 0; i < m_tabs->count(); ++i)
        titles << m_tabs->tabText(i);
    return titles;
}

bool Infocenter::showTab(int type)
{
    const int tab = m_tabs->indexOf(getWidget(type));
    if (tab < 0)
        return false;
    m_tabs->setCurrentIndex(tab);
    return true;
}

void Infocenter::setTabBarAutoHide(bool on)
{
    m_tabs->setTabBarAutoHide(on);
}

bool Infocenter::tabBarAutoHide() const
{
    return m_tabs->tabBarAutoHide();
}

void Infocenter::clear()
{
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (const QPointer<QWidget>& w : qAsConst(m_widgets))
        delete w.data();
    m_widgets.clear();
}

void Infocenter::update()
{
    m_body->updateGeometry();
    QDockWidget::update();
}

InfocenterTooltipp::InfocenterTooltipp(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InfocenterTooltipp"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setOpenLinks(false);
    m_browser->setPlaceholderText(QStringLiteral("Hier erscheint die Hilfe zum Eingabefeld, das Sie bearbeiten."));
    layout->addWidget(m_browser);
    // A field of a page carries its help in a property ("kxHilfe"): shown
    // while the field has the focus; other widgets leave the help as it is.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (QWidget* w = now; w; w = w->parentWidget()) {
            const QVariant help = w->property("kxHilfe");
            if (help.isValid()) {
                setText(help.toString());
                return;
            }
            if (w->isWindow())
                return;
        }
    });
}

InfocenterTooltipp::~InfocenterTooltipp()
{
    disconnect(m_focusWatch);
}

QString InfocenterTooltipp::text() const
{
    return m_browser->toHtml();
}

void InfocenterTooltipp::setText(const QString& text)
{
    m_browser->setHtml(text);
}

MandantInfoWidget::MandantInfoWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MandantInfoWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setOpenLinks(false);
    layout->addWidget(m_browser);
}

QString MandantInfoWidget::text() const
{
    return m_browser->toPlainText();
}

void MandantInfoWidget::setMandantText(const QString& text)
{
    m_browser->setHtml(text);
}

} // namespace KLT
