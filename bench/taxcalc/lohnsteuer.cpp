// Speed of the wage-tax computation: all six classes over a range of monthly
// wages, against the income-tax tariff alone on the same annual amounts.
#include <platform/taxcalc/lohnberechnung.h>
#include <platform/taxcalc/tarif.h>

#include <QElapsedTimer>
#include <QTextStream>

int main()
{
    QTextStream out(stdout);
    // Monthly wages from 500 € to 12,450 € in steps of 50 €, each class.
    const int wages = 240;
    const int rounds = 200;
    QElapsedTimer timer;
    qint64 sum = 0;
    timer.start();
    for (int r = 0; r < rounds; ++r)
        for (int klasse = 1; klasse <= 6; ++klasse)
            for (int i = 0; i < wages; ++i) {
                KLT::Lohnberechnung l;
                l.setJahr(2018 + r % 2);
                l.setSteuerklasse(klasse);
                l.setBrutto(EuroType::fromCents(50000 + 5000 * qint64(i)));
                l.setKirchensteuerSatz(9);
                l.rechnung();
                sum += l.getLohnsteuerLaufend().cents() + l.getSolidaritaetszuschlag().cents();
            }
    const qint64 lohnNs = timer.nsecsElapsed();
    timer.restart();
    for (int r = 0; r < rounds; ++r)
        for (int klasse = 1; klasse <= 6; ++klasse)
            for (int i = 0; i < wages; ++i)
                sum += Tarif::einkommensteuer(2018 + r % 2, 12 * (500 + 50 * qint64(i)), klasse == 3);
    const qint64 tarifNs = timer.nsecsElapsed();
    const double n = double(rounds) * 6 * wages;
    out << "wage-tax computations (6 classes, 240 wages): " << qint64(n * 1e9 / lohnNs) << " /s\n";
    out << "income-tax tariff alone on the same amounts:  " << qint64(n * 1e9 / qMax<qint64>(1, tarifNs)) << " /s\n";
    out << "(checksum " << sum << ")\n";
    return 0;
}
