/*
 * Fills the assessment table of one person, either from a transmitted assessment or for entry by
 * hand, and then refreshes its views and tax differences. The options choose the path: a
 * transmitted one rebuilds the table and carries its objections over, while the manual one keeps
 * an existing table. Both read the main table first, then its sub-tables. Every path returns 1, so
 * the result does not tell whether a table was filled.
 */
#include "bescheidsektionen.h"

#include <platform/core/datenbase.h>
#include <platform/core/optionsglobal.h>
#include <platform/forms/bescheidtabellen.h>

namespace KLT {
namespace BescheidSektionen {

namespace {
// A missing dictionary and a null entry both give the caller's default.
int zahl(kxOptionsDict* dict, const char* key, int absent)
{
    if (!dict)
        return absent;
    const DatenTyp v = dict->getData(QString::fromLatin1(key));
    return v.isNull() ? absent : v.toInt();
}

void setManuell(int on)
{
    kxOptionsGlobal::updateOptionDataNotPersistent(on, QStringLiteral("BescheidpruefungManuell"),
                                                   QStringLiteral("Private"));
}
} // namespace

int initManualBescheidDialogData(DatenBase* root, kxOptionsDict* dict)
{
    const int rueck = zahl(dict, KeyRueckuebermittlung, 0);
    const int anzahl = zahl(dict, KeyAnzahl, 0);
    const int besitzer = zahl(dict, KeyBesitzer, 3);
    const int build = zahl(dict, KeyBuild, 0);
    if (!root)
        return 1;
    const QString pfad = Bds003_::pfad(besitzer);
    // May give null, above all when creation is not requested, so callers test the result.
    auto finden = [&](bool anlegen) {
        return dynamic_cast<Bds003_*>(root->GetDB(pfad, anlegen, true, anlegen, false));
    };
    Bds003_* table = nullptr;
    // With rueck 1, anzahl 0 and build 0 neither branch runs and the table stays null; build 1
    // would take the manual branch.
    if (dict && rueck != 0 && anzahl > 0) {
        QList<TBescheidEinspruch> einsprueche;
        // The objections are copied out before the old table is released, because they are set
        // again on its successor.
        if (Bds003_* alt = finden(false)) {
            einsprueche = alt->getEinsprueche();
            DatenBase* record = alt;
            DatenBase::release(record);
        }
        table = finden(true);
        if (table) {
            table->setLesemodus(2);
            table->readDaten(0, table, table->variablenNamen(), true, false);
            for (const QString& name : Bds003_::unterTabellen())
                if (auto* sub = dynamic_cast<BdsTabelle_*>(table->GetDB(name, true, true, true)))
                    table->readDaten(0, sub, sub->variablenNamen(), true, false);
            table->readSteuerbescheid();
            if (!einsprueche.isEmpty())
                table->setEinsprueche(einsprueche);
        }
    } else if (!dict || rueck == 0 || (anzahl == 0 && build != 0)) {
        // Stays true only for a table created here.
        bool neu = true;
        table = finden(false);
        if (build == 0) {
            if (!table)
                return 1;
            neu = false;
        } else if (table) {
            neu = false;
        } else {
            table = finden(true);
            if (!table)
                return 1;
        }
        table->setLesemodus(0);
        // The early returns lie before this point, so none of them can leave the flag at 1.
        setManuell(1);
        table->readDaten(1, table, table->variablenNamen(), neu, false);
        // With "build_bds3" the sub-tables of a paper assessment may be made
        // too: the values to enter by hand live in them.
        for (const QString& name : Bds003_::unterTabellen())
            if (auto* sub = dynamic_cast<BdsTabelle_*>(table->GetDB(name, build != 0, true, build != 0)))
                table->readDaten(1, sub, sub->variablenNamen(), neu, false);
        setManuell(0);
    }
    if (table) {
        table->CreateViews(true);
        table->calcDeltaSteuer();
    }
    return 1;
}

} // namespace BescheidSektionen
} // namespace KLT
