#pragma once
// An objection through the sending service, as the case keeps it: the
// objection's form goes with it as its PDF when it brings none of its own,
// and a sending the service took leaves a filing record of kind 10
// (kltAbgabeDaten::VorgangEinspruchAuthentifiziert) whose documents of kind 2
// are the PDFs sent.
#include "elsterapi.h"

#include <platform/cloud/kltabataxcore.h>
#include <platform/core/projektindex.h>

#include <QJsonObject>
#include <QList>

// The objection record of the data, in the form of the ELSTER objection
// (kltElsterEinspruchData::toJsonObject), producer included.
QJsonObject klt_abaEinspruchJson(const kltABAEinspruchData& data, ProjektIndex caseIndex = ProjektIndex::activeIndex());

// Sends the objection with the core; gesendet (when given) receives the
// bytes of the PDFs the service took, in their order (empty on failure).
kltABATaxCoreResult klt_abaSendEinspruch(kltABATaxCore& core, const QString& userId, const QString& caseAccountId,
                                         const QString& personText, kltABAEinspruchData& data,
                                         QList<ElsterAPI::PDFFile>* gesendet = nullptr,
                                         ProjektIndex caseIndex = ProjektIndex::activeIndex());
