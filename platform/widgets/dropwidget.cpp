/*
 * Collects files under their absolute paths. The dialog, a drop and outside callers all go through
 * addPaths, which filters, stores and announces each file. m_items holds the files in both modes;
 * m_rows holds the visible rows and is filled only in collecting mode.
 */
#include "dropwidget.h"

#include <platform/services/interaction.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace KLT {

DropWidget::DropWidget(QWidget* parent, int mode)
    : QWidget(parent), m_mode(mode), m_label(new QLabel(this)), m_button(new QPushButton(this))
{
    setObjectName(QStringLiteral("DropWidget"));
    setAcceptDrops(true);
    // A plain QWidget subclass draws the border from its style sheet only with this attribute. The
    // selector names the object, so child widgets get no border.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#DropWidget { border: 2px dashed #9aa4ad; border-radius: 4px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 15);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextFormat(Qt::RichText);
    layout->addWidget(m_label);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_button);
    row->addStretch(1);
    layout->addLayout(row);
    m_list = new QVBoxLayout;
    m_list->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_list);
    connect(m_button, &QPushButton::clicked, this, &DropWidget::chooseFiles);
}

void DropWidget::setDefaultButton(bool on)
{
    m_button->setAutoDefault(on);
    m_button->setDefault(on);
}

void DropWidget::setLabelText(const QString& text) { m_label->setText(text); }
void DropWidget::setButtonText(const QString& text) { m_button->setText(text); }

bool DropWidget::accepts(const QString& path)
{
    const QFileInfo info(path);
    static const QStringList kinds{QStringLiteral("pdf"), QStringLiteral("png"), QStringLiteral("jpg"),
                                   QStringLiteral("jpeg"), QStringLiteral("gif")};
    // The suffix is what follows the last dot, in lower case: "Scan.PDF" passes as "pdf", while a
    // folder named "a.pdf" fails isFile.
    return info.isFile() && kinds.contains(info.suffix().toLower());
}

QStringList DropWidget::addPaths(const QStringList& paths)
{
    QStringList taken;
    for (const QString& p : paths) {
        // The absolute path is the key, so a relative and an absolute spelling of one file in the
        // same call add it once.
        const QString path = QFileInfo(p).absoluteFilePath();
        if (!accepts(path) || m_items.contains(path))
            continue;
        const QString text = QFileInfo(path).fileName();
        // Stored before pathAdded is emitted, so a receiver may remove the file from within its
        // slot.
        m_items.insert(path, text);
        if (m_mode == Collecting) {
            auto* row = new QWidget(this);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(new QLabel(text, row), 1);
            auto* remove = new QPushButton(QStringLiteral("×"), row);
            remove->setFixedSize(20, 20);
            remove->setToolTip(QStringLiteral("Entfernen"));
            h->addWidget(remove);
            // The path is captured by value, because the loop variable is gone by the time of the
            // click. Only this button emits pathRemoved; a direct call of removeItemWidget stays
            // silent.
            connect(remove, &QPushButton::clicked, this, [this, path] {
                removeItemWidget(path);
                emit pathRemoved(path);
            });
            m_list->addWidget(row);
            m_rows.insert(path, row);
        }
        taken << path;
        emit pathAdded(path, text);
    }
    return taken;
}

void DropWidget::removeItemWidget(const QString& path)
{
    m_items.remove(path);
    // take answers null for an unknown path or one without a row, as in immediate mode.
    if (QWidget* row = m_rows.take(path)) {
        row->hide();
        // The click of a button inside this row may still be running, so the row is hidden now and
        // deleted later by the event loop.
        row->deleteLater();
    }
}

void DropWidget::chooseFiles()
{
    // text() returns a copy, so only the dialog's title loses the dots. An empty answer adds
    // nothing.
    const QStringList files = KltServices::Interaction::getOpenFileNames(
        this, m_button->text().remove(QStringLiteral("...")), QString(),
        QStringLiteral("Belege (*.pdf *.png *.jpg *.jpeg *.gif)"));
    addPaths(files);
}

void DropWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // Any URL is let in here; the files are checked at the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void DropWidget::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    addPaths(paths);
    event->acceptProposedAction();
}

} // namespace KLT
