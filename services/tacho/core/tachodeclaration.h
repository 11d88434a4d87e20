#pragma once
// The page of a declaration mode (VAT, trade tax): the definition's lines
// with the values of the declaration's data object, then the result.
#include <platform/core/eurotype.h>
#include <services/tacho/core/tachodata.h>

class Varlist;

namespace KLT {

struct TachoDeclarationResult {
    bool backPayment = false; // "Nachzahlung", else "Erstattung"
    EuroType amount;          // the amount shown
};

// The page of `lines` over `data`; null data gives the no-data page.
// `source` names the builder in its reports.
QString tachoDeclarationPage(const QVector<TachoLine>& lines, Varlist* data, const TachoDeclarationResult& result,
                             const char* source);

// The model of a declaration builder: the definition, then the result.
QVector<TachoLine> tachoDeclarationLines(const QString& name);

// The active case's data object at `path` when it is of class `className`.
Varlist* tachoDeclarationObject(const QString& path, const QString& className);

} // namespace KLT
