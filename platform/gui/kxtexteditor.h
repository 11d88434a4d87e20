#pragma once
// A text shown in an editor window of its own (the developer dumps), and the
// URL of a local file as the desktop opens it.
#include <QString>
#include <QUrl>

class QDialog;

namespace KLT {
namespace global {

// Shows the text in a non-modal editor window (object name "kxTextEditor",
// deleted when closed); title empty gives "Editor". Answers the window.
// The window goes through the interaction seam: a test run shows none.
QDialog* kx_openInEditor(const QString& text, const QString& title);
// The URL the desktop opens a local file by.
QUrl kx_getNativeUrl(const QString& path);

} // namespace global
} // namespace KLT
