/*
 * Supplies a fixed certificate record and a writer that stores such a record as JSON below a case
 * folder, named after the record's id.
 */
#pragma once
// A wage-tax certificate of the VaSt tests and the test-certificate folder
// beside a case (<folder>/VaSt/<id>.json).
#include <platform/elster/belegabruf.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>

inline kltVaStDaten vaStLohnsteuerBeleg()
{
    kltVaStDaten d;
    d.id = QStringLiteral("LStB-2018-1");
    d.art = QStringLiteral("Lohnsteuerbescheinigung");
    d.datenuebermittler = QStringLiteral("Muster GmbH");
    d.uebermittelt = QDate(2019, 2, 10);
    d.jahr = 2018;
    d.werte = {{QStringLiteral("Bruttoarbeitslohn"), 4235000}, {QStringLiteral("Lohnsteuer"), 612344}};
    return d;
}

inline bool writeVaStBelegFile(const QString& caseFolder, const kltVaStDaten& d)
{
    // The result is not looked at: without the folder, open() fails below and the function returns
    // false.
    QDir(caseFolder).mkpath(QStringLiteral("VaSt"));
    QFile f(caseFolder + QStringLiteral("/VaSt/") + d.id + QStringLiteral(".json"));
    return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(d.toJsonObject()).toJson()) > 0;
}
