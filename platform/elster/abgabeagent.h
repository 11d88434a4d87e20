#pragma once
// The filing agent of the active case: the person it files for, the print
// template it works with and the form models of its two prints, the tax
// office's copy and the copy for one's own records. One agent per process,
// made on request while a case is open.
#include <platform/core/identifikator.h>
#include <platform/core/projektindex.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace KLT {

// The bridge between a form model of tax forms and the GUI that shows it.
class SteuerFormModelGuiBridge : public QObject
{
    Q_OBJECT
public:
    explicit SteuerFormModelGuiBridge(QObject* parent = nullptr);
};

// The forms one print of a filing takes: the pages given (none: every page
// of the person), the person and the print template it was handed over with.
class AbgabeFormModel : public QObject
{
    Q_OBJECT
public:
    AbgabeFormModel(SteuerFormModelGuiBridge* bridge, const declSlist<Identifikator>* seiten, BesitzerType besitzer,
                    QObject* parent = nullptr);
    SteuerFormModelGuiBridge* bridge() const { return m_bridge; }
    const QList<Identifikator>& seiten() const { return m_seiten; }
    BesitzerType besitzer() const { return m_besitzer; }
    QString vorlage() const { return m_vorlage; }
    void setVorlage(const QString& name) { m_vorlage = name; }

private:
    QPointer<SteuerFormModelGuiBridge> m_bridge;
    QList<Identifikator> m_seiten;
    BesitzerType m_besitzer;
    QString m_vorlage;
};

class AbgabeAgent : public QObject
{
    Q_OBJECT
public:
    // The agent; with anlegen made when there is none and a case is open.
    // Null without an agent (and, when asked to make one, without a case).
    static AbgabeAgent* instance(bool anlegen);
    // Ends the agent and what it holds.
    static void kill();

    ProjektIndex getCaseIndex() const { return m_case; }
    BesitzerType getBesitzer() const { return m_besitzer; }
    void setBesitzer(BesitzerType besitzer) { m_besitzer = besitzer; }
    // The print template the next form model is handed over with.
    virtual void setVorlage(const QString& name);
    QString getVorlage() const { return m_vorlage; }
    // The models of the tax office's print and of the copy; the agent takes
    // each over (a model handed over before is released), with the template
    // set then, and keeps its bridge.
    void setFormModel(AbgabeFormModel* model);
    void setCopyFormModel(AbgabeFormModel* model);
    AbgabeFormModel* getFormModel() const { return m_model; }
    AbgabeFormModel* getCopyFormModel() const { return m_copy; }

private:
    explicit AbgabeAgent(ProjektIndex caseIndex);
    void takeOver(AbgabeFormModel* model, QPointer<AbgabeFormModel>& slot);

    ProjektIndex m_case;
    BesitzerType m_besitzer = BESITZER_BEIDE;
    QString m_vorlage;
    QPointer<AbgabeFormModel> m_model;
    QPointer<AbgabeFormModel> m_copy;
};

} // namespace KLT
