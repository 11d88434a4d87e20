/*
 * Asks the user for a single password. The request is described as a question and passed to ask
 * together with a function that builds and runs the dialog, so the dialog appears only if that
 * function is called.
 */
#include <mainapp/casefiles/passwordprompt.h>

#include <platform/services/appcontext.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

KltServices::Interaction::Answer askPassword(QWidget* parent, const QString& title, const QString& text)
{
    using namespace KltServices::Interaction;
    Question q;
    q.kind = Kind::Login;
    q.title = title;
    q.text = text;
    q.widget = parent;
    return ask(q, [&] {
        // Returning before the dialog is built keeps a test run from waiting in exec for input.
        if (KltServices::AppContext::instance().isTestMode())
            return Answer::none();
        QDialog dlg(parent);
        dlg.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&dlg);
        auto* label = new QLabel(text, &dlg);
        label->setWordWrap(true);
        layout->addWidget(label);
        auto* form = new QFormLayout;
        auto* edit = new QLineEdit(&dlg);
        edit->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("Kennwort:"), edit);
        layout->addLayout(form);
        auto* box = new QDialogButtonBox(&dlg);
        box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        box->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
        QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        layout->addWidget(box);
        // Closing the window or pressing Escape counts as cancelling. OK with an empty field is
        // still accepted and gives an empty secret.
        if (dlg.exec() != QDialog::Accepted)
            return Answer::none();
        Answer r;
        r.accepted = true;
        r.secret = edit->text();
        edit->clear();
        return r;
    });
}
