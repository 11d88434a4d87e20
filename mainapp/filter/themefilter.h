#pragma once
// The theme filter dialog: the tax topics of the open case in two columns
// of titled groups (income kinds left), one row per topic with an info
// button, its title and an on/off switch. Topics with input or open now are
// marked and stay on. Accepting stores the choice as the case's main filter.
#include "themefilterentry.h"

#include <platform/widgets/kltdialog.h>

#include <QFrame>
#include <QList>
#include <QScrollArea>

class QCheckBox;
class QLabel;
class QPushButton;

namespace KLT {

class ThemeFilterEntryView : public QFrame
{
    Q_OBJECT
public:
    ThemeFilterEntryView(const ThemeFilterEntry& entry, QWidget* parent);

    // The entry with shown set from the switch.
    ThemeFilterEntry entry() const;
    // Filled and open rows stay checked.
    void setSelected(bool on);
    void focusSwitch();
    void watchSwitch(QObject* filter);
    QCheckBox* switchButton() const { return m_switch; }

signals:
    void checkedChanged(bool checked);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ThemeFilterEntry m_entry;
    QCheckBox* m_switch = nullptr;
};

class FilterGroupLegend : public QFrame
{
    Q_OBJECT
public:
    explicit FilterGroupLegend(QWidget* parent);
};

// A scroll area that grows with its content up to the screen, less margins.
class LargerScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override;
    int widthMargin = 0;
    int heightMargin = 0;
};

class ThemeFilter : public KLT::Dialog
{
    Q_OBJECT
public:
    ThemeFilter(QWidget* parent, bool protocolOnCancel);
    ~ThemeFilter() override;

    QList<ThemeFilterEntry> entries() const;
    bool isLowResolution() const { return m_lowRes; }
    const QList<ThemeFilterEntryView*>& incomeViews() const { return m_incomeViews; }
    const QList<ThemeFilterEntryView*>& otherViews() const { return m_otherViews; }

    Q_INVOKABLE void okClicked() { accept(); }
    Q_INVOKABLE void cancelClicked() { reject(); }

public slots:
    void filterChanged();
    void callHelp();
    void selectAll();
    void deselectAll();
    void accept() override;
    void reject() override;

    // Left and Right on a switch move between the columns.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool focusNearestEntry(ThemeFilterEntryView* row, const QList<ThemeFilterEntryView*>& list);

    bool m_protocolOnCancel = false;
    bool m_lowRes = false;
    QPushButton* m_selectAllButton = nullptr;
    QPushButton* m_deselectAllButton = nullptr;
    QLabel* m_countLabel = nullptr;
    QList<ThemeFilterEntryView*> m_incomeViews;
    QList<ThemeFilterEntryView*> m_otherViews;
};

} // namespace KLT
