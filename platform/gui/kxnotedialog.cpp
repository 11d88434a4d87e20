/*
 * Edits the note of one form page in a small modal dialog. The static editNote() resolves the
 * active case, finds the page's node for a title and a path, reads the notes already kept, runs
 * the dialog and passes the text to the note store only when the dialog was accepted. The dialog
 * itself touches no case data, it just holds the text in between.
 */
#include "kxnotedialog.h"

#include "kxnaviview.h"

#include <platform/casefile/casenotes.h>
#include <platform/core/projektindex.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

kxNoteDialog::kxNoteDialog(QWidget* parent, const QString& pageTitle, const QString& text)
    : QDialog(parent), m_edit(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("kxNoteDialog"));
    setWindowTitle(QStringLiteral("Notiz"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Notiz zur Seite \"%1\":").arg(pageTitle), this);
    // The title comes from data: with Qt's automatic format detection a title that looks like
    // markup would be rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_edit->setObjectName(QStringLiteral("noteText"));
    m_edit->setPlainText(text);
    layout->addWidget(m_edit, 1);
    auto* hint = new QLabel(QStringLiteral("Eine leere Notiz wird entfernt."), this);
    layout->addWidget(hint);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(480, 300);
}

QString kxNoteDialog::text() const
{
    return m_edit->toPlainText();
}

bool kxNoteDialog::editNote(QWidget* parent, const QString& dbPath)
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer || dbPath.isEmpty())
        return false;
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    // A record without a node gives -1. The dialog then shows the record path as its title and the
    // note is stored with an empty name.
    const int at = tree ? tree->indexOfDataPath(dbPath) : -1;
    const kxNaviNode* node = at >= 0 ? &tree->nodes().at(at) : nullptr;
    const QString name = node ? node->path : QString();
    kxCaseNotes notes;
    // A failed read ends here, before the user types anything and before setNote() could write.
    if (!kxCaseNotes::read(steuer, notes)) {
        KltServices::showMessage(parent, QStringLiteral("Fehler"),
                                 QStringLiteral("Die Notizen dieses Falls sind beschädigt. Sie bleiben, wie sie sind, "
                                                "und können nicht geändert werden."),
                                 KltServices::MessageIcon::Critical, KLT::DialogButton::Ok, KLT::DialogButton::Ok);
        return false;
    }
    kxNoteDialog dialog(parent, node ? node->title : dbPath, notes.text(dbPath, name));
    if (KltServices::Interaction::execDialog(&dialog) != QDialog::Accepted)
        return false;
    return kxCaseNotes::setNote(steuer, dbPath, name, dialog.text());
}
