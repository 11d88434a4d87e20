/*
 * Turns the name of a special action into a number and picks the first dialog for the active
 * program mode. The number is simply the place in one fixed list, which indexOf searches from the
 * front, so the order of that list is part of the interface. The start dialog is chosen
 * separately, from the project's mode alone.
 */
#include <mainapp/commands/namedactions.h>

#include <platform/core/project.h>

namespace NamedActions {

const QStringList& names()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A name inserted in the middle shifts every later position; "switch2Form" is at 3 now.
    static const QStringList list = {
        QStringLiteral("gotoLastForm"),
        QStringLiteral("switch2SPandLastDLG"),
        QStringLiteral("switch2SBandLastDLG"),
        QStringLiteral("switch2Form"),
        QStringLiteral("switch2InterviewandLastDLG"),
        QStringLiteral("bearbeitungStarten"),
        QStringLiteral("bearbeitungFortsetzen"),
        QStringLiteral("interviewStarten"),
        QStringLiteral("endInterviewandLastDLG"),
        QStringLiteral("endInterviewandOptimize"),
        QStringLiteral("endInterviewandPrint"),
        QStringLiteral("switch2SPORSBandLastDLG"),
        QStringLiteral("switch2SPandStart"),
        QStringLiteral("switch2SBandStart"),
        QStringLiteral("switch2FORMandStart"),
        QStringLiteral("syncReb001ContactsWithOutlook"),
        QStringLiteral("syncReb001AppointmentsWithOutlook"),
        QStringLiteral("importdravikumsaetze"),
        QStringLiteral("importfernwoumsaetze"),
        QStringLiteral("importrebcsv"),
        QStringLiteral("importrebcsvart"),
        QStringLiteral("exportRebCsvKundenFuerSerienbriefe"),
        QStringLiteral("saldovortraegeaendern"),
        QStringLiteral("kxabgabecheckliste"),
        QStringLiteral("kxTachoOpen"),
        QStringLiteral("kxTachoMerken"),
        QStringLiteral("kxTachoVerwerfen"),
        QStringLiteral("kxPlanspielAus"),
        QStringLiteral("kxPlanspielAn"),
        QStringLiteral("openFormularjustierung"),
        QStringLiteral("createBaseDocx"),
        QStringLiteral("restoreBaseDocx"),
        QStringLiteral("editBaseDocx"),
        QStringLiteral("hideHowtoVideo"),
        QStringLiteral("openvasteinrichtung"),
        QStringLiteral("openvastelstereinrichtung"),
        QStringLiteral("openastelstereinrichtung"),
        QStringLiteral("openpatternletter"),
    };
    return list;
}

int indexOf(const QString& name)
{
    // Both sides are lowered for the comparison: "SWITCH2FORM" gives 3, but "switch2Form " with a
    // trailing blank gives -1.
    const QString wanted = name.toLower();
    const QStringList& list = names();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).toLower() == wanted)
            return i;
    return -1;
}

QString startDialogPath()
{
    // The first test that succeeds wins, so the order matters if several modes are active; the
    // last return serves all remaining modes.
    if (KLT::Project::isModiActive(GEF_ONLY))
        return QStringLiteral("GEF_AA[M]\\GEF0001");
    if (KLT::Project::isModiActive(UST | GEWST | USTVA))
        return QStringLiteral("KONT[M]\\STAMM001");
    if (KLT::Project::isModiActive(MINIJOB))
        return QStringLiteral("ZMM_PRIVAT[M]\\ZMM0001(16)");
    if (KLT::Project::isModiActive(ZUZAHLUNG))
        return QStringLiteral("ZMZ[M]\\ZMZ0001[0]");
    return QStringLiteral("AA[M]\\AA0001");
}

} // namespace NamedActions
