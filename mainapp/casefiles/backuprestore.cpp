/*
 * Finds the backups of a case file, restores one of them and offers both in a dialog. The list
 * comes from the backup folder and from the copy beside the case file; each entry is test-read and
 * the whole is sorted by time. The dialog keeps entries and tree rows in the same order, so a row
 * number is an index into both. A chosen entry is tested again, the current file is kept, and only
 * then are the bytes replaced. The static start runs these steps and tells the caller whether the
 * case must be loaded again.
 */
#include <mainapp/casefiles/backuprestore.h>

#include <mainapp/casefiles/casesave.h>
#include <mainapp/imports/importdecisions.h>
#include <platform/casefile/casefile.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace BackupRestore {

namespace {

// A case file larger than this is no backup of a case.
constexpr qint64 MaxBackupSize = 256 * 1024 * 1024;

// Undoes the underscores a label has in a file name: "nach_Bankimport" becomes "nach Bankimport".
QString readableLabel(const QString& label)
{
    QString out = label;
    out.replace(QLatin1Char('_'), QLatin1Char(' '));
    return out.trimmed();
}

void check(Entry& e)
{
    const QFileInfo info(e.path);
    // The size is tested before the read, so an oversized file is not parsed at all. Exactly 256
    // MiB still passes.
    if (info.size() > MaxBackupSize) {
        e.problem = QStringLiteral("Die Sicherung ist zu groß für eine Falldatei.");
        return;
    }
    const CaseFile::LoadResult read = CaseFile::readCase(e.path);
    // Error 0 alone is not enough; the result must also hold a steuer.
    e.readable = read.error == 0 && read.steuer;
    if (!e.readable)
        e.problem = CaseFile::errorText(read.error);
}

} // namespace

QString placeAndBound()
{
    // The number comes from keepCount, which holds it between 1 and 100.
    return QStringLiteral("Die Sicherungen liegen im Ordner %1; von jedem Fall bleiben die letzten %2 erhalten, die "
                          "beim Speichern und bei Importen angelegt wurden.")
        .arg(QDir::toNativeSeparators(ImportDecisions::backupFolder()))
        .arg(CaseSave::Backup::keepCount());
}

QString restoreLabel()
{
    // The underscore matters for the file name, the "vor_" for the bound: the pattern in
    // CaseSave::Backup::keepSaved does not match this label, so these copies are neither counted
    // nor removed there.
    return QStringLiteral("vor_Wiederherstellung");
}

// Reads each backup it finds in full through check, so a call costs as much as loading that many
// cases. An empty name gives an empty list.
QList<Entry> list(const QString& caseFile)
{
    QList<Entry> out;
    const QFileInfo caseInfo(caseFile);
    if (caseFile.isEmpty())
        return out;
    const QString base = caseInfo.completeBaseName();
    const QString suffix = caseInfo.suffix();
    // "<name>_<label>_<yyyyMMdd-HHmmss>" with a counter "-n" when two fell in one second.
    static const QRegularExpression stampRe(QStringLiteral("^(.+)_(\\d{8}-\\d{6})(?:-\\d+)?$"));
    const QDir folder(ImportDecisions::backupFolder());
    const QString prefix = base + QLatin1Char('_');
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::NoSymLinks)) {
        if (!f.fileName().startsWith(prefix) || f.suffix() != suffix)
            continue;
        // For the case "Fall.abc" the file "Fall_nach_Import_<stamp>-1.abc" leaves
        // "nach_Import_<stamp>-1" here; the match splits it into label and stamp and drops the
        // counter.
        const QString middle = f.completeBaseName().mid(prefix.size());
        const QRegularExpressionMatch m = stampRe.match(middle);
        if (!m.hasMatch())
            continue;
        Entry e;
        e.path = f.absoluteFilePath();
        e.label = readableLabel(m.captured(1));
        e.when = QDateTime::fromString(m.captured(2), QStringLiteral("yyyyMMdd-HHmmss"));
        // The pattern only counts digits; a stamp with month 13 matches it but gives no valid
        // time, and the file is left out.
        if (!e.when.isValid())
            continue;
        check(e);
        out << e;
    }
    // This copy has no stamp in its name, so its modification time places it among the others.
    const QFileInfo saved(CaseSave::Backup::pathFor(caseFile));
    if (saved.isFile()) {
        Entry e;
        e.path = saved.absoluteFilePath();
        e.label = QStringLiteral("vor dem Speichern");
        e.when = saved.lastModified();
        check(e);
        out << e;
    }
    // Entries of the same time keep the order in which they were collected: folder copies before
    // the one beside the file.
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.when > b.when; });
    return out;
}

// Whatever can refuse the backup comes before the first step that writes. On failure ok stays
// false and error holds the text to show.
Result restore(const QString& caseFile, const Entry& backup)
{
    Result r;
    if (caseFile.isEmpty()) {
        r.error = QStringLiteral("Der Fall hat noch keine Datei.");
        return r;
    }
    // The file may have changed since the list was made, so it is tested once more, on a copy
    // because the entry is const.
    Entry checked = backup;
    check(checked);
    if (!checked.readable) {
        r.error = QStringLiteral("Die Sicherung %1 ist beschädigt und wird nicht wiederhergestellt: %2")
                      .arg(QDir::toNativeSeparators(backup.path), checked.problem);
        return r;
    }
    QFile source(backup.path);
    if (!source.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("Die Sicherung %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(backup.path));
        return r;
    }
    // The bytes are in memory before the current file is copied, so changes in the backup folder
    // during that copy do not alter what is written.
    const QByteArray bytes = source.readAll();
    // Without a current file there is nothing to keep: keptAs stays empty and the backup is simply
    // written.
    if (QFileInfo(caseFile).isFile()) {
        r.keptAs = ImportDecisions::backupCaseFile(caseFile, restoreLabel());
        // An empty name means that no copy was made; going on would replace the only current
        // state.
        if (r.keptAs.isEmpty()) {
            r.error = QStringLiteral("Die aktuelle Datei konnte nicht gesichert werden; es wurde nichts ersetzt.");
            return r;
        }
    }
    if (!KltSafeFile::write(caseFile, bytes)) {
        r.error = QStringLiteral("Die Datei %1 konnte nicht ersetzt werden; sie ist unverändert.")
                      .arg(QDir::toNativeSeparators(caseFile));
        return r;
    }
    kx_logInfo(QStringLiteral("Sicherung %1 wiederhergestellt nach %2").arg(backup.path, caseFile));
    r.ok = true;
    return r;
}

} // namespace BackupRestore

// Builds the widgets only. The tree stays empty until fill is called.
kltRestoreBackupAssistent::kltRestoreBackupAssistent(QWidget* parent, const QString& caseFile)
    : QDialog(parent), m_caseFile(caseFile)
{
    setObjectName(QStringLiteral("kltRestoreBackupAssistent"));
    setWindowTitle(QStringLiteral("Sicherung wiederherstellen"));
    auto* layout = new QVBoxLayout(this);
    // The label shows rich text, so the file name is escaped; a "<" or "&" in it would otherwise
    // be read as markup.
    auto* intro = new QLabel(
        QStringLiteral("Wählen Sie die Sicherung von <b>%1</b>, die Sie wiederherstellen möchten. Die aktuelle Datei "
                       "wird vorher selbst gesichert.")
            .arg(QFileInfo(caseFile).fileName().toHtmlEscaped()),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    // Where the copies are and how many of them stay.
    auto* where = new QLabel(BackupRestore::placeAndBound(), this);
    where->setObjectName(QStringLiteral("backupFolder"));
    where->setTextFormat(Qt::PlainText);
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(where);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("backupList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Anlass"), QStringLiteral("Zustand")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    m_restore = buttons->addButton(QStringLiteral("Wiederherstellen"), QDialogButtonBox::AcceptRole);
    m_restore->setObjectName(QStringLiteral("backupRestore"));
    // Only the handler of the selection enables the button, and only for a readable entry.
    m_restore->setEnabled(false);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // The accepted signal of the button box is left unconnected, so a click does not close the
    // dialog by itself; restoreChosen accepts it after a successful restore.
    connect(m_restore, &QPushButton::clicked, this, &kltRestoreBackupAssistent::restoreChosen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Without a current item the index is -1 and the button goes off. The upper bound matters
    // while fill exchanges the entries and the old rows are still in the tree.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] {
        const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
        m_restore->setEnabled(row >= 0 && row < m_entries.size() && m_entries.at(row).readable);
    });
    resize(560, 320);
}

// A negative maxEntries means no bound. The list is newest first, so a bound of 3 with ten backups
// keeps the three newest. Entries and rows must be filled in the same order.
void kltRestoreBackupAssistent::fill(int maxEntries)
{
    m_entries = BackupRestore::list(m_caseFile);
    if (maxEntries >= 0 && m_entries.size() > maxEntries)
        m_entries = m_entries.mid(0, maxEntries);
    m_list->clear();
    for (const BackupRestore::Entry& e : m_entries) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, e.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        item->setText(1, e.label);
        item->setText(2, e.readable ? QStringLiteral("in Ordnung") : QStringLiteral("beschädigt"));
        // Damaged backups stay visible in grey, with the reason as tooltip of the state column.
        if (!e.readable) {
            item->setToolTip(2, e.problem);
            for (int c = 0; c < 3; ++c)
                item->setForeground(c, Qt::gray);
        }
    }
}

void kltRestoreBackupAssistent::choose(int row)
{
    // A row outside the list gives a null item, which leaves nothing chosen.
    m_list->setCurrentItem(m_list->topLevelItem(row));
}

void kltRestoreBackupAssistent::restoreChosen()
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0 || row >= m_entries.size())
        return;
    // A reference into m_entries: fill replaces that list, so e must not be used after a call of
    // it.
    const BackupRestore::Entry& e = m_entries.at(row);
    if (!e.readable) {
        kltMessageError(this, QStringLiteral("Diese Sicherung ist beschädigt und kann nicht wiederhergestellt werden."),
                        false, QStringLiteral("Fehler"));
        return;
    }
    const kltMessageQuestion ask(
        this,
        QStringLiteral("Möchten Sie die Sicherung vom %1 (%2) wiederherstellen? Die aktuelle Datei wird ersetzt und "
                       "vorher gesichert; nicht gespeicherte Änderungen gehen verloren.")
            .arg(e.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), e.label),
        false, QStringLiteral("Sicherung wiederherstellen"));
    if (!ask.isYes())
        return;
    const BackupRestore::Result r = BackupRestore::restore(m_caseFile, e);
    if (!r.ok) {
        kltMessageError(this, KltServices::literalText(r.error), false, QStringLiteral("Fehler"));
        // The attempt may have left a new copy of the current file in the folder, so the list is
        // read again, this time without a bound.
        fill(-1);
        return;
    }
    // Set before the dialog closes, because start reads it afterwards to find its answer.
    m_restored = e.path;
    accept();
}

// Answers 0 without a file on disk, without backups, and when the dialog ends without a restore.
int kltRestoreBackupAssistent::start(QWidget* parent, int maxEntries, const QString& caseFile)
{
    if (caseFile.isEmpty() || !QFileInfo(caseFile).isFile()) {
        Hinweis(parent, QStringLiteral("Der geöffnete Fall ist noch nicht gespeichert; es gibt keine Sicherungen."),
                QStringLiteral("Sicherung wiederherstellen"));
        return 0;
    }
    kltRestoreBackupAssistent dialog(parent, caseFile);
    dialog.fill(maxEntries);
    // The list is filled before the dialog is shown, so an empty one is answered by a message
    // instead. A maxEntries of 0 ends here too.
    if (dialog.entries().isEmpty()) {
        Hinweis(parent,
                QStringLiteral("Zu diesem Fall gibt es keine Sicherungen.<br><br>")
                    + KltServices::literalText(BackupRestore::placeAndBound()),
                QStringLiteral("Sicherung wiederherstellen"));
        return 0;
    }
    KltServices::Interaction::execDialog(&dialog);
    return dialog.restored().isEmpty() ? 0 : 1;
}
