#pragma once
// The tax office's check of a VAT advance return: the period belongs to the
// year sent, the tax number has its form, the bases are whole euros and the
// advance payment sent is the one the bases and the input tax give.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace FinanzamtUStVA {

// The error lines ({code, text, feld}) of the data set; empty when it is taken.
QJsonArray pruefen(const QJsonObject& datensatz);
// The receipt's note for a return taken.
QString hinweis(const QJsonObject& datensatz);
// What the office notes of the return in its record.
QJsonObject protokoll(const QJsonObject& datensatz);

// The same for a recapitulative statement (data kind 8): its period, the
// own VAT id and each line's customer id and sum.
QJsonArray pruefenZM(const QJsonObject& datensatz);
QString hinweisZM(const QJsonObject& datensatz);
QJsonObject protokollZM(const QJsonObject& datensatz);

// The same for a wage-tax registration (data kind 7): its period, the tax
// number, the employees and the total of the taxes.
QJsonArray pruefenLStA(const QJsonObject& datensatz);
QString hinweisLStA(const QJsonObject& datensatz);

} // namespace FinanzamtUStVA
