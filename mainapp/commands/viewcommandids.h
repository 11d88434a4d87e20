#pragma once
// Command ids of the view controller, the menus and the toolbars.
#include <QtGlobal>

namespace viewcmd {
constexpr quint16 AnlageUebersicht = 1378;   // annex 30000
constexpr quint16 NaviFormulare = 1380;      // navigation by forms
constexpr quint16 NaviDialoge = 1409;        // navigation by dialogs
constexpr quint16 Anlage2685 = 1944;
constexpr quint16 Anlage2686 = 1945;
constexpr quint16 FormFirst = 2000;          // form ids 2000-2492 (kind 3)
constexpr quint16 FormKind3Last = 2492;
constexpr quint16 FormKind1First = 2495;     // 2495-2595 (kind 1)
constexpr quint16 FormKind1Last = 2595;
constexpr quint16 FormKind2First = 2596;     // 2596-2996 (kind 2)
constexpr quint16 FormLast = 2996;
constexpr quint16 DefaultViewer = 3010;
constexpr quint16 MainViewer = 3012;
constexpr quint16 ShowForms = 3015;
constexpr quint16 FormEntryViewer = 3019;
constexpr quint16 ClearContent = 3204;
constexpr quint16 Nothing = 3205;
constexpr quint16 PrintDialogState = 3206;
constexpr quint16 SelectInForm = 3215;
constexpr quint16 RenewComputation = 3251;
constexpr quint16 RefreshForms = 3252;
constexpr quint16 Computation = 8800;
constexpr quint16 ComputationDetail = 8816;
constexpr quint16 AnlageUebersicht2 = 8824;
constexpr quint16 RebuildAnlage2523 = 9088;
constexpr quint16 RebuildAnlage2522 = 9096;
constexpr quint16 Anlage29950 = 9280;
constexpr quint16 BescheidDownload = 9328;
constexpr quint16 BescheidDownloadEhegatte = 9336;
constexpr quint16 Computation12384 = 12384;
constexpr quint16 Computation12688 = 12688;

// Toolbar actions whose visibility follows the case.
constexpr quint16 Jahresabschluss = 1216;
constexpr quint16 EueFormular = 1238;
constexpr quint16 FeststellungAktion = 2010;
constexpr quint16 FormularerfassungInstalliert = 3406;
} // namespace viewcmd
