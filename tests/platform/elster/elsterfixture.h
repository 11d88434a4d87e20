#pragma once
// A case like the sample case (2018, a married couple, one child) in the
// active slot, and the options that point the transport at a test spool.
#include <platform/core/datenbase.h>
#include <platform/core/optionsglobal.h>
#include <tests/platform/elster/taxofficerun.h>
#include <tests/support/casestate.h>

namespace ElsterTest {

inline Steuer* fillSampleCase()
{
    QuonTest::resetCaseState();
    GlobalInst::instance().setSteuerjahr(2018);
    Steuer* s = kx_neuesProjekt(0);
    s->setModi(EST);
    s->setSteuerjahr(2018);
    auto set = [s](const QString& path, const QString& name, const DatenTyp& value) {
        s->GetDB(path, true)->getVar(name, QString(), true)->setValue(value);
    };
    const QString stpfl = QStringLiteral("Aa_[M]\\Aa0001_");
    set(stpfl, QStringLiteral("aa1_Vorname"), QStringLiteral("Erika"));
    set(stpfl, QStringLiteral("aa1_Name"), QStringLiteral("Musterfrau"));
    set(stpfl, QStringLiteral("aa1_Geburtsdatum"), zDate(QDate(1980, 5, 17)));
    set(stpfl, QStringLiteral("aa1_PLZ"), QStringLiteral("10115"));
    set(stpfl, QStringLiteral("aa1_Familienstand"), DatenTyp(1));
    // What the office needs: identification numbers and the tax number.
    set(stpfl, QStringLiteral("aa1_IdentifikationsnummerString"), QStringLiteral("86095742719"));
    set(QStringLiteral("Ad_[M]\\Ad0031_"), QStringLiteral("ad31_Steuernummer.Beide"), QStringLiteral("21/815/08150"));
    const QString ehegatte = QStringLiteral("Aa_[M]\\Aa0006_");
    set(ehegatte, QStringLiteral("aa6_Vorname"), QStringLiteral("Max"));
    set(ehegatte, QStringLiteral("aa6_Name"), QStringLiteral("Musterfrau"));
    set(ehegatte, QStringLiteral("aa6_Geburtsdatum"), zDate(QDate(1978, 9, 2)));
    set(ehegatte, QStringLiteral("aa6_IdentifikationsnummerString"), QStringLiteral("47110815129"));
    const QString lohn = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_");
    set(lohn, QStringLiteral("Bruttoarbeitslohn"), EuroType::fromCents(4235000));
    set(lohn, QStringLiteral("Lohnsteuer"), EuroType::fromCents(612344));
    set(QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn"), EuroType::fromCents(2810000));
    set(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), QStringLiteral("ki1_Vorname"), QStringLiteral("Lina"));
    return s;
}

inline void setSpool(const QString& spool, int answerMs = 20000)
{
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(spool), QStringLiteral("ElsterSpool"), QStringLiteral("Printer"));
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(answerMs), QStringLiteral("ElsterAntwortZeit"),
                                                   QStringLiteral("Printer"));
}

// The start of each test against the local tax office: the case above
// fresh, the transport on the office's spool, nothing received before.
inline void freshCaseFor(const TaxOfficeRun& office)
{
    fillSampleCase();
    setSpool(office.spool());
    office.forget();
}

} // namespace ElsterTest
