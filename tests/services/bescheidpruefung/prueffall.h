#pragma once
// A case with an assessment table whose check records a test sets directly,
// and a comparison definition given as XML text in place of the shipped one.
#include "bescheidfall.h"

#include <platform/forms/bescheidtabellen.h>
#include <platform/resources/resourcemodule.h>
#include <platform/system/log.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

struct PruefFall {
    PruefFall()
    {
        BescheidFall::mitBescheid(BescheidFall::neu(),
                                  BescheidFall::bescheid({{QStringLiteral("FestzusetzendeEinkommensteuer"), QStringLiteral("500000")}}));
        data.readBescheiddaten();
        table = data.getBds003();
        // Every record starts absent; a test brings in what it compares.
        if (table)
            for (const QString& name : table->alleVariablenNamen())
                table->getWerte(name)->set("Vorhanden", 0);
        KltPlatformApi::LogCapture::clear();
    }
    ~PruefFall() { KLT::global::kx_clearDBResourceOverrides(); }

    static void definition(const QString& body)
    {
        const QByteArray xml = (QStringLiteral("<steuerbescheidpruefung>") + body + QStringLiteral("</steuerbescheidpruefung>")).toUtf8();
        KLT::global::kx_setDBResourceOverride(QStringLiteral("qmisc19"), QStringLiteral("STEUERBESCHEIDPRUEFUNG"),
                                              QStringLiteral("XMLRES"), &xml);
    }

    // A present money record: assessed and program value in cents, status
    // (0 none, 1..4), relevant or not, read flag.
    TBescheidWerte* geld(const QString& name, qint64 amt, qint64 programm, int status, bool relevant = true,
                         bool gelesen = false)
    {
        TBescheidWerte* w = table ? table->getWerte(name) : nullptr;
        if (!w)
            return nullptr;
        w->set("Vorhanden", 1);
        w->set("AmtBetrag", EuroType::fromCents(amt));
        w->set("ProgrammBetrag", EuroType::fromCents(programm));
        w->set("Differenz", EuroType::fromCents(amt - programm));
        w->set("Status", status);
        w->set("RelevanzBetrag", relevant ? DatenTyp(EuroType::fromCents(amt - programm)) : DatenTyp());
        w->setGelesen(gelesen);
        w->setEinspruch(TBescheidWerte::EinspruchNein);
        return w;
    }

    static QStringList asserts()
    {
        QStringList texts;
        for (const KltPlatformApi::AssertRecord& r : KltPlatformApi::LogCapture::asserts())
            texts << r.text;
        return texts;
    }

    KLT::BescheidpruefungWizardData data{QString()};
    Bds003_* table = nullptr;
};
