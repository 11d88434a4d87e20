#pragma once
// What the variable-list window shows for each art: the data objects of the
// open case, in a fixed order and under fixed captions (art 12 collects
// everything). Data that is not a variable list gets a display list of its own.
#include <mainapp/views/varlisthtmldlg.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elsterbds.h>

#include <optional>

class TSteuer;

namespace VarListCollect {

// One person's assessments of one year.
struct Assessments {
    QList<ElsterBDS> list;
    int current = -1; // the list's current assessment
};

// What the collection reads; ofActiveCase() fills it from the open case.
struct Sources {
    Varlist* wageTax = nullptr;  // only while the wage-tax reduction mode is active
    Varlist* steuer = nullptr;   // the case's tax object
    TSteuer* current = nullptr;  // this year's computation
    TSteuer* previous = nullptr; // last year's computation
    // Per person (0 taxpayer, 1 spouse): last year's and this year's assessments.
    std::optional<Assessments> previousYear[2];
    std::optional<Assessments> currentYear[2];
    // The case's filing part: the sending service's data per person (0
    // taxpayer, 1 spouse) as JSON with the access data masked, empty when
    // the person has none; submissions (ascending) and stored documents.
    bool withFiling = false;
    QString abaJson[2];
    QList<kltAbgabeDaten> submissions;
    QList<kltAbgabeDaten> submissionsPreviousYear;
    QStringList documentUuids;
    QStringList documentNames; // by the same index
};

Sources ofActiveCase();

// The entries of art; display lists made on the way go into owned.
VarlistHtmlDlg::Entries collect(int art, const Sources& sources, VarlistHtmlDlg::OwnedLists& owned);

// An assessment's JSON as the window shows it: escaped, a lone line feed
// as "<br>", carriage return and line feed pairs kept.
QString assessmentHtml(const QString& json);

QString personText(BesitzerType person);
QString vorgangText(int vorgang);

} // namespace VarListCollect
