// The start of a cash-basis case: the wizard on a new case, the case stored
// under a temporary name, the switch into the cash-basis mode.
#include <mainapp/casefiles/filenameproposal.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/modes/eurstartassi.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/modetable.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/core/casefileformat.h>
#include <platform/core/datenbase.h>
#include <platform/core/datentyp.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/guards.h>
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QFileInfo>

void kxQvkMainWindow::startEurAssistant()
{
    doEurStartAssi(1, EUE, KLT::Project::getCurrentModi(), QString());
}

int kxQvkMainWindow::doEurStartAssi(int startKind, PROGRAM_MODE targetMode, PROGRAM_MODE modeBefore,
                                    const QString& fileName)
{
    const QString Private = QStringLiteral("Private");
    kx_neuesProjekt(ProjektIndex::activeIndex());
    const int result = kx_eurStartAssi(startKind, fileName, nullptr);
    if (result != 1)
        return result;
    // What the question after the start says: a takeover (kind 2) or a new cash book.
    setProperty("eurStartKind", startKind);

    KltServices::ScopedUpdateBlocker blocker;
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer || !steuer->SichernNoetig())
        return 1;

    // The case is written as a case of the cash-basis mode (its mode, its tax
    // year) under that mode's extension, so the switch below opens it in that mode and the save keeps
    // the name (no second extension appended).
    steuer->setModi(quint32(targetMode));
    for (const QuonModes::ModeRow& row : QuonModes::modeTable())
        if (row.mode == quint32(targetMode))
            steuer->setSteuerjahr(row.taxYear);
    QString temp = EurStart::temporaryFileName(KLT_ApplicationDirectories::getWriteableHomeDir(),
                                               CaseFileNames::extensionWithPoint(quint32(targetMode)));
    kxOptionsGlobal::updateOptionData(DatenTyp(temp), QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"), Private);
    setFName(temp);
    KLT::Project::setCurrentModi(targetMode);
    const int saved = saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString());
    KLT::Project::setCurrentModi(modeBefore);
    if (saved == 0 || !QFileInfo(getFName()).isFile()) {
        kx_logWarning(QStringLiteral("Temporärer EÜR-Fall %1 wurde nicht gespeichert").arg(temp));
        setFName(QString());
        return 1;
    }
    temp = getFName(); // the name actually written

    // The cash book's working copy goes; the saved case holds the cash book.
    // No import database file is kept beside it.
    if (KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex(), false))
        book->Clear();
    const QString startCode = kx_getStartcodeForProgrammmode(quint32(targetMode));
    KLT::Project::setCurrentModi(modeBefore);
    m_eurStart = true;
    kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("IsAfterDUE"), Private);
    setFName(QString());
    QuonIni().writeString(QStringLiteral("LastProject"), temp);
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("doEueDueNotCallRegelmaessigBuchen"),
                                                   Private);
    slotHandleModiSelection(targetMode, cmd::ModeSelection, startCode);
    QCoreApplication::processEvents();
    deleteFileAfterDue();
    QMetaObject::invokeMethod(this, "doRegelmaessigBuchenAfterLoad", Qt::QueuedConnection);
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("doEueDueNotCallRegelmaessigBuchen"),
                                                   Private);
    return 1;
}
