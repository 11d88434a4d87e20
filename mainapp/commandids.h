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
constexpr quint16 OpenCase = 1292;
constexpr quint16 ModeSelection = 1316;
} // namespace cmd
