#include "kxtexteditor.h"

#include <platform/services/interaction.h>

#include <QDialog>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace KLT {
namespace global {

QDialog* kx_openInEditor(const QString& text, const QString& title)
{
    auto* window = new QDialog(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("kxTextEditor"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title.isEmpty() ? QStringLiteral("Editor") : title);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* editor = new QPlainTextEdit(window);
    editor->setObjectName(QStringLiteral("kxTextEditorText"));
    editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setPlainText(text);
    layout->addWidget(editor);
    window->resize(900, 600);
    if (!KltServices::Interaction::showWindow(window)) {
        // Not shown (test run, or a script worked it): nothing keeps it.
        window->deleteLater();
    }
    return window;
}

QUrl kx_getNativeUrl(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

} // namespace global
} // namespace KLT
