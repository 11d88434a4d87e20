#pragma once
// The objection test of the test runner (sub-test "ElsterEinspruch" of the
// calculation row): on a case with a retrieved assessment whose deviations
// are marked for an objection, the objection is previewed and sent through
// ELSTER with the test certificate (elstertestkonfig.h) and through the
// sending service with the test account beside the case; the PDFs written
// must match those the answers carry and those the case keeps with the new
// filing records (kinds 6 and 10), and the objection record as JSON (its
// producer left out) must equal the reference beside the case. File names
// and the test account as in the assessment retrieval (bescheidabholtest.h,
// testkonto.h).
#include <platform/core/identifikator.h>
#include <platform/elster/elsterapi.h>
#include <platform/elster/elstertaxcore.h>

#include <QJsonObject>
#include <QList>
#include <QString>

// Written PDFs (path, name) against the PDFs of an answer, matched by their
// bytes in any order; logs what does not match under the label.
void kx_checkElsterPdfItems(const kltElsterPDFItemList& items, const QList<ElsterAPI::PDFFile>& files,
                            const QString& label);
// The documents of type dokumentTyp of the person's newest filing record of
// the kind, written to temporary files (removed afterwards), against the PDFs.
void kx_checkDocumentContainerPdf(int vorgang, BesitzerType besitzer, int dokumentTyp,
                                  const QList<ElsterAPI::PDFFile>& files, const QString& label);
// The objection record without its producer ("hersteller") as compact JSON,
// the one variable "ElsterAPI::EinspruchData-JSON", against the reference.
void kx_compareEinspruchDataJson(const QString& refPath, const QString& genPath, bool createIfMissing,
                                 bool recreate, const QJsonObject& einspruch);

void testElsterEinspruch(const QString& caseFile);
