#pragma once
// Command ids of the main window (16-bit wParam of kxCommandEvt).
#include <QtGlobal>

namespace cmd {
constexpr quint16 PlanspielEin = 3020;      // enter what-if mode
constexpr quint16 PlanspielAus = 3021;      // leave what-if mode
constexpr quint16 PlanspielUmschalten = 3022;
constexpr quint16 NewFile = 3060;
constexpr quint16 Save = 3063;
constexpr quint16 Exit = 3068;
constexpr quint16 Close = 3079;
constexpr quint16 AutoSave = 3182;
constexpr quint16 BoxEinrichtung = 3195;  // the document-box set-up wizard (startBoxEinrichtung)
constexpr quint16 Taschenrechner = 3031;  // the calculator (menu, ribbon and the title bar's button)
constexpr quint16 OpenCase = 1292;
constexpr quint16 ModeSelection = 1316;
constexpr quint16 OpenCasePath = 1320;    // with a string parameter: opens that case file

// Command dispatch (commanddispatch.cpp, earlycommands.cpp, commandrouting.cpp).
constexpr quint16 EditMenu = 1200;              // Edit menu, main widget active
constexpr quint16 DatenuebernahmeAusProgramm = 1209;
constexpr quint16 BookingTemplatesAppend = 1227;
constexpr quint16 BookingTemplatesDelete = 1258;
constexpr quint16 KassenbuchSaldoNachtragen = 1259;
constexpr quint16 KassenbuchSaldoNachtragen1 = 1261;
constexpr quint16 NewCaseMenu = 1305;           // new case in the menu interface
constexpr quint16 CaseProperties = 1308;        // case properties, page -3
constexpr quint16 TakeoverStart = 1310;
constexpr quint16 TakeoverStartPlatform = 1311;
constexpr quint16 CasePropertiesMain = 1313;    // case properties, page 0
constexpr quint16 NewCaseImport51 = 1334;
constexpr quint16 NewCaseImport50 = 1335;
constexpr quint16 TakeoverOpenDialog = 1336;
constexpr quint16 TakeoverStartOther = 1338;
constexpr quint16 BatchTakeover = 1339;
constexpr quint16 InterviewSwitch = 1412;
constexpr quint16 ThemeBar = 1413;
constexpr quint16 GeneralHelp = 1605;
constexpr quint16 ContextHelp = 1606;
constexpr quint16 VersionNotes = 1683;
constexpr quint16 DialogHelp = 903;             // a dialog shows its own help
constexpr quint16 NaviMode = 1950;
constexpr quint16 Undo = 3004;
constexpr quint16 Redo = 3005;
constexpr quint16 FirstSave = 3064;
constexpr quint16 PrintAndSubmit = 3065;        // the view controller's print and submission dialog
constexpr quint16 ImportTreeRefresh = 9998;     // sent to the import-tree dialog

// Ranges of the early handling.
constexpr quint16 ViewRangeFirst = 2000;
constexpr quint16 ViewRangeSplitFirst = 2493;   // 2493 and 2494 are not forwarded
constexpr quint16 ViewRangeSplitLast = 2494;
constexpr quint16 ViewRangeLast = 2996;
constexpr quint16 ToolRangeFirst = 0x1000;      // 4096
constexpr quint16 ToolRangeLast = 0x5FFF;       // 24575
// Certificate retrieval and update check (certificateretrieval.cpp).
constexpr quint16 Bescheinigungen = 1430;         // "Bescheinigungen abrufen"
constexpr quint16 BescheinigungenAlle = 1431;
constexpr quint16 BescheinigungenHinweise = 1432;
constexpr quint16 UpdateSearch = 1586;            // "Nach Updates suchen"
constexpr quint16 BuchungenAktualisieren = 3196;  // getBookingsFromZelvanto
constexpr quint16 ZorvaneEinrichten = 3197;       // the banking set-up wizard (startBankingEinrichtung)
constexpr quint16 ImporteVerwalten = 3198;        // the banking set-up in import mode (CSV imports only)
} // namespace cmd
