/*
 * Offers one large button per allowed way and remembers the one that was clicked. The constructor
 * builds the whole content once; a button leads to choose, which stores the way and accepts, while
 * the cancel button goes straight to reject and leaves the stored way as it was. The caller reads
 * the result with getAbgabeChosen after the dialog has ended.
 */
#include "abgabechoicedialog.h"

#include <platform/widgets/overviewbutton.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KLT {

AbgabeChoiceDialog::AbgabeChoiceDialog(const QString& title, const QList<AbgabeChoiceCore::AbgabeValueType>& allowed,
                                       AbgabeChoiceCore::AbgabeValueType actual, bool advisor, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    // The title is escaped here because it stands inside markup; the window title above is plain
    // text and takes it unchanged.
    auto* heading = new QLabel(QStringLiteral("<h3>%1</h3>").arg(title.toHtmlEscaped()), this);
    layout->addWidget(heading);
    if (advisor) {
        auto* note = new QLabel(QStringLiteral("Bei dieser Steuererklärung hat ein Angehöriger eines steuerberatenden "
                                               "Berufes mitgewirkt."),
                                this);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    const AbgabeChoiceCore& core = AbgabeChoiceCore::instance();
    for (AbgabeChoiceCore::AbgabeValueType way : allowed) {
        auto* button = new OverviewButton(this);
        button->setObjectName(QStringLiteral("abgabeweg_%1").arg(int(way)));
        button->setIcon(core.getAbgabeChoiceElement(BESITZER_STPFL, AbgabeChoiceCore::ElementIcon, way), QSize(32, 32));
        button->setTitle(core.getAbgabeChoiceElement(BESITZER_STPFL, AbgabeChoiceCore::ElementTitle, way));
        button->setDescription(core.getAbgabeChoiceElement(BESITZER_STPFL, AbgabeChoiceCore::ElementDescription, way));
        // If the current way is not among the allowed ones, no button carries the note.
        if (way == actual)
            button->setNote(QStringLiteral("Ihre bisherige Wahl"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The way is captured by value, as the click comes long after the loop has ended.
        connect(button, &QAbstractButton::clicked, this, [this, way] { choose(way); });
        layout->addWidget(button);
        m_buttons.append(button);
    }
    if (allowed.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("Für diese Steuererklärung steht kein Abgabeweg zur Verfügung."), this);
        none->setWordWrap(true);
        layout->addWidget(none);
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void AbgabeChoiceDialog::choose(AbgabeChoiceCore::AbgabeValueType value)
{
    // Stored before accept, because accept emits signals whose receivers may already ask for the
    // chosen way.
    m_chosen = value;
    accept();
}

} // namespace KLT
