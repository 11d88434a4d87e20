#pragma once
// The two records that answer which kinds of income a case has, by the
// numbering of the income-tax law: 1 agriculture and forestry, 2 trade,
// 3 self-employment, 4 employment, 5 capital, 6 letting, 7 other income
// (pensions). docs/formats.md, "Income kinds".
//
// Sts0003_ (the wage-tax certificate, "Ad_[M]\Sts0000_\Sts0003_") derives
// them from the filled topics of the form set. Ob0002_ (the receipt
// overview, "Ad_[M]\Ob0000_\Ob0002_") names them by its entries "Beleg{n}"
// (variables Einkunftsart 1..7 and Besitzer 1 or 2). The certificate's
// marker flag says it came from the tax office's pre-filled data; then, or
// without a receipt overview, the certificate answers.
#include <platform/core/datenbase.h>

class Sts0003_ : public DatenBase
{
public:
    // Set by the takeover of pre-filled data (record flag, kept in the case file).
    static constexpr quint32 FlagAusVorausgefuellterErklaerung = 0x00010000u;

    Sts0003_();
    bool isAusVorausgefuellterErklaerung() const { return hasFlag(FlagAusVorausgefuellterErklaerung); }
    void setAusVorausgefuellterErklaerung(bool on);

    // Whether the case holds income of the kind for the owner (1, 2, or 3 for either).
    bool hasEinkunftsart(int kind, int owner) const;
    // Whether every kind of income chosen in the active case's theme filter
    // has its topic filled; true when none is chosen, false without a case.
    static bool allEinkunftsartenFilled();

    // The filled topics of a case (its root) for a kind and owner.
    static bool isFilled(const DatenBase* caseRoot, int kind, int owner);
};

class Ob0002_ : public DatenBase
{
public:
    Ob0002_();
    bool hasEinkunftsart(int kind, int owner) const;
};
