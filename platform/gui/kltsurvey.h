#pragma once
// The survey on the program's reckoning: the assessment check hands it the
// refund (or back payment) the program reckoned and the one the tax
// office's assessment fixed (KltTriggerSurvey); once both are known, the
// info column's survey widget (KLT::SurveyInfoCenter) puts them side by
// side and asks the user to tell on the survey page of the online service
// how well the reckoning matched. A user who took part or declined is not
// asked again for the year.
#include <platform/core/eurotype.h>

#include <QObject>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class KltTriggerSurvey : public QObject
{
    Q_OBJECT
public:
    static KltTriggerSurvey* instance();

    // Whether the survey still wants the amounts: not yet taken part in or
    // declined for the program's tax year.
    bool surveyWanted() const;
    // The amounts, each as a positive sum (the check knows which is a refund).
    void setErstattungFromProgramm(const EuroType& amount);
    void setErstattungFromBescheid(const EuroType& amount);
    const EuroType& programm() const { return m_programm; }
    const EuroType& bescheid() const { return m_bescheid; }
    // Both amounts known: the survey has something to ask.
    bool ready() const { return !m_programm.isNull() && !m_bescheid.isNull(); }
    // Taken part or declined: not asked again for the year.
    void setDone();
    // Forgets the amounts (a case closed); for tests also the year's answer.
    void clear(bool alsoDone = false);

    // Opens the survey page: the online service's page "dienst:///umfrage"
    // unless an opener was set.
    using PageOpener = std::function<bool(QWidget* parent)>;
    static void setPageOpener(PageOpener opener);
    static bool openPage(QWidget* parent);

signals:
    void changed();

private:
    EuroType m_programm = EuroType::null();
    EuroType m_bescheid = EuroType::null();
};

namespace KLT {

class SurveyInfoCenter : public QWidget
{
    Q_OBJECT
public:
    explicit SurveyInfoCenter(QWidget* parent);
    QLabel* textLabel() const { return m_text; }
    QPushButton* takePartButton() const { return m_takePart; }
    QPushButton* declineButton() const { return m_decline; }

private:
    void update();

    QLabel* m_text;
    QPushButton* m_takePart;
    QPushButton* m_decline;
};

} // namespace KLT
