/*
 * Builds a dialog around a form viewer of its own, fills it with one page and hands it to the
 * interaction service to show.
 */
#include "formpagewindow.h"

#include "formularapp.h"

#include <platform/core/identifikator.h>
#include <platform/services/interaction.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

QDialog* kxShowFormPageInFrontOf(QWidget* owner, const Identifikator& page, int viewerType, const QString& title)
{
    auto* dialog = new QDialog(owner);
    dialog->setObjectName(QStringLiteral("formPageWindow"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    // Without a controller this viewer never counts as the active one in isActive.
    auto* app = new FormularApp(nullptr, viewerType, dialog);
    layout->addWidget(app, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    declSlist<Identifikator> pages;
    pages.append(new Identifikator(page));
    app->showPages(pages);
    // showPages has copied the identifiers into the viewer's own list, so the temporary ones can
    // go.
    pages.deleteAll();
    dialog->resize(720, 560);
    KltServices::Interaction::showWindow(dialog);
    return dialog;
}
