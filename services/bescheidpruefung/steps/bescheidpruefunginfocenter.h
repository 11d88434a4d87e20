#pragma once
// The info column beside the check and result steps of the assessment
// check: the points marked for an objection (each leads back to its
// deviation), an info panel the step fills, and at the bottom the objection
// deadline with the days left and the model letter that keeps the deadline.
// The deadline panel can be hidden for the case for good (option
// "FallEinspruchsfristanzeigeVerstecken" of "FileProperties").
#include <platform/widgets/overviewbutton.h>

#include <QFrame>
#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>

class QScrollArea;

namespace KLT {

class BescheidpruefungWizardData;
class Button;
class Label;

// A titled text panel with an optional hide button.
class BescheidpruefungInfocenterInfoWidget : public QFrame
{
    Q_OBJECT
public:
    // separators: 1 a line above, 2 below, 3 both.
    BescheidpruefungInfocenterInfoWidget(const bool& emphasised, int separators, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    void setText(const QString& text);
    void setHideButtonVisible(bool visible);
    void setTitleHidden(bool hidden);
    Label* titleLabel() const { return m_title; }
    Label* textLabel() const { return m_text; }
    Button* hideButton() const { return m_hide; }

signals:
    void hideWidget();

private:
    Label* m_title;
    Label* m_text;
    Button* m_hide;
};

// The list of marked points: one button per (variable, title).
class BescheidpruefungInfocenterEinspruecheWidget : public QWidget
{
    Q_OBJECT
public:
    BescheidpruefungInfocenterEinspruecheWidget(const QVector<QPair<QString, QString>>& entries, QWidget* parent = nullptr);

signals:
    void einspruchClicked(const QString& variable);

public slots:
    void buttonclicked();
};

class BescheidpruefungInfocenterEinspruecheButton : public OverviewButton
{
    Q_OBJECT
public:
    BescheidpruefungInfocenterEinspruecheButton(const QString& variable, const QString& title, QWidget* parent = nullptr);
};

class BescheidpruefungInfocenter : public QWidget
{
    Q_OBJECT
public:
    BescheidpruefungInfocenter(BescheidpruefungWizardData* data, QWidget* parent = nullptr);
    ~BescheidpruefungInfocenter() override;

    void setInfo(const QString& title, const QString& text);

    BescheidpruefungInfocenterInfoWidget* infoPanel() const { return m_info; }
    BescheidpruefungInfocenterInfoWidget* fristPanel() const { return m_frist; }
    BescheidpruefungInfocenterEinspruecheWidget* einspruchList() const { return m_einsprueche; }
    QWidget* content() const { return m_content; }

    // Title and text of the deadline panel for days left and the deadline
    // (empty title: no valid deadline, the panel stays hidden).
    static void fristTexte(int tage, bool hatFrist, const QString& datum, QString& title, QString& text);

signals:
    void einspruchClicked(const QString& variable);

public slots:
    void setEinsprueche(const QVector<QPair<QString, QString>>& entries);
    void setEinspruchEingelegt();

protected:
    bool event(QEvent* event) override;

private:
    BescheidpruefungWizardData* m_data;
    QWidget* m_content;
    QScrollArea* m_scroll;
    BescheidpruefungInfocenterEinspruecheWidget* m_einsprueche = nullptr;
    BescheidpruefungInfocenterInfoWidget* m_info;
    BescheidpruefungInfocenterInfoWidget* m_frist;
};

} // namespace KLT
