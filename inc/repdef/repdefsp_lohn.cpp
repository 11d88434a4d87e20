// "$GETFBSTEUER": a value of the case's wage-tax computation.
#include "repdefsp.h"

#include <platform/expressions/parserstringhelper.h>
#include <platform/system/log.h>
#include <platform/taxcalc/lohnsteuerbeide.h>

namespace {
// Looks up one variable of the wage-tax computation by name and writes its value into the macro
// node as literal text. The computation is reached through the node's project index; when it is
// missing, the node stays as it was. Text variables go in unchanged, while numbers are formatted
// with grouping and the wanted decimals and also settle the sign state of the node's replace
// definition.
const char* const kSource = "inc/repdef/repdefsp_lohn";
}

void RepStrFuncSpGetFbSteuer(RepNode* node, const QString& parameter)
{
    if (!node || parameter.isEmpty())
        return;
    ZeigeLohnsteuer* zeige = KLT::global::getLohnsteuerberechnungPtr_global(false, projektIndexFromNode(node));
    LohnsteuerBeide* beide = zeige ? zeige->LohnsteuerBerechnung() : nullptr;
    if (!beide)
        return;
    QString name, format;
    if (!StringHelper::separate(parameter, QStringLiteral(","), name, format))
        name = parameter;
    Variable* var = beide->getVar(name.trimmed());
    if (!var)
        klt_logAssert(kSource, __LINE__, QStringLiteral("var Variable %1 nicht gefunden").arg(name));
    // Cleared before the second test of var, so an unknown name leaves an empty text and not the
    // macro itself.
    node->setDest(QString());
    if (!var)
        return;
    if (!var->isNumber()) {
        node->setDestLiteral(var->toQString());
        return;
    }
    int decimals = 2;
    if (!format.isEmpty()) {
        bool ok = false;
        decimals = format.trimmed().toInt(&ok, 10);
        if (!ok) {
            klt_logAssert(kSource, __LINE__,
                          QStringLiteral("ok \n\n $GETFBSTEUER erwartet als Format ein Zahl. Format %1 ist kein Zahl "
                                         "für Nachkommastellen.\n\n")
                              .arg(format));
            decimals = 0;
        }
    }
    const EuroType x = var->toEuro();
    node->setDestLiteral(x.getText(decimals, EuroType::Grouping));
    // A state set earlier stays. Zero and null are tested before the sign, so POSITIV is left for
    // values above zero.
    if (ReplaceDefBase* table = node->getRepl(); table && table->getState() == ReplaceDefBase::STATE_UNSET)
        table->setState(x.isZero() || x.isNull() ? ReplaceDefBase::STATE_NULL
                        : x.cents() < 0          ? ReplaceDefBase::STATE_NEGATIV
                                                 : ReplaceDefBase::STATE_POSITIV);
}
