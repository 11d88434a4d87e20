#pragma once
// The PDFs of the ELSTER transport (preview, main form, transmission
// report, print package), written with QPdfWriter from rich text.
#include "elsterapi.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class QPagedPaintDevice;

namespace ElsterPdf {

// A PDF of the rich text, titled.
QByteArray fromHtml(const QString& title, const QString& html);
// Prints the rich text on a device (a printer).
void printHtml(const QString& html, QPagedPaintDevice* device);

// The pieces: the fields of a data set as a table, a transmission report,
// a cover letter. Every value is escaped.
QString datensatzHtml(const QString& title, const QJsonObject& datensatz);
// The transfer ticket and the time of the transmission.
QString uebermittlungHtml(const ElsterAPI::SendingResponseData& response);
QString sendeberichtHtml(const QString& title, const ElsterAPI::SendingResponseData& response,
                         const QJsonObject& datensatz);
QString begleitschreibenHtml(const QString& name, int jahr);

} // namespace ElsterPdf
