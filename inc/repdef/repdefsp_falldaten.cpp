// Case data macros of the person handler: "$OWNERNAME", "$LASTPRINTTIMESTAMP",
// "$PERSONICONNAME" and "$GETBUNDESLAND".
#include "repdefsp.h"

#include <steuer/assfunc.h>

#include <platform/core/datehelper.h>
#include <platform/core/parserexpression.h>
#include <platform/core/parserstringhelper.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/elster/abgabe.h>
#include <platform/system/log.h>

namespace {

const char* const kSource = "inc/repdef/repdefsp";

void ownerName(RepNode* node, const QString& parameter)
{
    node->setDone(false);
    QString indexText, rest, modifier, format;
    StringHelper::separate(parameter, QStringLiteral(","), indexText, rest, false, 0);
    StringHelper::separate(rest, QStringLiteral(","), modifier, format, false, 0);
    const int index = indexText.toInt(nullptr, 10);
    if (indexText != QLatin1String("0") && indexText != QLatin1String("1"))
        klt_logAssert(kSource, __LINE__, QStringLiteral("index == 0 || index == 1 nur Index 0 oder 1 möglich"));
    if (modifier.isEmpty())
        modifier = QStringLiteral("p");
    QString label;
    if (kx_execute(QStringLiteral("getPN(getBeideEintragen)"), nullptr) != 0) {
        if (modifier == QLatin1String("n") || modifier == QLatin1String("e"))
            label = index == 0 ? QStringLiteral("$STEUERPFLICHTIGER") : QStringLiteral("$EHEPARTNER");
        else if (modifier == QLatin1String("sn"))
            label = index == 0 ? QStringLiteral("Stpfl.") : QStringLiteral("Partner");
        else if (modifier == QLatin1String("p"))
            label = QStringLiteral("$PERSON(") + indexText + QLatin1Char(')');
        else
            klt_logAssert(kSource, __LINE__, QStringLiteral("unbekannter Modifyer: %1").arg(modifier));
    }
    node->clearDest();
    if (label.isEmpty())
        return;
    node->setDest(format.isEmpty() ? label : QString(format).replace(QLatin1String("%1"), label));
}

void lastPrintTimestamp(RepNode* node, const QString& parameter, const ProjektIndex& index)
{
    if (!KLT::Project::isModiActive(0x10035) && !KLT::Project::isModiActive(0x100) && !KLT::Project::isModiActive(0x80)
        && !KLT::Project::isModiActive(8) && !KLT::Project::isModiActive(0x200)) {
        node->clearDest();
        return;
    }
    int kind = 3;
    const PersonenList* list = PN(index, 0);
    BesitzerType person = list ? list->getDefaultAbgabeBesitzer() : BESITZER_STPFL;
    bool withTime = true;
    const QStringList parts = parameter.split(QLatin1Char(','), QString::SkipEmptyParts);
    if (!parts.isEmpty()) {
        kind = parts.at(0).toInt(nullptr, 10);
        if (kind == 0)
            klt_logAssert(kSource, __LINE__, QStringLiteral("sel"));
    }
    if (parts.size() > 1)
        person = Besitzer::fromString(parts.at(1).left(1), person);
    if (parts.size() > 2 && parts.at(2) == QLatin1String("DATE"))
        withTime = false;
    // Outside the income-tax modes the records of both persons count.
    if (!KLT::Project::isModiActive(0x10035))
        person = BESITZER_KEINER;
    const AbgabeContainer records(index);
    kltAbgabeDaten record;
    switch (kind) {
    case 1:
        record = records.getLastAbgabe(kltAbgabeDaten::VorgangFormular, person);
        node->setDestLiteral(QStringLiteral("noch nicht gedruckt"));
        break;
    case 2:
        record = records.getLastAbgabe(QList<int>{1, 8}, person);
        node->setDestLiteral(QStringLiteral("noch nicht gesendet"));
        break;
    case 3:
        record = records.getLastAbgabe(QList<int>{1, 8, 2}, person);
        node->setDestLiteral(QStringLiteral("noch nicht gedruckt oder gesendet"));
        break;
    default:
        return;
    }
    const QDateTime when = record.getZeitpunkt();
    if (!when.date().isValid() || !when.time().isValid())
        return;
    const QString date = DateHelper::getString(zDate(when.date()));
    node->setDestLiteral(withTime ? QStringLiteral("%1 %2").arg(date, when.time().toString(QStringLiteral("HH:mm:ss")))
                                  : date);
}

QString simplified(const QString& text)
{
    return text.simplified();
}

void personIconName(RepNode* node, const QString& parameter)
{
    QString word, prefix;
    StringHelper::separate(parameter, QStringLiteral(","), word, prefix, false, 0);
    word = simplified(word);
    prefix = simplified(prefix);
    int person = 1;
    if (word == QLatin1String("FRAU") || word == QLatin1String("F") || word == QLatin1String("2"))
        person = 2;
    else if (word == QLatin1String("MANNFRAU") || word == QLatin1String("BEIDE") || word == QLatin1String("B")
             || word == QLatin1String("MF") || word == QLatin1String("3"))
        person = 3;
    const int k = kx_execute(QStringLiteral("getPN(getGeschlechterKombination)"), nullptr);
    QString icon;
    if (person == 3)
        icon = k == 1 ? QStringLiteral("MANNMANN") : k == 2 ? QStringLiteral("FRAUFRAU") : QStringLiteral("MANNFRAU");
    else if (person == 2)
        icon = k == 1 ? QStringLiteral("MANN2") : QStringLiteral("FRAU");
    else
        icon = k == 2 ? QStringLiteral("FRAU2") : QStringLiteral("MANN");
    node->setDest(prefix + icon);
}

} // namespace

bool repdefCaseData(RepNode* node, const QString& parameter, const ProjektIndex& index)
{
    switch (node->getAction()) {
    case 100:
        ownerName(node, parameter);
        return true;
    case 25:
        lastPrintTimestamp(node, parameter, index);
        return true;
    case 28:
        personIconName(node, parameter);
        return true;
    case 27:
        node->setDest(QStringLiteral("$VAL(getBundesland(%1))").arg(parameter));
        return true;
    default:
        return false;
    }
}
