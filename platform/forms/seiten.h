#pragma once
// The documents of the open case as the form test writes them: a form page
// or a general annex of the form content, with its output as stable text
// (each variable of its records that holds a value: record path, variable
// and value, one a line) and the ELSTER fields of its records. docs/formats.md, "Calculation and form tests".
#include <platform/core/identifikator.h>

#include <QString>

class FormularTypeBase;

class Seiten : public Identifikator
{
public:
    Seiten(const Identifikator& page, bool anlage);
    bool isAnlage() const { return m_anlage; }
    // The document exists in the case: its page names records of the case.
    bool getExistiert() const;
    // The output file's name without its folder: "<form>_<instance>_<person>"
    // (a page named by a data path: that path, every character other than
    // letters, digits and "_" as "_") with ".frm", or ".anl" for an annex.
    QString outputName() const;
    // Writes the document into the folder (its path ends with a separator):
    // the text file, and the ELSTER fields of its records appended to
    // "<tax year>elsterdata.xml" (made with its opening root element when it
    // is missing; the caller closes the root). False when no variable of the
    // document holds a value: nothing is written then.
    bool testOut(const QString& folder) const;

private:
    bool m_anlage;
};

// The documents of the form content for a form number (65535: every form)
// and person (3 both); appended to the list, which owns them.
void kx_getSeiten(FormularTypeBase* content, declSlist<Seiten>& list, const Identifikator& filter);
