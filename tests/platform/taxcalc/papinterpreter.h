#pragma once
// A small interpreter of the finance administration's wage-tax flow charts
// (tests/platform/taxcalc/pap/Lohnsteuer<year>.xml): it reads the chart's
// inputs, constants and methods and runs them as written, so the tests get
// their expected wage tax from the chart itself and not from the program.
//
// The charts' pseudo-code is Java with BigDecimal; the interpreter computes in
// exact fractions and rounds only where the chart says so (setScale, divide
// with a scale), with ROUND_DOWN towards zero and ROUND_UP away from zero.
// A sum of two literals inside BigDecimal.valueOf (the employer's health rate
// "0.0055+0.07") is taken as the exact decimal sum the law means.
#include <QHash>
#include <QString>
#include <QVector>

#include <memory>

namespace Pap {

// An exact fraction n/d, d > 0.
struct Zahl {
    __int128 n = 0;
    __int128 d = 1;
    static Zahl ganz(qint64 v) { return Zahl{v, 1}; }
    static Zahl dezimal(const QString& text);  // "0.0755", "-3", "1.0"
    qint64 ganzzahl() const { return qint64(n / d); }  // towards zero
};

struct Knoten;
struct Anweisung;

class Ablaufplan
{
public:
    // Reads the chart; false (with fehler()) when it cannot be read or parsed.
    bool lade(const QString& pfad);
    QString fehler() const { return m_fehler; }

    // Sets every variable to its default, the inputs to 0 unless given one.
    void zuruecksetzen();
    void setze(const QString& name, const Zahl& wert) { m_werte[name] = wert; }
    void setze(const QString& name, qint64 wert) { m_werte[name] = Zahl::ganz(wert); }
    Zahl wert(const QString& name) const { return m_werte.value(name); }
    // Runs MAIN; false (with fehler()) on a construct the interpreter lacks.
    bool rechne();

private:
    friend struct Auswerter;
    bool fuehreAus(const QVector<std::shared_ptr<Anweisung>>& liste, int tiefe);

    QHash<QString, Zahl> m_werte;
    QHash<QString, std::shared_ptr<Knoten>> m_vorgaben;
    QHash<QString, QVector<Zahl>> m_tabellen;
    QHash<QString, QVector<std::shared_ptr<Anweisung>>> m_methoden;
    QVector<std::shared_ptr<Anweisung>> m_main;
    QString m_fehler;
};

} // namespace Pap
