#pragma once
// The info column of the main window: a dock with upper widgets, a tabbed
// middle part and lower widgets. The platform builds it empty; the program
// fills it (slotInitInfocenter) with widgets of its choice, each placed under
// a widget type. The column takes every widget placed in it over.
#include <QDockWidget>
#include <QMap>
#include <QPointer>
#include <QString>

class QTabWidget;
class QTextBrowser;
class QVBoxLayout;

namespace KLT {

// Widget types of the info column.
enum InfoWidgetType : int {
    InfoTooltipp = 0,   // input help
    InfoMandant = 1,    // client or member information
    InfoAccountView = 4,
    InfoBookingStarter = 5,
    InfoSurvey = 6,
    InfoTacho = 7,
    InfoTachoFrame = 8,
    InfoNews = 9,
    InfoVideo = 10,
    InfoTaxSlider = 11,
};

class Infocenter : public QDockWidget
{
    Q_OBJECT
public:
    explicit Infocenter(QWidget* parent = nullptr);
    ~Infocenter() override;

    // A widget placed again under a type it already holds replaces the former one.
    void addUpperWidget(int type, QWidget* widget);
    void addTabContent(int type, QWidget* widget, const QString& title);
    void addLowerWidget(int type, QWidget* widget);
    // The widget placed under the type, null when none.
    QWidget* getWidget(int type) const;
    // The title of the tab of a type, empty when the type is not a tab.
    QString tabTitle(int type) const;
    // Tab titles in their order.
    QStringList tabTitles() const;
    // Brings the tab of the type to the front; false when there is none.
    bool showTab(int type);
    void setTabBarAutoHide(bool on);
    bool tabBarAutoHide() const;
    // Removes and deletes every placed widget (before the column is filled anew).
    void clear();
    void update();

private:
    void place(int type, QWidget* widget);
    QWidget* m_body = nullptr;
    QVBoxLayout* m_upper = nullptr;
    QTabWidget* m_tabs = nullptr;
    QVBoxLayout* m_lower = nullptr;
    QMap<int, QPointer<QWidget>> m_widgets;
};

// The input help: shows the help text of the field being edited.
class InfocenterTooltipp : public QWidget
{
    Q_OBJECT
public:
    explicit InfocenterTooltipp(QWidget* parent = nullptr);
    ~InfocenterTooltipp() override;
    QString text() const;

public slots:
    void setText(const QString& text);

private:
    QTextBrowser* m_browser = nullptr;
    QMetaObject::Connection m_focusWatch;
};

// The client or member information: a short rich text (name, number, ...).
class MandantInfoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MandantInfoWidget(QWidget* parent = nullptr);
    QString text() const;

public slots:
    void setMandantText(const QString& text);

private:
    QTextBrowser* m_browser = nullptr;
};

} // namespace KLT
