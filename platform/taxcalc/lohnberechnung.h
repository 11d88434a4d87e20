#pragma once
// The wage tax of one current wage payment (§39b(2) EStG), with solidarity
// surcharge, church tax and the employee's social-insurance contributions.
// Money in whole cents; the steps and their rounding are in docs/taxcalc.md.
#include <platform/core/eurotype.h>

#include <QString>

namespace KLT {

class Lohnberechnung
{
public:
    // Payment periods (setLohnzahlungszeitraum).
    enum Zeitraum { Tag = 1, Monat = 2, Woche = 3, Jahr = 4 };
    // Health and care insurance types (setKVTyp, setPVTyp).
    enum KVArt { KVKeine = 0, KVGesetzlich = 1, KVPrivatMitZuschuss = 2, KVPrivat = 3 };
    // Pension and unemployment insurance types (setRVTyp, setAVTyp).
    enum RVArt { RVKeine = 0, RVGesetzlich = 1, RVGesetzlichOst = 2 };

    // Years whose amounts are known.
    static bool jahrBekannt(int year) { return year >= 2018 && year <= 2020; }
    // The average additional health rate of a known year in 1/100 % (0 otherwise).
    static int durchschnittlicherZusatzbeitrag(int year);

    // Gross wage of the payment period; a negative amount computes nothing.
    void setBrutto(const EuroType& brutto) { m_brutto = brutto.cents(); }
    // Tax class 1 to 6; any other computes nothing.
    void setSteuerklasse(int klasse) { m_klasse = klasse; }
    // 2018 to 2020; another year is refused by rechnung().
    void setJahr(int year) { m_jahr = year; }
    void setLohnzahlungszeitraum(int zeitraum) { m_zeitraum = zeitraum; }
    void setKVTyp(int typ) { m_kv = typ; }
    void setPVTyp(int typ) { m_pv = typ; }
    void setRVTyp(int typ) { m_rv = typ; }
    void setAVTyp(int typ) { m_av = typ; }
    // Children raised: no care surcharge for the childless (§55(3) SGB XI).
    void setPVKinderErzogen(bool on) { m_kinderErzogen = on; }
    // No entitlement to sick pay: the reduced health rate for the contribution.
    void setKVKAKG(bool on) { m_kvkakg = on; }
    // Care insurance in Saxony (a higher employee share).
    void setPVSachsen(bool on) { m_sachsen = on; }
    // Additional health contribution rate in hundredths of a percent (90 is
    // 0.9 %); unset: the average rate of the year.
    void setKVZusatzbeitrag(int hundertstelProzent) { m_kvz = hundertstelProzent; }
    // Private health and care premium a month (types 2 and 3).
    void setPKPV(const EuroType& monat) { m_pkpv = monat.cents(); }
    // Allowance of the year from the wage-tax card (§39a).
    void setFreibetragJahr(const EuroType& jahr) { m_freibetrag = jahr.cents(); }
    // Number of child allowances, in halves (3 is 1.5).
    void setKinderfreibetraegeHalbe(int halbe) { m_kfbHalbe = halbe; }
    // Church-tax rate in percent (8 or 9), 0 for none.
    void setKirchensteuerSatz(int prozent) { m_kistSatz = prozent; }

    int getSteuerklasse() const { return m_klasse; }
    int getJahr() const { return m_jahr; }
    int getLohnzahlungszeitraum() const { return m_zeitraum; }

    // Computes everything; false (all results 0, an error logged and kept
    // in fehler()) for an unknown year, class or period, or a negative gross
    // amount (or one beyond 10 billion euros).
    bool rechnung();
    // Why the last rechnung() computed nothing, in German; empty after success.
    QString fehler() const { return m_fehler; }

    // Results of the payment period.
    EuroType getLohnsteuerLaufend() const { return ct(m_lstLzz); }
    EuroType getSolidaritaetszuschlag() const { return ct(m_solzLzz); }
    EuroType getKirchensteuer() const { return ct(m_kistLzz); }
    EuroType getKirchensteuerBasis() const { return ct(m_bkLzz); }
    EuroType getRVBeitrag() const { return ct(m_rvBeitrag); }
    EuroType getAVBeitrag() const { return ct(m_avBeitrag); }
    EuroType getKVBeitrag() const { return ct(m_kvBeitrag); }
    EuroType getPVBeitrag() const { return ct(m_pvBeitrag); }
    EuroType getNetto() const { return ct(m_netto); }
    // Steps of the year.
    EuroType getJahresarbeitslohn() const { return ct(m_zre4j); }
    EuroType getArbeitnehmerPauschbetrag() const { return ct(m_anp); }
    EuroType getSonderausgabenPauschbetrag() const { return ct(m_sap); }
    EuroType getEntlastungsbetrag() const { return ct(m_efa); }
    EuroType getVorsorgeRV() const { return ct(m_vsp1); }
    EuroType getVorsorgeKVPV() const { return ct(m_vsp3); }
    EuroType getMindestvorsorge() const { return ct(m_vsp2); }
    EuroType getVorsorgepauschale() const { return ct(m_vsp); }
    EuroType getZuVersteuern() const { return ct(m_zve); }
    EuroType getLohnsteuerJahr() const { return ct(m_lstJahr); }
    EuroType getSolidaritaetszuschlagJahr() const { return ct(m_solzJahr); }

private:
    static EuroType ct(qint64 c) { return EuroType::fromCents(c); }
    void nullsetzen();
    // Annual tax of the taxable annual amount, whole euros.
    qint64 jahressteuer(qint64 zveCent) const;
    qint64 anteil(qint64 jahrCent) const;
    qint64 vorsorgepauschale(qint64 zre4vp);
    void sozialversicherung();

    qint64 m_brutto = 0;
    int m_klasse = 1;
    int m_jahr = 2018;
    int m_zeitraum = Monat;
    int m_kv = KVGesetzlich;
    int m_pv = KVGesetzlich;
    int m_rv = RVGesetzlich;
    int m_av = RVGesetzlich;
    bool m_kinderErzogen = true;
    bool m_kvkakg = false;
    bool m_sachsen = false;
    int m_kvz = -1;
    qint64 m_pkpv = 0;
    qint64 m_freibetrag = 0;
    int m_kfbHalbe = 0;
    int m_kistSatz = 0;

    int m_rechenjahr = 2018;
    QString m_fehler;
    qint64 m_zre4j = 0, m_anp = 0, m_sap = 0, m_efa = 0, m_kfb = 0;
    qint64 m_vsp1 = 0, m_vsp2 = 0, m_vsp3 = 0, m_vsp = 0, m_zve = 0;
    qint64 m_lstJahr = 0, m_jbmg = 0, m_solzJahr = 0;
    qint64 m_lstLzz = 0, m_solzLzz = 0, m_bkLzz = 0, m_kistLzz = 0;
    qint64 m_rvBeitrag = 0, m_avBeitrag = 0, m_kvBeitrag = 0, m_pvBeitrag = 0, m_netto = 0;
};

} // namespace KLT
