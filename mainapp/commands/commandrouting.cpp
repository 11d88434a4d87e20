/*
 * Sorts the main window's 16-bit command ids into rows of work and carries out a few of those rows
 * itself. An id passes two lookups in turn: firstRoute names the early handler's row, and for ids
 * it leaves at None commandRoute picks a sub-table by id range and also says how the row has to
 * end. These lookups, like the takeover rules, run nothing and keep no state. The companion start
 * and the booking-template command do act and report to the user in message boxes. The only state
 * kept between calls is the guard's counter, which lives on the guarded object as a dynamic
 * property.
 */
#include <mainapp/commands/commandrouting.h>

#include <mainapp/commands/commandids.h>
#include <platform/services/desktop.h>
#include <platform/services/guards.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QVariant>
#include <QWidget>

namespace CommandRouting {

namespace {

// Both ends belong to the range, so in(id, 3065, 3067) accepts 3065, 3066 and 3067.
constexpr bool in(quint16 id, quint16 first, quint16 last)
{
    return id >= first && id <= last;
}

bool isOneOf(quint16 id, std::initializer_list<quint16> ids)
{
    for (quint16 v : ids)
        if (v == id)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- early handler

bool isViewControllerId(quint16 id)
{
    // The two ids cut out of the middle match no later rule either: 2493 gets None from firstRoute
    // and then Platform from commandRoute, while its neighbours 2492 and 2495 go to the view
    // controller.
    if (in(id, cmd::ViewRangeFirst, cmd::ViewRangeLast) && !in(id, cmd::ViewRangeSplitFirst, cmd::ViewRangeSplitLast))
        return true;
    if (in(id, 1376, 1380) || in(id, 3010, 3012) || in(id, 3015, 3017) || in(id, 3065, 3067) ||
        in(id, 3069, 3071) || in(id, 3204, 3206))
        return true;
    return isOneOf(id, {1373, 1409, 1411, 1944, 1945, 3019, 3215, 3226, 3227, 3231, 3232, 3251, 3252, 8800, 8816,
                        8824, 9088, 9096, 9280, 9328, 9336, 12384, 12416, 12480, 12672, 12688, 13648, 16784});
}

// The order of the three stages decides overlaps. Single ids in the switch win over the view
// controller's list, and that list wins over the wide tool range.
FirstRow firstRoute(quint16 id)
{
    switch (id) {
    case 29: return FirstRow::ImportFromOtherPrograms;
    case 1205: case 1210: case 1212: case 1330: case 1331: case 1332: case 1333: case 1337: case 1341: case 1390:
        return FirstRow::ToolsResultDropped;
    case cmd::DatenuebernahmeAusProgramm: return FirstRow::TakeoverByCommand;
    case 1252: return FirstRow::AfterNewCase;
    case cmd::CheckNewCertificates: return FirstRow::CheckNewReceipts;
    case cmd::CaseProperties: case cmd::CasePropertiesMain: return FirstRow::CaseProperties;
    case cmd::TakeoverStart: case cmd::TakeoverStartPlatform: case cmd::TakeoverStartOther: return FirstRow::TakeoverStart;
    case 1312: return FirstRow::PartialTakeover;
    case 1315: case 3061: return FirstRow::AfterOpenFile;
    case cmd::TakeoverOpenDialog: return FirstRow::TakeoverOpenDialog;
    case cmd::BatchTakeover: return FirstRow::BatchTakeover;
    case cmd::InterviewSwitch: return FirstRow::InterviewSwitch;
    case cmd::ThemeBar: return FirstRow::ThemeBarOrView;
    case 1415: return FirstRow::BatchFiling;
    case 1416: case 1417: case 1418: return FirstRow::BatchFilingDialog;
    case 1419: return FirstRow::CloseStartCenterToTax;
    case 1423: case 1424: return FirstRow::ElsterPreview;
    case cmd::Bescheinigungen: case 1439: case 1440: case 1441: return FirstRow::CertificateAssistant;
    case cmd::BescheinigungenAlle: return FirstRow::CertificatesAll;
    case cmd::BescheinigungenHinweise: return FirstRow::CertificateHints;
    case 1436: case 1437: case 1438: return FirstRow::Retired;
    case 1582: return FirstRow::ClearSentFlag;
    case 1584: case 1585: case cmd::UpdateSearch: case 1587: return FirstRow::UpdateCheck;
    case cmd::ElsterCooperation: case cmd::ElsterCertificates: case cmd::ElsterSettings: return FirstRow::ProfilePage;
    case 1595: return FirstRow::Workshop;
    case 1949: return FirstRow::DefaultViewer;
    case cmd::NaviMode: return FirstRow::NaviMode;
    case cmd::PlanspielEin: case cmd::PlanspielAus: case cmd::PlanspielUmschalten: return FirstRow::Planspiel;
    case cmd::Save: case cmd::FirstSave: return FirstRow::Save;
    case 3253: return FirstRow::Caption;
    case 3258: return FirstRow::CompactAccountDb;
    // These three ids, like 8984 to 9008 below, also lie inside the tool range 4096 to 24575.
    // Without their own cases they would end up as Tools.
    case 8832: case 8968: case 8976: return FirstRow::PostRetired;
    case 8984: case 9008: return FirstRow::TransmissionReport;
    case 8992: case 9000: return FirstRow::LastSentReturn;
    default: break;
    }
    // Has to come before the range test below, because ids of the fixed list such as 8800, 9088 or
    // 12384 are also tool-range ids and would otherwise be routed to Tools.
    if (isViewControllerId(id))
        return FirstRow::ViewController;
    if (in(id, cmd::ToolRangeFirst, cmd::ToolRangeLast))
        return FirstRow::Tools;
    return FirstRow::None;
}

// Covers the same three ids that firstRoute sends to ProfilePage. An id added there needs a page
// here too, or the caller gets an empty name.
QString profilePageFor(quint16 id)
{
    switch (id) {
    case cmd::ElsterCooperation: return QStringLiteral("Mitwirkung");
    case cmd::ElsterCertificates: return QStringLiteral("ELSTER-Zertifikat");
    case cmd::ElsterSettings: return QStringLiteral("Datenübertragung");
    default: return QString();
    }
}

// Has to keep step with the BatchFilingDialog cases in firstRoute; the returned strings are
// selection keywords, not text for display.
QString batchSelectionFor(quint16 id)
{
    switch (id) {
    case 1416: return QStringLiteral("selectNotPrinted");
    case 1417: return QStringLiteral("selectNotSent");
    case 1418: return QStringLiteral("selectNone");
    default: return QString();
    }
}

// Each id returned here is one that firstRoute sends to Retired, so a posted command comes back
// through the same lookup and lands on that row. 0 means there is nothing to post.
quint16 retiredIdFor(quint16 id)
{
    switch (id) {
    case 8832: return 1436;
    case 8968: return 1437;
    case 8976: return 1438;
    default: return 0;
    }
}

// ---------------------------------------------------------------- main switch

namespace {

// Sees only ids from 1200 to 1354. The conditions don't overlap, so their order carries no
// meaning, but a new id must be taken out of any range that already includes it. What no condition
// names, such as 1226 or 1293, is left to the platform.
Route table2(quint16 id)
{
    if (id == cmd::EditMenu)
        return {Row::EditMenuIfActive, Finish::ThenPlatform};
    if (isOneOf(id, {1208, 1211, 1216, 1217, 1228, 1246, 1247, 1250, 1353, 1354}) || in(id, 1230, 1232) ||
        in(id, 1235, 1237) || in(id, 1239, 1244))
        return {Row::EditMenu, Finish::ThenPlatform};
    if (isOneOf(id, {1213, 1214, 1215, 1245, 1248, 1249, 1259, 1261}))
        return {Row::CashBook, Finish::Done};
    if (id == 1260)
        return {Row::UmsatzUebernahme, Finish::Done};
    // The range stops at 1223 and 1225 is named by itself because 1224 in between has its own row,
    // EurTakeoverMoss.
    if (in(id, 1219, 1223) || id == 1225)
        return {Row::EurTakeover, Finish::ThenPlatform};
    if (id == cmd::CashBookIntoOss)
        return {Row::EurTakeoverMoss, Finish::ThenPlatform};
    if (id == cmd::BookingTemplatesAppend || id == cmd::BookingTemplatesDelete)
        return {Row::BookingTemplates, Finish::Done};
    if (id == 1251)
        return {Row::ModeGuiRefresh, Finish::Done};
    if (id == 1256)
        return {Row::KontoYearState, Finish::Done};
    if (id == cmd::OpenCase)
        return {Row::OpenCase, Finish::Done};
    if (id == cmd::DeclarationKind || id == cmd::ChooseTopics)
        return {Row::ThemeFilter, Finish::Done};
    if (isOneOf(id, {1305, 1334, 1335}))
        return {Row::NewOrClose, Finish::OwnAnswer};
    if (id == 1314 || in(id, 1317, 1319))
        return {Row::DiscardData, Finish::OwnAnswer};
    if (isOneOf(id, {1276, 1277, 1294, 1295}) || in(id, 1280, 1291))
        return {Row::ModeSwitchOrExit, Finish::OwnAnswer};
    if (isOneOf(id, {1253, 1254, 1306}))
        return {Row::BackToOutsideProgram, Finish::OwnAnswer};
    return {Row::Platform, Finish::ThenPlatform};
}

Route table3(quint16 id)
{
    if (in(id, 1601, 1605) || isOneOf(id, {1615, 1616, 1679, 1681, 1682}))
        return {Row::HelpByCommand, Finish::Done};
    if (id == cmd::ContextHelp)
        return {Row::ContextHelp, Finish::Done};
    if (in(id, 1609, 1611))
        return {Row::Handbook, Finish::Done};
    if (id == 1622)
        return {Row::CourtDecisionFlyout, Finish::Done};
    if (id == cmd::VersionNotes)
        return {Row::VersionNotes, Finish::Done};
    return {Row::Platform, Finish::ThenPlatform};
}

// Reached only for 3004 to 3228 and for 3431. A case for an id outside these, say 3300, would have
// no effect until commandRoute lets that id through.
Route table4(quint16 id)
{
    switch (id) {
    case cmd::Undo: return {Row::Undo, Finish::ThenPlatform};
    case cmd::Redo: return {Row::Redo, Finish::ThenPlatform};
    case cmd::Calendar: case cmd::CalendarSpouse: return {Row::Calendar, Finish::Done};
    case cmd::Taschenrechner: return {Row::Calculator, Finish::Done};
    case 3044: return {Row::Nothing, Finish::Done};
    case cmd::NewFile: case cmd::Close: return {Row::NewOrClose, Finish::OwnAnswer};
    case cmd::Exit: return {Row::ModeSwitchOrExit, Finish::OwnAnswer};
    case 3201: return {Row::ImportTreeRefresh, Finish::Done};
    case 3220: case 3221: return {Row::ViewControllerCommand, Finish::OwnAnswer};
    case 3224: return {Row::ImportFromOtherPrograms, Finish::Done};
    case 3228: return {Row::UpdateLastProject, Finish::ThenPlatform};
    case 3431: return {Row::ElsterHelp, Finish::ThenPlatform};
    default: break;
    }
    // 3093 is left out on purpose of the range tests and goes to the platform; companionFor has no
    // entry for it either. Both lists have to name the same ids, since an id routed here but
    // unknown there starts nothing and shows no message.
    if (in(id, 3085, 3092) || in(id, 3094, 3096))
        return {Row::Companion, Finish::ThenPlatform};
    return {Row::Platform, Finish::ThenPlatform};
}

} // namespace

Route commandRoute(quint16 id)
{
    if (in(id, 800, 868) || isOneOf(id, {911, 912, 914}))
        return {Row::TopDialog, Finish::Done};
    // This branch returns in every case, so the tests after it deal only with ids up to 1605. The
    // help ids are therefore split over two paths into table3: 1606 to 1683 here, 1601 to 1605
    // further down.
    if (id > 1605) {
        if (in(id, 1606, 1683))
            return table3(id);
        if (in(id, 3004, 3228) || id == 3431)
            return table4(id);
        return {Row::Platform, Finish::ThenPlatform};
    }
    if (in(id, 1601, 1605))
        return table3(id);
    if (in(id, 1200, 1354))
        return table2(id);
    return {Row::Platform, Finish::ThenPlatform};
}

// These are exactly the ids that table2 and table4 send to Row::NewOrClose. A new id for that row
// has to be added here as well, or its handler would run without the re-entrancy guard.
bool isGuardedId(quint16 id)
{
    return isOneOf(id, {1305, 1334, 1335, 3060, 3079});
}

// ---------------------------------------------------------------- takeover rules

TakeoverStep takeoverStep(const TakeoverSituation& s)
{
    // True as soon as one bit of the mask is set in the current mode: with mode 0x80, active(0x100
    // | 0x80) holds. Should several mode bits be set at once, the earliest matching rule below
    // wins.
    const auto active = [&](quint32 mask) { return (s.currentMode & mask) != 0; };
    constexpr quint32 estModes = 0x1 | 0x2 | 0x10000;
    // Id 1310 isn't part of this test, so even for a platform case it follows the mode rules
    // below. In mode 0x200, for example, 1311 gives PlatformStartDue, but 1310 gives EurStartAssi.
    if (s.platformCase && (s.id == cmd::TakeoverStartPlatform || s.id == cmd::TakeoverStartOther))
        return active(estModes) ? TakeoverStep::PlatformFileForMode : TakeoverStep::PlatformStartDue;
    if (active(0x100 | 0x80))
        return TakeoverStep::ProgramFileChoice;
    if (active(0x200))
        return TakeoverStep::EurStartAssi;
    if (active(0x20000))
        return TakeoverStep::ImportDueVA;
    if (active(0x4000000))
        return TakeoverStep::FabuDueAssi;
    if (active(0x80000 | 0x100000))
        return TakeoverStep::ImportDueZM;
    // Stands before the option test, so with a connected association the stored program choice has
    // no influence on the ids that get this far.
    if (s.associationConnected)
        return TakeoverStep::StartDue;
    if (!active(estModes))
        return TakeoverStep::StartDue;
    if (s.programChoiceOption.isEmpty())
        return TakeoverStep::StartDue;
    // Reached only in an estModes mode with a non-empty program choice. 1311 then asks for the
    // file in any of these modes, 1338 only in an FK edition and without bit 0x2: mode 0x1 with FK
    // gives StartDueForFileAsk, mode 0x2 with FK gives StartDue.
    if (s.id == cmd::TakeoverStartPlatform || (s.id == cmd::TakeoverStartOther && s.editionFK && !active(0x2)))
        return TakeoverStep::StartDueForFileAsk;
    return TakeoverStep::StartDue;
}

// ---------------------------------------------------------------- single rows

QString versionHelpPage(bool haveVersion, int major, int minor)
{
    if (!haveVersion)
        return QString();
    // The minor number is padded to two digits so that different versions keep different pages: 11
    // and 2 give "vers/1102.html", 1 and 12 give "vers/112.html". Unpadded, both would be 112.
    return QStringLiteral("vers/%1%2.html").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}

QString versionHelpFile()
{
    return QStringLiteral("qhelpvers") + QStringLiteral("19") + QStringLiteral(".xml");
}

int toggledNaviMode(int current)
{
    return current == 64 ? 4 : 64;
}

// The guard's constructor, destructor and count() all use this name, so the id alone decides which
// guards share a counter. Id 3060 gives "kxQuonCommandMutex_3060".
QByteArray mutexPropertyName(int id)
{
    return (QStringLiteral("kxQuonCommandMutex_") + QString::number(id)).toLatin1();
}

// ---------------------------------------------------------------- companion programs

CompanionStart companionFor(quint16 id)
{
    switch (id) {
    case 3085: return {Companion::A, 0x1};
    case 3086: return {Companion::A, 0x200};
    case 3087: return {Companion::A, 0x8};
    // The only id that starts companion B; the others here differ just in the mode that the
    // failure message names.
    case 3088: return {Companion::B, 0x2};
    case 3089: return {Companion::A, 0x400};
    case 3090: return {Companion::A, 0x10000};
    case 3091: return {Companion::A, 0x4000000};
    case 3092: return {Companion::A, 0x4000};
    case 3094: return {Companion::A, 0x100};
    case 3095: return {Companion::A, 0x80};
    case 3096: return {Companion::A, 0x20000};
    default: return {};
    }
}

QString companionExecutable(Companion companion)
{
    switch (companion) {
    case Companion::A: return QStringLiteral("quonsteuer");
    case Companion::B: return QStringLiteral("quonlohnsteuer");
    case Companion::None: break;
    }
    // Reached for None. The empty name would leave companionPath without a file name, which is why
    // startCompanion turns None away before it builds a path.
    return QString();
}

QString companionPath(const QString& exeDir, const QString& starterFilename, Companion companion)
{
    QString path = exeDir + QDir::separator();
    // baseName drops the folder and everything from the first dot on. "abc_start.bin" gives the
    // parts "abc" and "start", and for companion A the result ends in "abc_quonsteuer".
    const QStringList parts = QFileInfo(starterFilename).baseName().split(QLatin1Char('_'), Qt::SkipEmptyParts);
    // Exactly two non-empty parts count as a prefixed starter. "start", "_start" and "a_b_start"
    // all leave the plain executable name.
    if (parts.size() == 2)
        path += parts.first() + QLatin1Char('_');
    return path + companionExecutable(companion);
}

// The mode is written in decimal into the $MODITITLE placeholder, so mode 0x200 gives
// "$MODITITLE(0,512)". The placeholder is still unexpanded in the returned text.
QString companionFailureText(quint32 mode)
{
    return QStringLiteral("Das Programm \"") + QStringLiteral("$MODITITLE(0,%1)").arg(mode) +
           QStringLiteral("\" konnte nicht gestartet werden.");
}

bool startCompanion(QWidget* parent, quint16 id, const QString& exeDir, const QString& starterFilename)
{
    const CompanionStart start = companionFor(id);
    // An id without a companion returns false silently, whereas a failed start returns false after
    // a message box. A caller can't tell the two apart by the result.
    if (start.companion == Companion::None)
        return false;
    const QString path = companionPath(exeDir, starterFilename, start.companion);
    const QFileInfo info(path);
    // Only a program of our own folder is started, never through a shell.
    const bool inOwnFolder = info.absoluteDir() == QDir(exeDir);
    // Stays false both when the checks fail and when the launch itself fails, so one message below
    // serves both. Only the failed checks are logged here.
    bool started = false;
    if (inOwnFolder && info.isFile() && info.isExecutable())
        started = KltServices::Desktop::startProgram(info.absoluteFilePath(), QStringList(), exeDir);
    else
        kx_logWarning(QStringLiteral("Begleitprogramm fehlt: %1").arg(path));
    if (!started)
        kltMessageError(parent, companionFailureText(start.mode), false, QStringLiteral("Fehler"));
    return started;
}

// ---------------------------------------------------------------- booking templates

int runBookingTemplateCommand(QWidget* parent, quint16 id, const QString& topDialogPath,
                              BookingTemplateStore* store)
{
    // Every id other than 1227 counts as the delete command from here on, so callers must pass
    // only 1227 or 1258.
    const bool append = id == cmd::BookingTemplatesAppend;
    // Tested before the question is asked, so the user isn't made to confirm something that is
    // then refused. The match is a case-sensitive search anywhere in the path.
    if (topDialogPath.contains(QLatin1String("BUCH010"), Qt::CaseSensitive)) {
        kltMessageError(parent,
                        append ? QStringLiteral("Bitte schließen Sie erst alle Buchungsfenster, bevor Sie die "
                                                "Standardbuchungsvorlagen an die Liste der Buchungsvorlagen anfügen.")
                               : QStringLiteral("Bitte schließen Sie erst alle Buchungsfenster, bevor Sie die "
                                                "Buchungsvorlagen löschen."),
                        false, QStringLiteral("Fehler"));
        return 1;
    }
    const QString question =
        append ? QStringLiteral("Sollen die Standardbuchungsvorlagen erneut an die Liste der Buchungsvorlagen "
                                "angefügt werden?\nDadurch werden keine Vorlagen gelöscht, es kann aber hinterher "
                                "Vorlagen doppelt geben. Deshalb sollten Sie nach dem Einfügen die Buchungsvorlagen "
                                "überprüfen.")
               : QStringLiteral("Sollen wirklich alle Buchungsvorlagen (inklusive der von Ihnen selbst angelegten "
                                "Vorlagen) gelöscht werden?\n");
    kltMessageQuestion ask(parent, question, false, QStringLiteral("Frage"));
    // Without a yes the store stays untouched; the answer is still 1, as the command counts as
    // handled.
    if (!ask.isYes())
        return 1;

    if (append) {
        int n = 0;
        {
            // The inner block ends the wait cursor before one of the result boxes below opens.
            // Without a store n stays 0, which leads to the failure message.
            KltServices::WaitCursor wait;
            if (store)
                n = store->refillBuchungsvorlagen();
        }
        // -1 can only have come from the store, so store is not null when its chart name is read
        // here.
        if (n == -1)
            Hinweis(parent,
                    QStringLiteral("Für den Kontenplan ") + store->getKontenplanName() +
                        QStringLiteral(" sind keine Buchungsvorlagen hinterlegt."),
                    QStringLiteral("Hinweis"));
        else if (n == 0)
            kxError(parent, QStringLiteral("Es konnten keine Vorlagen angefügt werden."), false,
                    QStringLiteral("Fehler"), 0x2000);
        else
            Hinweis(parent,
                    QStringLiteral("Es wurden ") + QString::number(n) +
                        QStringLiteral(" Vorlagen in die Liste der Buchungsvorlagen eingefügt.\n Bitte prüfen Sie "
                                       "jetzt die Liste."),
                    QStringLiteral("Hinweis"));
        return 1;
    }
    // A missing store and a delete that returns 0 share the same error message.
    if (store && store->deleteBuchungsvorlagen() != 0)
        Hinweis(parent, QStringLiteral("Die Buchungsvorlagen wurden gelöscht."), QStringLiteral("Hinweis"));
    else
        kxError(parent, QStringLiteral("Es konnten keine Buchungsvorlagen gelöscht werden."), false,
                QStringLiteral("Fehler"), 0x2000);
    return 1;
}

QString dialogPathOf(QWidget* dialog)
{
    if (!dialog)
        return QString();
    // Looking the method up first avoids the warning Qt prints when invokeMethod is given an
    // unknown name. The direct connection runs the call at once, so path is filled on return. An
    // empty path from the method is returned as it is, without trying the property.
    if (dialog->metaObject()->indexOfMethod("getDlgPath()") >= 0) {
        QString path;
        if (QMetaObject::invokeMethod(dialog, "getDlgPath", Qt::DirectConnection, Q_RETURN_ARG(QString, path)))
            return path;
    }
    // Also the fallback when the method exists but the call fails, for instance through a
    // different return type. An unset property gives an invalid QVariant, which converts to an
    // empty string.
    return dialog->property("dlgPath").toString();
}

} // namespace CommandRouting

// ---------------------------------------------------------------- guard

kxCommandMutexGuard::kxCommandMutexGuard(QObject* object, int id)
    : m_id(id), m_object(object), m_name(CommandRouting::mutexPropertyName(id))
{
    // A property that was never set reads as 0, so the first guard makes it 1 and a nested one for
    // the same id on the same object makes it 2. A handler can thus recognise re-entry by a
    // count() above 1.
    if (m_object)
        m_object->setProperty(m_name.constData(), m_object->property(m_name.constData()).toInt() + 1);
}

kxCommandMutexGuard::~kxCommandMutexGuard()
{
    // The command may have destroyed the object in the meantime. The QPointer is then null and the
    // decrement is skipped, as the counter went away with the object.
    if (m_object)
        m_object->setProperty(m_name.constData(), m_object->property(m_name.constData()).toInt() - 1);
}

int kxCommandMutexGuard::count() const
{
    // Reads the shared property instead of a copy, so an outer guard also sees the increments of
    // guards nested inside it. Gives 0 once the object is gone or if none was passed.
    return m_object ? m_object->property(m_name.constData()).toInt() : 0;
}
