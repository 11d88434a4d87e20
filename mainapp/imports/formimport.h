#pragma once
// The form imports: other programs' and the add-on modules' exports into the
// pages of the active case (formimport.cpp), and an income-tax case's
// personal data into the investment planning (importdispatcher.cpp).
#include <platform/core/casefileformat.h>

#include <QString>

// The form import of another program's export file (docs/formats.md, "Form
// import file"): kind 7 landlord, 8 office, 40 mini-jobs, 41 co-payments;
// without a file the assistant introduces itself with the text and asks for
// one. The number of values taken.
int kx_xmlFormularImport(int kind, const QString& fileText, const QString& title, const QString& text);
// The add-on modules' exports into the income-tax case.
int importZMM2EST();
int importZMZ2EST();
// The personal data of an income-tax case file (taxpayer and spouse) into
// the active case, the investment planning's general data; 0, the read
// error, or 1 when no file was chosen.
DB_ERROR importEST2Investitionsplanung(const QString& path);
