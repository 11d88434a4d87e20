#pragma once
// The choice of the way to hand in the return: one large button per allowed
// way (icon, title and description of KLT::AbgabeChoiceCore), the current
// way marked. A click chooses the way and closes the dialog; any other end
// chooses nothing (AbgabeKeine).
#include <platform/cloud/abgabechoicecore.h>

#include <QDialog>
#include <QList>

namespace KLT {

class OverviewButton;

class AbgabeChoiceDialog : public QDialog
{
    Q_OBJECT
public:
    // advisor: a member of the tax-advising professions took part (said
    // above the ways, as the sending service is then not offered).
    AbgabeChoiceDialog(const QString& title, const QList<AbgabeChoiceCore::AbgabeValueType>& allowed,
                       AbgabeChoiceCore::AbgabeValueType actual, bool advisor, QWidget* parent = nullptr);

    AbgabeChoiceCore::AbgabeValueType getAbgabeChosen() const { return m_chosen; }
    // Chooses a way and accepts (what a button's click does).
    void choose(AbgabeChoiceCore::AbgabeValueType value);
    QList<OverviewButton*> wayButtons() const { return m_buttons; }

private:
    AbgabeChoiceCore::AbgabeValueType m_chosen = AbgabeChoiceCore::AbgabeKeine;
    QList<OverviewButton*> m_buttons;
};

} // namespace KLT
