/*
 * Keeps the one filing agent of the process and the form models handed to it. instance(true) makes
 * the agent for the active case, and it holds on to that case index until kill(). Both model
 * setters go through takeOver(), which gives a model the template set at that moment and makes the
 * agent its parent.
 */
#include "abgabeagent.h"

#include <platform/core/datenbase.h>

namespace KLT {

SteuerFormModelGuiBridge::SteuerFormModelGuiBridge(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("SteuerFormModelGuiBridge"));
}

AbgabeFormModel::AbgabeFormModel(SteuerFormModelGuiBridge* bridge, const declSlist<Identifikator>* seiten,
                                 BesitzerType besitzer, QObject* parent)
    : QObject(parent), m_bridge(bridge), m_besitzer(besitzer)
{
    if (seiten)
        for (const Identifikator* id : *seiten)
            if (id)
                m_seiten.append(*id);
}

namespace {
AbgabeAgent*& current()
{
    static AbgabeAgent* agent = nullptr;
    return agent;
}
} // namespace

AbgabeAgent::AbgabeAgent(ProjektIndex caseIndex) : m_case(caseIndex)
{
    setObjectName(QStringLiteral("AbgabeAgent"));
}

AbgabeAgent* AbgabeAgent::instance(bool anlegen)
{
    if (!current() && anlegen && GetSteuerPtr(ProjektIndex::activeIndex()))
        current() = new AbgabeAgent(ProjektIndex::activeIndex());
    return current();
}

void AbgabeAgent::kill()
{
    delete current();
    current() = nullptr;
}

void AbgabeAgent::setVorlage(const QString& name)
{
    m_vorlage = name;
}

void AbgabeAgent::takeOver(AbgabeFormModel* model, QPointer<AbgabeFormModel>& slot)
{
    // Handing over the model already held must stop here, or the next step would delete the very
    // model being kept.
    if (slot == model)
        return;
    delete slot.data();
    slot = model;
    if (!model)
        return;
    model->setVorlage(m_vorlage);
    model->setParent(this);
    // A bridge that has a parent keeps it; one without becomes the agent's child and so outlives
    // the model that brought it.
    if (SteuerFormModelGuiBridge* bridge = model->bridge())
        if (!bridge->parent())
            bridge->setParent(this);
}

void AbgabeAgent::setFormModel(AbgabeFormModel* model)
{
    takeOver(model, m_model);
}

void AbgabeAgent::setCopyFormModel(AbgabeFormModel* model)
{
    takeOver(model, m_copy);
}

} // namespace KLT
