#pragma once
// The tacho flyout: a one-page summary of the open case below the tacho
// button (income tax, or the page of the declaration mode), with the switch
// into and out of the what-if mode.
#include <QFrame>

class QPushButton;

namespace KltServices {
class KltOverviewPage;
}

namespace KLT {

class TachoData;

// Builds, fills and shows a new flyout over the main window.
void showTachoFlyout(QWidget* mainWindow);

class tachoContentWidget : public QFrame
{
    Q_OBJECT
public:
    explicit tachoContentWidget(QWidget* flyout);

    KltServices::KltOverviewPage* overviewPage() const { return m_overviewPage; }

    // The page for the active program mode: title (before macro expansion),
    // fixed width and builder.
    struct PageChoice {
        QString title;
        int width = 600;
        TachoData* builder = nullptr;
    };
    static PageChoice choosePage();

public slots:
    void planspielAnClicked();
    void planspielAusClicked();
    void hilfeClicked();

private:
    void updatePlanspielButtons();

    KltServices::KltOverviewPage* m_overviewPage = nullptr;
    QPushButton* m_planspielAnButton = nullptr;
    QPushButton* m_planspielAusButton = nullptr;
    QPushButton* m_hilfeButton = nullptr;
    QWidget* m_flyout = nullptr;
};

// The tacho tool of the info column: its button "SteuerTachoButton" opens
// the flyout through the main window's special action "kxTachoOpen".
class SteuerTachoTool : public QFrame
{
    Q_OBJECT
public:
    explicit SteuerTachoTool(QWidget* parent = nullptr);
};

} // namespace KLT
