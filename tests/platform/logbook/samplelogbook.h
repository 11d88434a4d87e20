#pragma once
// A small logbook: one driver, three places, a route, a car with two trips
// to a customer and back (68 km each) and a fuel receipt of the cost list.
#include <platform/logbook/fabuglobal.h>

inline bool writeSampleLogbook(FabuGlobal& fabu)
{
    if (!fabu.createCostTables())
        return false;
    FabuGlobal::Fahrer lina;
    lina.name = QStringLiteral("Berger");
    lina.vorname = QStringLiteral("Lina");
    lina.strasse = QStringLiteral("Hafenstraße 3");
    lina.plz = QStringLiteral("20457");
    lina.ort = QStringLiteral("Hamburg");
    const int fahrer = fabu.add(lina);
    auto ort = [&fabu](const char* name, int art) {
        FabuGlobal::Ort o;
        o.bezeichnung = QString::fromUtf8(name);
        o.art = art;
        return fabu.add(o);
    };
    const int buero = ort("Büro Hafenstraße", 1);
    const int wohnung = ort("Wohnung", 2);
    const int kunde = ort("Kunde Lübeck", 0);
    FabuGlobal::Route route;
    route.start = buero;
    route.ziel = kunde;
    route.ueber = QStringLiteral("A1");
    route.entfernung = 68;
    FabuGlobal::Fahrzeug car;
    car.kennzeichen = QStringLiteral("HH-LB 2019");
    car.marke = QStringLiteral("Kombi");
    car.anfangskilometerstand = 12000;
    car.standardFahrer = fahrer;
    const int fahrzeug = fabu.add(car);
    auto trip = [&](int start, int ziel, const QDateTime& ab, const QDateTime& an, qint64 von, qint64 bis) {
        FabuGlobal::Fahrt t;
        t.fahrzeug = fahrzeug;
        t.fahrer = fahrer;
        t.start = start;
        t.ziel = ziel;
        t.zweck = QStringLiteral("Kundentermin");
        t.abfahrt = ab;
        t.ankunft = an;
        t.kmAbfahrt = von;
        t.kmAnkunft = bis;
        return fabu.add(t);
    };
    const QDate day(2019, 2, 4);
    return fahrer > 0 && wohnung > 0 && fabu.add(route) > 0 && fahrzeug > 0
           && trip(buero, kunde, QDateTime(day, QTime(8, 0)), QDateTime(day, QTime(9, 10)), 12000, 12068) > 0
           && trip(kunde, buero, QDateTime(day, QTime(15, 0)), QDateTime(day, QTime(16, 5)), 12068, 12136) > 0
           && fabu.addBeleg(QDate(2019, 2, 10), QStringLiteral("Tanken"), 6850) > 0;
}
