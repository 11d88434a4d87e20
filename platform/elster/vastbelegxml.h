#pragma once
// A retrieved certificate as an XML file of ours (docs/formats.md,
// "Certificate XML files"), as a developer hands it to a stand-in tax
// office or compares it: the certificate's data set with its kind code,
// the person's tax identification number and a running number. Sample
// files of the eleven kinds have the same form with sample values.
#include "belegabruf.h"

#include <QString>
#include <QStringList>

namespace VaStBelegXml {

// The eleven kind codes in their order ("VaSt_Pers1", ..., "VaSt_ZUS").
const QStringList& kinds();
// The kind code of a certificate's kind ("Lohnsteuerbescheinigung" is
// "VaSt_LStB"); a kind without code stays as it is.
QString kindCode(const QString& art);
// The German name of a kind code; empty for an unknown code.
QString kindName(const QString& code);

// The file a certificate is written to: "<code>_<IdNr>_<n>.xml" ("ohneIdNr"
// for an empty number).
QString fileName(const QString& code, const QString& steuerIdNr, int lfdNr);
// Writes the certificate into the folder; false when the file could not
// be written (nothing is left behind then).
bool exportBeleg(const kltVaStDaten& beleg, const QString& steuerIdNr, int lfdNr, const QString& folder);
// Writes the sample file "Muster_<code>.xml" of a kind; false for an
// unknown kind or a file that could not be written.
bool createSample(const QString& code, const QString& folder);

} // namespace VaStBelegXml
