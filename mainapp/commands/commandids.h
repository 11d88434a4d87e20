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

// The commands the menu bar, the ribbon and toolbar 1 post (menus.cpp).
constexpr quint16 Open = 3061;                    // "Öffnen": asks to save the open case first
constexpr quint16 ElsterSubmit = 3066;            // "Elektronisch übermitteln"
constexpr quint16 ElsterPreview = 1423;           // "ELSTER-Vorschau" of the taxpayer (1424 the spouse's)
constexpr quint16 LastSent = 8992;                // "Zuletzt versendet"
constexpr quint16 TransmissionReport = 8984;      // "Sendebericht"
constexpr quint16 QuickPrint = 3231;              // "Schnelldruck" of the taxpayer (3232 the spouse's)
constexpr quint16 FirstMarkedDialog = 1208;       // "Zum ersten vermerkten Dialog"
constexpr quint16 ThemeFilterChoose = 1353;       // "Themenfilter wählen"
constexpr quint16 ThemeFilterRemove = 1354;       // "Themenfilter entfernen"
constexpr quint16 LockBookings = 1217;            // "Buchungen festschreiben"
// The areas of the accounting, each opened at its page.
constexpr quint16 AreaMasterData = 1228;
constexpr quint16 AreaPriorYearComparison = 1230;
constexpr quint16 AreaMonthlyOverview = 1232;
constexpr quint16 AreaQuarterlyOverview = 1239;
constexpr quint16 AreaOssReturns = 1231;
constexpr quint16 AreaEurForm = 1235;
constexpr quint16 AreaVatReturn = 1236;
constexpr quint16 AreaInvoiceBook = 1237;
constexpr quint16 AreaPlanning = 1240;
constexpr quint16 AreaCompany = 1241;
// The cash book's values taken into a form.
constexpr quint16 CashBookIntoZm = 1219;          // the recapitulative statement
constexpr quint16 CashBookIntoUstVa = 1220;       // the VAT advance return
constexpr quint16 CashBookIntoUst = 1221;         // the VAT return
constexpr quint16 CashBookIntoGewSt = 1222;       // the trade-tax return
constexpr quint16 CashBookIntoEur = 1223;         // the income-surplus accounting
constexpr quint16 CashBookIntoOss = 1224;         // the one-stop-shop return
// The logbook's pages.
constexpr quint16 LogbookVehicles = 1242;
constexpr quint16 LogbookTrips = 1243;
constexpr quint16 LogbookCosts = 1244;
constexpr quint16 LogbookPlaces = 1246;
constexpr quint16 LogbookDrivers = 1247;
// The checks of the entries.
constexpr quint16 NotesAndBookmarks = 1205;       // "Notizen und Lesezeichen"
constexpr quint16 TopicsNotDone = 1212;           // "Nicht bearbeitete Themen"
constexpr quint16 CheckEntriesTips = 1331;
constexpr quint16 CheckEntriesErrors = 1332;
constexpr quint16 CheckEntriesElster = 1333;
constexpr quint16 PriorYearNotes = 1341;          // "Daten aus dem Vorjahr: Das sollten Sie beachten"
constexpr quint16 CheckLastTransmission = 1390;   // "Prüfung der Eingaben zur letzten Übermittlung"
constexpr quint16 DeclarationKind = 1350;         // "Erklärungsart wählen"
constexpr quint16 ChooseTopics = 1351;            // "Themen auswählen"
// Tools, the assessment and ELSTER.
constexpr quint16 Calendar = 3032;                // the taxpayer's calendar
constexpr quint16 CalendarSpouse = 3045;          // the spouse's calendar
constexpr quint16 PaperAssessment = 9736;         // "Papierbescheid eingeben" (9776 the spouse's)
constexpr quint16 CheckNewCertificates = 1307;    // "Neue Bescheinigungen beim Finanzamt prüfen"
constexpr quint16 ElsterCooperation = 1591;       // "ELSTER-Mitwirkung"
constexpr quint16 ElsterCertificates = 1596;      // "ELSTER-Zertifikate"
constexpr quint16 ElsterSettings = 1597;          // "ELSTER-Einstellungen"
// Help.
constexpr quint16 ProgramHelp = 1604;             // "Programmhilfe"
constexpr quint16 ShortGuide = 1609;              // "Kurzanleitung"
constexpr quint16 AccountingHandbook = 1610;      // "Handbuch Buchhaltung"
constexpr quint16 Handbook = 1611;                // "Handbuch"
} // namespace cmd
