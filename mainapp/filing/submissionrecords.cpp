#include <mainapp/filing/submissionrecords.h>

#include <platform/core/address.h>
#include <platform/core/bundesland.h>
#include <platform/core/datenbase.h>
#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxnaviview.h>
#include <platform/imports/statementreader.h>
#include <platform/services/interaction.h>

#include <QHash>

namespace QuonNavigation {

QString pageTitle(const QString& title)
{
    if (!title.contains(QLatin1Char('$')))
        return title;
    return kx_macroPlain(kx_replaceMacroText(title, nullptr, nullptr));
}

bool isSpouseNode(const kxNaviNode& node)
{
    return node.owner == 2 || node.dataPath.startsWith(QLatin1String("Aa_[M]\\Aa0006_"))
        || node.dataPath.contains(QLatin1String("_[F]"));
}

bool isJointTwin(const kxNaviTree_& tree, const kxNaviNode& node)
{
    // "AA[B]" beside "AA[M]": the page both persons of a joint return share.
    const int at = node.path.indexOf(QLatin1String("[B]"));
    if (node.parent >= 0 || at <= 0 || at + 3 != node.path.size())
        return false;
    return tree.findByPath(node.path.left(at) + QLatin1String("[M]")) != nullptr;
}

void applyPersonRules(kxNaviTree_* tree)
{
    if (!tree)
        return;
    PersonenList* pn = PN(ProjektIndex::activeIndex(), 0);
    const bool ehegatte = pn && pn->DarfDatenDesEhegattenEintragen();
    for (int i = 0; i < tree->nodes().size(); ++i) {
        kxNaviNode* node = tree->nodeAt(i);
        node->title = pageTitle(node->title);
        if ((isSpouseNode(*node) || isJointTwin(*tree, *node)) && !ehegatte)
            node->visible = false;
    }
}

namespace {
// The field prefix of the taxpayer's (aa1_) or the spouse's (aa6_) record
// of the path; empty for any other record.
QString personFieldPrefix(const QString& path)
{
    if (path.startsWith(QLatin1String("Aa_[M]\\Aa0001_"), Qt::CaseInsensitive))
        return QStringLiteral("aa1_");
    if (path.startsWith(QLatin1String("Aa_[M]\\Aa0006_"), Qt::CaseInsensitive))
        return QStringLiteral("aa6_");
    return QString();
}
} // namespace

bool changesPersons(const QString& path)
{
    return !personFieldPrefix(path).isEmpty();
}

bool completeFromPostcode(DatenBase* root, const QString& path)
{
    if (!root)
        return false;
    const QString prefix = personFieldPrefix(path);
    if (prefix.isEmpty())
        return false;
    DatenBase* person = root->GetDB(path, false, true, false, false);
    const Variable* plz = person ? person->getVar(prefix + QStringLiteral("PLZ")) : nullptr;
    if (!plz || !plz->isNotEmptyValue())
        return false;
    QString ort;
    if (const Variable* town = person->getVar(prefix + QStringLiteral("Ort")))
        ort = town->value().toQString();
    const bool hadTown = !ort.isEmpty();
    bundeslandTYPE land = KEINBUNDESLAND;
    // A region shared by several states does not tell the state: the user's choice stays.
    if (!KLT::Address::getOrtUndLandFromPlz(plz->value().toQString().trimmed(), ort, land) || land == KEINBUNDESLAND)
        return false;
    bool changed = false;
    Variable* state = person->getVar(prefix + QStringLiteral("Bundesland"), QString(), true);
    if (state && state->value().toInt() != int(land)) {
        state->setValue(DatenTyp(int(land)));
        changed = true;
    }
    if (!hadTown && !ort.isEmpty()) {
        if (Variable* town = person->getVar(prefix + QStringLiteral("Ort"), QString(), true)) {
            town->setValue(DatenTyp(ort));
            changed = true;
        }
    }
    // The tax office lies in the taxpayer's state unless the user said otherwise.
    if (prefix == QLatin1String("aa1_")) {
        DatenBase* office = root->GetDB(QStringLiteral("Ad_[M]\\Ad0031_"), true, true, true);
        Variable* officeState = office ? office->getVar(QStringLiteral("ad31_Bundesland.Beide"), QString(), true) : nullptr;
        if (officeState && !officeState->isNotEmptyValue()) {
            officeState->setValue(DatenTyp(int(land)));
            changed = true;
        }
    }
    if (changed)
        person->SetSichernNoetig();
    return changed;
}

namespace {
// The person's postcode whose state was asked last, by case and record: a
// change of another field of the record asks no second time.
QHash<QString, QString>& askedPostcodes()
{
    static QHash<QString, QString> asked;
    return asked;
}
} // namespace

bool askStateForPostcode(QWidget* parent, DatenBase* root, const QString& path)
{
    if (!root)
        return false;
    const QString prefix = personFieldPrefix(path);
    if (prefix.isEmpty())
        return false;
    DatenBase* person = root->GetDB(path, false, true, false, false);
    const Variable* plzVar = person ? person->getVar(prefix + QStringLiteral("PLZ")) : nullptr;
    const QString plz = plzVar ? plzVar->value().toQString().trimmed() : QString();
    QString ort;
    bundeslandTYPE land = KEINBUNDESLAND;
    const QString key = QString::number(quintptr(root), 16) + QLatin1Char('|') + prefix;
    if (plz.isEmpty() || !KLT::Address::getOrtUndLandFromPlz(plz, ort, land) || land != KEINBUNDESLAND) {
        askedPostcodes().remove(key);
        return false;
    }
    const auto seen = askedPostcodes().constFind(key);
    if (seen != askedPostcodes().constEnd() && *seen == plz)
        return false;
    const bool firstSeen = seen == askedPostcodes().constEnd();
    askedPostcodes().insert(key, plz);
    Variable* state = person->getVar(prefix + QStringLiteral("Bundesland"), QString(), true);
    if (!state)
        return false;
    // The town of a postcode that belongs to one town alone fills an empty
    // town field; any other town is left to the user.
    bool changed = false;
    if (!ort.isEmpty()) {
        Variable* town = person->getVar(prefix + QStringLiteral("Ort"), QString(), true);
        if (town && !town->isNotEmptyValue()) {
            town->setValue(DatenTyp(ort));
            person->SetSichernNoetig();
            changed = true;
        }
    }
    // The first change of a case's record whose state is that of the
    // region's main town (as chosen or proposed before): nothing to ask.
    if (firstSeen && state->value().toInt() == int(KLT::Address::landDerRegion(plz)))
        return changed;
    // Proposed: the state already chosen, else the one of the region's main town.
    int proposed = state->value().toInt();
    if (proposed < BADENWUERTTEMBERG || proposed > THUERINGEN)
        proposed = KLT::Address::landDerRegion(plz);
    QStringList states;
    for (int l = BADENWUERTTEMBERG; l <= THUERINGEN; ++l)
        states << KLT::global::MapBundeslandTypeToBundeslandName(l, true);
    bool ok = false;
    const QString chosen = KltServices::Interaction::getItem(
        parent, QStringLiteral("Bundesland zur Postleitzahl"),
        QStringLiteral("Die Postleitzahl %1 gehört zu einer Region, die in mehreren Bundesländern liegt. "
                       "In welchem Bundesland liegt die Wohnung?")
            .arg(plz),
        states, qMax(0, proposed - BADENWUERTTEMBERG), &ok);
    const int choice = states.indexOf(chosen);
    if (!ok || choice < 0)
        return changed;
    const int chosenState = BADENWUERTTEMBERG + choice;
    if (state->value().toInt() != chosenState) {
        state->setValue(DatenTyp(chosenState));
        changed = true;
    }
    // The tax office lies in the taxpayer's state unless the user said otherwise.
    if (prefix == QLatin1String("aa1_")) {
        DatenBase* office = root->GetDB(QStringLiteral("Ad_[M]\\Ad0031_"), true, true, true);
        Variable* officeState = office ? office->getVar(QStringLiteral("ad31_Bundesland.Beide"), QString(), true) : nullptr;
        if (officeState && !officeState->isNotEmptyValue()) {
            officeState->setValue(DatenTyp(chosenState));
            changed = true;
        }
    }
    if (changed)
        person->SetSichernNoetig();
    return changed;
}

bool completeFromIban(DatenBase* root, const QString& path)
{
    if (!root || !path.startsWith(QLatin1String("Bk_["), Qt::CaseInsensitive))
        return false;
    DatenBase* account = root->GetDB(path, false, true, false, false);
    const Variable* iban = account ? account->getVar(QStringLiteral("IBAN")) : nullptr;
    if (!iban || !iban->isNotEmptyValue())
        return false;
    const QString number = iban->value().toQString();
    bool changed = false;
    // Bank name and BIC of a German IBAN from the bank code data; what the
    // user typed there stays.
    const auto fill = [account, &changed](const QString& field, const QString& value) {
        Variable* v = account->getVar(field, QString(), true);
        if (v && !v->isNotEmptyValue() && !value.isEmpty()) {
            v->setValue(DatenTyp(value));
            changed = true;
        }
    };
    fill(QStringLiteral("Kreditinstitut"), KLT::BankStatementReader::bankName(number));
    fill(QStringLiteral("BIC"), KLT::BankStatementReader::bankBic(number));
    if (changed)
        account->SetSichernNoetig();
    return changed;
}

} // namespace QuonNavigation
