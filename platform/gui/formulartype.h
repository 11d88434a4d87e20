#pragma once
// The form content of a case (FormularType): the list of pages the case
// has, with the general annexes per person (FormularSeite). The view
// controller builds it from the active case on demand and drops it when the
// data changed.
#include <platform/core/identifikator.h>
#include <platform/gui/kxevent.h>

#include <QList>

class DatenBase;

// The general annexes of one person: form pages added on top of the case's own.
class FormularSeite
{
public:
    virtual ~FormularSeite();
    const QList<Identifikator>& anlagen() const { return m_anlagen; }
    // Removes every annex of that form number; answers how many went.
    int delAnlage(int formNr);
    // Adds the annex (kind 1, both persons) for the record `data` (may be null).
    virtual void addAnlage(int formNr, DatenBase* data, int flags);

private:
    QList<Identifikator> m_anlagen;
};

class FormularTypeBase : public kxStatusFlags
{
public:
    virtual ~FormularTypeBase();
    // The case's pages, in the order of its records.
    QList<Identifikator>& pages() { return m_pages; }
    const QList<Identifikator>& pages() const { return m_pages; }
    bool containsPage(const Identifikator& id) const;

private:
    QList<Identifikator> m_pages;
};

// The form content of a tax case: its pages and the general annexes.
class FormularType : public FormularTypeBase
{
public:
    // besitzer 1 taxpayer, 2 spouse, 3 both; any other answers the list of both.
    FormularSeite* AllgAnlagen(int besitzer);

private:
    FormularSeite m_anlagen[3];
};
