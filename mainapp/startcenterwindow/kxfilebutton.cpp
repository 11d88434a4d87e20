/*
 * Draws the tiles for recent files, cloud files and sample cases and lays them out in a grid of
 * three columns. Each constructor reduces its source to a title and a lower text, which paintEvent
 * draws. A tile built from a recent-file entry can open its file itself by queueing a command to
 * the main window; the other two kinds leave the reaction to whoever listens for the click. The
 * grid reports clicks through one button group, and each fill deletes the previous tiles before it
 * adds new ones.
 */
#include "kxfilebutton.h"

#include <platform/gui/kxcommonapplication.h>
#include <platform/widgets/kltresources.h>

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QMetaObject>
#include <QPainter>

namespace {
// Shared by sizeHint() and the fixed size set in addButton(); the offsets in paintEvent() are
// absolute pixels chosen within this area, so change them together.
constexpr int ButtonWidth = 200;
constexpr int ButtonHeight = 120;
constexpr int GridColumns = 3;
} // namespace

kxFileButton::kxFileButton(const kltDateiXmlEntry& entry, QWidget* parent, int) : QAbstractButton(parent), m_entry(entry)
{
    // An entry with a cloud id but no display text is labelled from its path instead, yet
    // onClicked() still treats it as a cloud file, because it looks at the id alone.
    if (entry.getCloudFileId() > 0 && !entry.cloudFileDisplayText().isEmpty()) {
        m_title = entry.cloudFileDisplayText();
        m_bottom = entry.cloudAccountName();
    } else {
        const QFileInfo info(entry.getFilePath());
        // Only the last suffix is dropped: "Fall.2023.abc" becomes "Fall.2023".
        m_title = info.completeBaseName();
        // The folder as the user knows it: below the home folder by its
        // names there ("Dokumente/Steuer"), else by its own name; the whole
        // path is in the tooltip.
        const QString folder = info.absolutePath();
        const QString home = QDir::homePath();
        // The slash appended to home keeps a sibling such as /home/u2 from passing as a folder
        // below /home/u, and the +1 skips that slash in the shown text. A root folder has an empty
        // fileName(), so its full path is shown.
        if (folder == home)
            m_bottom = QStringLiteral("Persönlicher Ordner");
        else if (folder.startsWith(home + QLatin1Char('/')))
            m_bottom = QDir::toNativeSeparators(folder.mid(home.size() + 1));
        else
            m_bottom = QFileInfo(folder).fileName().isEmpty() ? QDir::toNativeSeparators(folder) : QFileInfo(folder).fileName();
    }
    setText(m_title);
    setToolTip(QDir::toNativeSeparators(entry.getFilePath()));
    setCursor(Qt::PointingHandCursor);
    // Requests a repaint when the mouse enters or leaves, which the underMouse() shading in
    // paintEvent() depends on.
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, &kxFileButton::onClicked);
}

// Unlike the entry constructor, this one does not connect onClicked(): a sample has no file path
// to open, so the click has to be handled outside.
kxFileButton::kxFileButton(int sampleNumber, const QString& title, const QString& description, QWidget* parent)
    : QAbstractButton(parent), m_sample(sampleNumber), m_title(title), m_bottom(description)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

kxFileButton::kxFileButton(const cloudFile& file, QWidget* parent, int)
    : QAbstractButton(parent), m_cloudFile(file), m_title(file.humanReadableFileName()), m_bottom(file.lastModifiedText)
{
    setText(m_title);
    setToolTip(file.accountName);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void kxFileButton::setPinned(bool on)
{
    // Setting the same state again emits nothing, so a receiver of entryChanged may call back with
    // the value it was given without starting a loop.
    if (m_entry.isPinned() == on)
        return;
    m_entry.setPinned(on);
    update();
    emit entryChanged(m_entry);
}

QSize kxFileButton::sizeHint() const
{
    return QSize(ButtonWidth, ButtonHeight);
}

void kxFileButton::onClicked()
{
    // Cloud entries are not opened here, since the command below identifies a file by the hash of
    // its path.
    if (!m_openOnClick || !m_entry.isValid() || m_entry.getCloudFileId() > 0)
        return;
    QWidget* main = kxCommonApplication::commonMainWidget();
    if (!main)
        return;
    // Mode 1 and hash 42 give "Backstage.Modi(1).openlastproject(42)".
    const QString command = QStringLiteral("Backstage.Modi(%1).openlastproject(%2)")
                                .arg(m_entry.getProgrammMode())
                                .arg(m_entry.getFilePathHash());
    // Queued, so the slot runs from the event loop after this click handler has returned.
    QMetaObject::invokeMethod(main, "backstageAction", Qt::QueuedConnection, Q_ARG(QString, command));
}

void kxFileButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // drawRect() paints one pixel past the right and bottom of its rectangle; on a 200 by 120 tile
    // r ends at 198 and 118, so the frame still fits.
    const QRect r = rect().adjusted(1, 1, -1, -1);
    QColor back = palette().color(QPalette::Base);
    if (isDown())
        back = back.darker(120);
    else if (underMouse())
        back = back.darker(108);
    p.fillRect(r, back);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r);
    const QPixmap icon = kx_getPixmap(m_sample ? QStringLiteral("ICON_MUSTERFALL") : QStringLiteral("ICON_DATEI"));
    int textLeft = r.left() + 10;
    if (!icon.isNull()) {
        p.drawPixmap(QRect(r.left() + 10, r.top() + 10, 32, 32), icon);
        textLeft += 42;
    }
    if (m_entry.isPinned()) {
        const QPixmap pin = kx_getPixmap(QStringLiteral("ICON_REISSZWECKEGESTECKT"));
        if (!pin.isNull())
            p.drawPixmap(QRect(r.right() - 20, r.top() + 4, 16, 16), pin);
    }
    p.setPen(palette().color(QPalette::Text));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    // With an icon, textLeft is 53 and the width 198 - 53 - 22 = 123, so the title ends before the
    // pin, which starts at x = 178.
    const QRect titleRect(textLeft, r.top() + 10, r.right() - textLeft - 22, 40);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_title);
    p.setFont(font());
    p.setPen(palette().color(QPalette::Dark));
    // Starts below the 40 pixel title area; wrapping anywhere lets long folder names without
    // spaces break.
    const QRect bottomRect(r.left() + 10, r.top() + 54, r.width() - 20, r.height() - 60);
    QString bottom = m_bottom;
    if (m_entry.getLastModified().isValid())
        bottom += QLatin1Char('\n') + m_entry.getLastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    p.drawText(bottomRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, bottom);
}

kxCloudFileGridWidget::kxCloudFileGridWidget(int buttonType, QWidget* parent)
    : QWidget(parent), m_type(buttonType), m_layout(new QGridLayout(this)), m_group(new QButtonGroup(this))
{
    m_layout->setSpacing(10);
    m_group->setExclusive(false);
    // One connection on the group covers tiles added later, so addButton() only has to register
    // them.
    connect(m_group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &kxCloudFileGridWidget::buttonClicked);
}

void kxCloudFileGridWidget::clearButtons()
{
    // Tiles are destroyed at once, not deferred, so pointers to them become invalid here. Deleting
    // a widget also takes it out of the layout.
    for (kxFileButton* b : m_buttons) {
        m_group->removeButton(b);
        delete b;
    }
    m_buttons.clear();
}

void kxCloudFileGridWidget::addButton(kxFileButton* button)
{
    button->setFixedSize(ButtonWidth, ButtonHeight);
    // Taken before the append, so it is the index of the new tile: the fifth has n = 4 and lands
    // in row 1, column 1.
    const int n = m_buttons.size();
    m_layout->addWidget(button, n / GridColumns, n % GridColumns, Qt::AlignLeft | Qt::AlignTop);
    m_group->addButton(button);
    m_buttons.append(button);
}

void kxCloudFileGridWidget::setFileList(const QList<kltDateiXmlEntry>& entries, bool)
{
    clearButtons();
    for (const auto& entry : entries)
        addButton(new kxFileButton(entry, this, m_type));
    m_layout->setRowStretch(m_layout->rowCount(), 1);
    // Column 3 lies just past the tiles in columns 0 to 2 and absorbs spare width, which keeps
    // them together at the left.
    m_layout->setColumnStretch(GridColumns, 1);
}

void kxCloudFileGridWidget::setFileList(const QList<cloudFile>& files, int, bool)
{
    clearButtons();
    for (const cloudFile& file : files)
        addButton(new kxFileButton(file, this, m_type));
    m_layout->setRowStretch(m_layout->rowCount(), 1);
    m_layout->setColumnStretch(GridColumns, 1);
}

void kxCloudFileGridWidget::setMusterfaelle()
{
    clearButtons();
    struct Sample {
        int number;
        const char* title;
        const char* description;
    };
    // Numbers start at 1 because paintEvent() takes a nonzero number as the sign to draw the
    // sample icon.
    static const Sample samples[] = {
        {1, "Ledig", "Arbeitnehmerin ohne Kinder"},
        {2, "Verheiratet", "Ehepaar mit zwei Kindern"},
        {3, "Vereinfachte Erklärung", "Arbeitnehmer mit vereinfachter Steuererklärung"},
        {4, "Steuerbescheid", "Fall mit Steuerbescheid zur Prüfung"},
        {5, "Banking", "Fall mit Bankumsätzen"},
    };
    for (const Sample& s : samples)
        addButton(new kxFileButton(s.number, QString::fromUtf8(s.title), QString::fromUtf8(s.description), this));
    m_layout->setRowStretch(m_layout->rowCount(), 1);
    m_layout->setColumnStretch(GridColumns, 1);
}
