#pragma once
// Registered window messages: a message name gets one id for the life of the
// process, the same id on every call with the same name (names compare
// without regard to case). The ids lie in the range of registered messages,
// 0xC000 to 0xFFFF, so they never clash with the fixed message numbers.
// Between processes the messages travel over the message bus
// (messagebus.h), which carries the name, so two processes need not agree
// on the numbers.
//
// Limits: a name has at most maxMessageNameLength (255) characters, as an
// atom's name on the system this layer stands in for; a longer name is not
// registered. The registry holds at most 16,384 names and at most
// maxRegisteredNameChars (512 Ki) characters of names in all; a name past
// either limit is not registered either. Such a name answers 0.
#include <QString>
#include <QtGlobal>

namespace KltPlatformApi {
namespace WinApi {
namespace Gdi {

constexpr int maxMessageNameLength = 255;
constexpr int maxRegisteredNameChars = 512 * 1024;

// The id of the named message; registers it on first use. Thread-safe.
// An empty name, a name longer than maxMessageNameLength and a new name the
// full registry cannot take answer 0 (no message).
quint32 registerWindowMessage(const QString& name);
// How many names are registered.
int registeredMessageCount();
// The name a registered id stands for; empty for an id never handed out.
QString registeredMessageName(quint32 id);

} // namespace Gdi
} // namespace WinApi
} // namespace KltPlatformApi

// The names of the registered messages exchanged with other instances of the
// program, the client-management program and an association's platform.
namespace wmmsg {
constexpr const char* SetForegroundWindow = "WM_KX_SETFORGROUNDWINDOW19";
constexpr const char* EkvSetForegroundWindow = "WM_EKV_SETFORGROUNDWINDOW19";
constexpr const char* MvSetForegroundWindow = "WM_MV_SETFORGROUNDWINDOW";
constexpr const char* GetOtherInstanceHwnd = "WM_KX_GET_OTHER_INSTANCE_HWND19";
constexpr const char* IsEkvConnectorMvMode = "WM_KX_ISEKVCONNECTORMVMODE_MESSAGE";
constexpr const char* MvMessage = "WM_KX_MV_MESSAGE";
// A command of the client-management program to the main window (wParam
// the command id, lParam its parameter), and back the command 2018.
constexpr const char* MvCommand = "WM_COMMAND";
} // namespace wmmsg
