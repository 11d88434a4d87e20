// Certificate retrieval (1430, 1439 to 1441), the list of retrieved
// certificates (1431), their takeover hints (1432) and the program-update
// check (1584 to 1587).
#include <mainapp/commands/commandids.h>
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/updatehooks.h>
#include <platform/core/caseprotocol.h>
#include <platform/core/datehelper.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/elster/elsterapi.h>
#include <platform/elstergui/belegabrufassistent.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxinet.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/kxupdate.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/appcontext.h>
#include <platform/services/guards.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>

#include <QApplication>

namespace {

// Group and key of the option that tells the assistant about an automatic run. It is written with
// the non-persistent update and put back to 0 after the run.
const QString Private = QStringLiteral("Private");
const QString Automatik = QStringLiteral("IDM_ELSTER_VAST_BELEGEABRUFASSISTENT_AUTOMATIK");

// An unset property counts as false. startCertificateRetrieval sets it back to false at its end.
bool glimoraNeueBelege(const QObject* window)
{
    const QVariant v = window->property("glimora-newbelege");
    return v.isValid() && v.toBool();
}

} // namespace

// The three numbered commands have a fixed kind. For cmd::Bescheinigungen the order of the tests
// matters: the flag for new certificates wins with 2, then a missing login or the component gives
// 1, and the rest is 0. Kind 3 never comes from here; startCertificateRetrieval raises 2 to 3.
int kxQvkMainWindow::belegabrufKind(quint16 id) const
{
    switch (id) {
    case 1439:
        return 0;
    case 1440:
        return 1;
    case 1441:
        return 2;
    case cmd::Bescheinigungen:
        if (glimoraNeueBelege(this))
            return 2;
        if (!kltAstLoginData::isAstActive() || kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_MIRAVEL")))
            return 1;
        return 0;
    default:
        return 0;
    }
}

// Asked only when new certificates are flagged. A false answer means the assistant is not started
// at all; a true one turns kind 2 into 3.
bool kxQvkMainWindow::checkNewAstBelege()
{
    // Without the retrieval service of the cloud account the tax office is
    // asked by the assistant itself, which needs the certificate's login.
    const bool possible = kltAstLoginData::isAstActive();
    kx_logInfo(QStringLiteral("checkNewAstBelege: %1").arg(possible ? QStringLiteral("Abruf mit Zertifikat")
                                                                    : QStringLiteral("kein Zertifikat eingerichtet")));
    return possible;
}

// -1: go on; otherwise the command's answer.
int kxQvkMainWindow::checkElsterModuleForRetrieval()
{
    // Any one of these three settings skips the module check altogether.
    const bool skip = (KLT::global::kx_getTestFlags() & TESTFLAG_DEVELOPER) != 0
                      || kxOptionsGlobal::getBoolOption(QStringLiteral("UseElsterVorjahr"), QStringLiteral("Printer"))
                      || kxOptionsGlobal::getBoolOption(QStringLiteral("VaStFall"), QStringLiteral("FileProperties"));
    // The check applies only after the tax year has ended. If getSteuerjahr_4(0) returns 2019,
    // 31.12.2019 still goes on unchecked and 1.1.2020 is the first day with a check.
    if (skip || !(zDate::currentDate().toQDate() > DateHelper::fromDMYtoDate(31, 12, GlobalInst::instance().getSteuerjahr_4(0)).toQDate()))
        return -1;
    const kxElsterCheckOptions options = kxElsterCheckOptions::getDefaultValuesFromOtherData(true);
    QString message;
    // A result of 0 ends the command even when there is no message to show.
    if (kltElsterVersion::checkElster(options, &message) == 0) {
        if (!message.isEmpty())
            kltMessageWarnung(KltServices::DialogHelper::getDialogParent(), KltServices::literalText(message), false,
                              QStringLiteral("Achtung"));
        return 1;
    }
    // Results 2 and 0 both stop the retrieval; 2 also posts the update search, which runs after
    // this command has returned. Any other result lets the retrieval go on.
    switch (kltElsterVersion::checkUpdate(options)) {
    case 2:
        KLT::global::PostQtWmCommand(*this, cmd::UpdateSearch, 1u);
        return 1;
    case 0:
        return 1;
    default:
        return -1;
    }
}

// Returns 42 when the top dialog could not be saved, the module check's answer when that stops the
// command, and otherwise 1, even if the assistant was not started.
int kxQvkMainWindow::startCertificateRetrieval(quint16 id)
{
    kxFensterStack* stack = GetFensterStack(1);
    // No print dialogs are put on the stack, so every top dialog is saved.
    if (stack && stack->GetTop() && !stack->saveTop(true, false, true, false))
        return 42;
    const int check = checkElsterModuleForRetrieval();
    if (check >= 0)
        return check;
    // An open modal dialog has to be the parent, otherwise the assistant would open behind it or
    // be blocked by it.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = kxCommonApplication::appMainWidget(false);
    // Cleared first, so that a value left over from elsewhere cannot make 1440 or 1441 run as
    // automatic; 1439 alone sets it to 1.
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), Automatik, Private);
    if (id == 1439) {
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), Automatik, Private);
        // Unlike the option above, this one is not put back after the run.
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("ElsterVaSt_Art"), QStringLiteral("FileProperties"));
    }
    int kind = belegabrufKind(id);
    bool run = true;
    // Kind 2 comes from 1441 or from the flag itself, but only with the flag set is the login
    // checked first.
    if (kind == 2 && glimoraNeueBelege(this)) {
        openDialog(QStringLiteral("UEBER[M]"));
        run = checkNewAstBelege();
        if (run)
            kind = 3;
    }
    if (run) {
        // The assistant has to be given both lists, but their contents are dropped here.
        QList<kltVaStDaten> results, certificates;
        kltBelegabrufAssistent::start(parent, kind, results, certificates, nullptr);
    }
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), Automatik, Private);
    // Done for such a case even when the assistant did not run.
    if (kxOptionsGlobal::getBoolOption(QStringLiteral("VaStFall"), QStringLiteral("FileProperties")))
        if (Protokoll_* protokoll = ProjektIndex::activeIndex().GetProtokoll())
            protokoll->clear();
    // Without this the next cmd::Bescheinigungen would again be answered with kind 2. The early
    // returns above leave the flag as it was.
    setProperty("glimora-newbelege", false);
    return 1;
}

int kxQvkMainWindow::showAllBelege()
{
    kltBelegabrufAssistent::showAllBelege(KltServices::DialogHelper::getDialogParent(), Prt_().getVaStDaten());
    return 1;
}

// The empty case is tested first, because without certificates the hint list could be empty as
// well and would be reported as a successful takeover.
int kxQvkMainWindow::showBelegHinweise()
{
    QWidget* parent = KltServices::DialogHelper::getDialogParent();
    if (Prt_().getVaStDaten().isEmpty()) {
        kltMessageWarnung(parent,
                          QStringLiteral("In Ihrer Datei sind noch keine Bescheinigungen vorhanden. Rufen Sie bitte "
                                         "zunächst Bescheinigungen vom Finanzamt ab."),
                          false, QStringLiteral("Achtung"));
        return 1;
    }
    if (Prt_().getVastDUEHintInfoList(QStringList()).isEmpty())
        kltMessageHinweis(parent,
                          QStringLiteral("Die Bescheinigungen wurden erfolgreich in die Steuererklärung übernommen. Es "
                                         "liegen keine Hinweise vor."),
                          false, QStringLiteral("Hinweis"));
    else
        KLT::global::PostQtWmCommand(*this, 1337, 0);
    return 1;
}

// For 1584 the low byte of lParam supplies extra bits, while bit 0 is set regardless: 0 gives
// 0x801, 0x06 gives 0x807 and 0x05 gives 0x805. Higher bits of lParam are dropped. An unknown
// command gives 0, and startUpdateCheck then skips UpdateMyself.
unsigned kxQvkMainWindow::updateCheckFlags(quint16 id, unsigned lParam)
{
    switch (id) {
    case cmd::UpdateSearch:
        return 0x801u;
    case 1585:
    case 1587:
        return 0x401u;
    case 1584:
        return (lParam & 0xFFu) == 0 ? 0x801u : (0x800u | 1u | (lParam & 0xFEu));
    default:
        return 0;
    }
}

int kxQvkMainWindow::startUpdateCheck(kxCommandEvt* event)
{
    kxFensterStack* stack = GetFensterStack(1);
    // With a dialog open the check does not start; the stack is told to close its dialogs and is
    // given the event.
    if (stack && stack->GetTop()) {
        stack->KillAll(event);
        return 42;
    }
    if (kx_isAnyTest())
        return 1;
    unsigned flags = updateCheckFlags(event->getCommandId(), unsigned(event->getLParam()));
    KltServices::WaitCursor wait;
    setProperty("UpdateCheckDoAfterShowMW", true);
    // Only flag sets with 0x800 get this preliminary check, so 1585 and 1587 with 0x401 go
    // straight on. A result of 0 clears the flags, which also rules out UpdateMyself below.
    if ((flags & 0x800u) && kxInet::checkUpdateProcess(flags | 0x8000u) == 0)
        flags = 0;
    setProperty("UpdateCheckDoAfterShowMW", false);
    // The question before going online is not asked again during this check
    // when it was answered with "Ja" before.
    kxOptionUI* ask = kxOptionsGlobal::getOptionUI(QStringLiteral("InetAskBefore"));
    // A user who has already turned the question off is left out, otherwise the reset at the end
    // would turn it on again.
    const bool silenced = ask && !ask->dontAskAgain() && ask->property("LastResult") == QVariant(1);
    if (silenced)
        ask->setDontAskAgain(true);
    if (flags != 0 && UpdateMyself(flags, false) != 0)
        KLT::global::PostQtWmCommand(*this, viewcmd::PrintDialogState, 0);
    else if (!KLT::Project::isModiActive(ALLE_DATEITYPEN) && !kx_isBackStageActive())
        KLT::global::PostQtWmCommand(*this, viewcmd::DefaultViewer, 0);
    // Has to follow UpdateMyself, which runs while the question is silenced.
    if (silenced)
        ask->setDontAskAgain(false);
    return 1;
}

// The base class collects the records, then those of the requested kinds get the name of their
// info file. With kinds below 1 its answer is returned unchanged; otherwise the result is the
// number of records.
int kxQvkMainWindow::fillUpdateInfo(QList<kxUpdateInfo>& records, int kinds)
{
    const int r = kxSteuerMainWindow::fillUpdateInfo(records, kinds);
    if (kinds < 1)
        return r;
    if (r < 1)
        return records.size();
    for (kxUpdateInfo& record : records) {
        // Kind k is bit k - 1 of the mask, so kind 3 is wanted when 0x4 is set. Records of other
        // kinds stay in the list unchanged.
        if (!(kinds & (1 << (record.kind - 1))))
            continue;
        if (record.kind == kxUpdateInfo::Programm)
            record.infoFile = QStringLiteral("update19.inf");
        else if (record.kind == kxUpdateInfo::Elster)
            record.infoFile = QStringLiteral("elster.inf");
        else
            KLT_LOG_ASSERT(QStringLiteral("kxQvkMainWindow::fillUpdateInfo: Nicht unterstütztes Update in update.cfg!?"));
    }
    return records.size();
}

// The hook comes first and can veto: on 0 the base class is not called.
int kxQvkMainWindow::afterUpdateCheck(kxUpdateInfo* record)
{
    if (UpdateHooks::afterUpdateCheck(record) == 0)
        return 0;
    kxSteuerMainWindow::afterUpdateCheck(record);
    return 1;
}

// Stage 0 belongs to the base class and stage 1 to the hooks; other stages do nothing.
void kxQvkMainWindow::afterUpdate(int stage)
{
    if (stage == 0)
        kxSteuerMainWindow::afterUpdate(0);
    else if (stage == 1)
        UpdateHooks::afterUpdateStage1();
}
