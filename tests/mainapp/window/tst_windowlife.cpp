// The pieces around the case's life in the main window: the backups of a
// case file and their restore (a damaged backup refused, nothing replaced,
// the current file kept), the read marks of hints in the case, the
// bookmarks of the case, the interview's plan and its steps, the tree-node
// query and the status of the counts.
#include <mainapp/casefiles/backuprestore.h>
#include <mainapp/casefiles/casesave.h>
#include <mainapp/developer/devwindows.h>
#include <mainapp/imports/importdecisions.h>
#include <mainapp/modes/lotseview.h>
#include <mainapp/views/lesezeichenflyout.h>
#include <platform/casefile/casebookmarks.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/casenotes.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/quonini.h>
#include <platform/core/translation.h>
#include <platform/forms/plausiliste.h>
#include <platform/gui/abgabepreviewbutton.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/system/log.h>
#include <platform/system/moduleinfo.h>
#include <platform/system/safefile.h>
#include <platform/widgets/kltflyout.h>
#include <platform/widgets/kxfontchecker.h>
#include <tests/mainapp/servicepages.h>
#include <tests/mainapp/window/windowfixture.h>
#include <tests/support/testmain.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QUuid>

#include <sys/stat.h>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Builds a minimal case in memory and writes it to the path. The first name is the only entry that
// differs between calls, so it serves as the fingerprint by which the tests tell one saved state
// from another; firstNameIn reads it back.
QString writeCase(const QString& path, const QString& firstName)
{
    Steuer fall;
    fall.setModi(0x1);
    fall.setSteuerjahr(2018);
    fall.getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_"), true)->setValue(DatenTyp(firstName));
    QString error;
    // Zero means written. An error is only logged and the path comes back either way, so it is the
    // later reading of the file that tells a test what it holds.
    if (CaseFile::writeCase(path, fall, FilePropertiesDict(), &error) != 0)
        qWarning() << error;
    return path;
}

// Reads the file through the same loader the program uses, so a file that merely exists is not
// enough. A file that cannot be loaded gives a text in angle brackets, a case without the entry
// gives an empty string, otherwise the entry's value comes back.
QString firstNameIn(const QString& path)
{
    const CaseFile::LoadResult r = CaseFile::readCase(path);
    if (r.error != 0 || !r.steuer)
        return QStringLiteral("<nicht lesbar>");
    // The lookup goes through a const reference, so reading cannot change the loaded case; the
    // result is null when the entry is missing.
    const Variable* v = static_cast<const Steuer&>(*r.steuer).getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_"));
    return v ? v->toQString() : QString();
}

// A file that cannot be opened gives the same empty array as an empty file. Two equal results
// therefore prove "unchanged" only where the file is known to exist.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A case file of its own name, so that parallel runs never share backups.
struct BackupFixture {
    // Holds the case file and whatever a save puts beside it, and takes them along when it is
    // destroyed. The backup folder lies elsewhere and needs the destructor below.
    QTemporaryDir dir;
    QString file;
    BackupFixture()
    {
        // Id128 gives 32 hex digits without braces or dashes, of which the first 12 are used.
        // Backup names begin with this base name, so a unique one keeps the backups of different
        // tests apart in the shared folder.
        file = dir.filePath(QStringLiteral("Fall-%1.quon").arg(QUuid::createUuid().toString(QUuid::Id128).left(12)));
    }
    // Deletes by prefix, not by list: that also catches files the backup list leaves out on
    // purpose, such as the ones with "x" behind the base name or without a stamp.
    ~BackupFixture()
    {
        const QString base = QFileInfo(file).completeBaseName();
        for (const QFileInfo& f : QDir(ImportDecisions::backupFolder()).entryInfoList(QDir::Files))
            if (f.fileName().startsWith(base))
                QFile::remove(f.absoluteFilePath());
    }
    // A backup with the label whose content is a case of that first name
    // (or the given bytes), with the stamp of that time.
    QString backup(const QString& label, const QDateTime& when, const QString& firstName,
                   const QByteArray& bytes = QByteArray())
    {
        // The folder need not exist yet when a test puts a backup there before any save has run.
        QDir().mkpath(ImportDecisions::backupFolder());
        // The name is base, label and stamp joined by underscores, for example Fall-<12
        // digits>_nach_Bankimport_20190301-100000.quon. The label may hold underscores itself, so
        // whoever takes the name apart has to rely on the known base in front and the stamp at the
        // end.
        const QString path = QDir(ImportDecisions::backupFolder())
                                 .filePath(QStringLiteral("%1_%2_%3.quon")
                                               .arg(QFileInfo(file).completeBaseName(), label,
                                                    when.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
        // Empty bytes mean "write a proper case". A damaged backup therefore needs at least one
        // byte, which is why the row "leer" further down uses a single blank.
        if (bytes.isEmpty()) {
            writeCase(path, firstName);
        } else {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        }
        return path;
    }
};

// Makes a node with a form number that is never zero for the ids used here, 2001 for id 1. The
// parent is the position of the parent node in the tree, counted from 0 in the order of adding,
// and not its id; -1 makes a top node.
kxNaviNode node(int id, const char* path, const char* title, int parent = -1)
{
    kxNaviNode n;
    n.id = id;
    n.path = QString::fromLatin1(path);
    n.title = QString::fromUtf8(title);
    n.parent = parent;
    n.formNr = 2000 + id;
    return n;
}

} // namespace

// Each private slot is a test of its own, and a slot ending in _data supplies the rows for the
// slot of the same name. QVERIFY and QCOMPARE leave the slot at once when they fail, which matters
// wherever a test changes something that outlives it, such as the umask or the navigation tree.
class TestWindowLife : public QObject
{
    Q_OBJECT
private slots:
    // ---- backups

    void backupsListedNewestFirstDamagedMarked()
    {
        // Three stamped backups and the copy beside the case make the four expected entries; the
        // two files with the name "Fremd" must not appear although their names begin with the same
        // base.
        QuonFixture q;
        BackupFixture b;
        writeCase(b.file, QStringLiteral("Jetzt"));
        // The stamps lie a day apart and the oldest backup is written first, so the expected order
        // is the reverse of the order of creation.
        const QDateTime t0(QDate(2019, 3, 1), QTime(10, 0, 0));
        b.backup(QStringLiteral("nach_Bankimport"), t0, QStringLiteral("Alt"));
        b.backup(QStringLiteral("nach_QIF-Import"), t0.addDays(1), QString(), QByteArray("<kaputt"));
        b.backup(QStringLiteral("vor_Wiederherstellung"), t0.addDays(2), QStringLiteral("Mittel"));
        // Another case's backup and a file without stamp are not this case's.
        writeCase(QDir(ImportDecisions::backupFolder()).filePath(QFileInfo(b.file).completeBaseName() + QStringLiteral("x_nach_A_20190301-100000.quon")),
                  QStringLiteral("Fremd"));
        writeCase(QDir(ImportDecisions::backupFolder()).filePath(QFileInfo(b.file).completeBaseName() + QStringLiteral("_ohne.quon")),
                  QStringLiteral("Fremd"));
        // The save road's copy beside the file.
        QVERIFY(QFile::copy(b.file, CaseSave::Backup::pathFor(b.file)));

        const QList<BackupRestore::Entry> list = BackupRestore::list(b.file);
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.at(0).label, QStringLiteral("vor dem Speichern")); // the copy's time is now
        // The underscores of the file name are shown as blanks in the label.
        QCOMPARE(list.at(1).label, QStringLiteral("vor Wiederherstellung"));
        // The files are all written now, so a time in March 2019 can only come from the stamp in
        // the name.
        QCOMPARE(list.at(1).when, t0.addDays(2));
        QCOMPARE(list.at(2).label, QStringLiteral("nach QIF-Import"));
        // A damaged backup is not dropped from the list: it stays visible with the reason why it
        // cannot be used.
        QVERIFY(!list.at(2).readable);
        QVERIFY(!list.at(2).problem.isEmpty());
        QCOMPARE(list.at(3).label, QStringLiteral("nach Bankimport"));
        QVERIFY(list.at(3).readable);
        QFile::remove(CaseSave::Backup::pathFor(b.file));
    }

    // Every save keeps the written state among the case's backups, the
    // newest ten; a failed write keeps none.
    void everySaveKeepsALabelledBackup()
    {
        // Twelve saves run through writeLocked, whose callback does the actual writing and reports
        // failure by a value other than 0. The copies are checked by content, since all carry the
        // same label.
        QuonFixture q;
        BackupFixture b;
        for (int i = 1; i <= 12; ++i) {
            const DB_ERROR r = CaseSave::writeLocked(
                b.file, [&] { return writeCase(b.file, QStringLiteral("Stand %1").arg(i)).isEmpty() ? -1 : 0; }, nullptr);
            QCOMPARE(int(r), 0);
        }
        QList<BackupRestore::Entry> list = BackupRestore::list(b.file);
        // Ten entries that all read "gespeichert" also show that a successful save leaves no copy
        // beside the file: that copy would be listed as "vor dem Speichern".
        QCOMPARE(list.size(), 10);
        for (const BackupRestore::Entry& e : list) {
            QCOMPARE(e.label, QStringLiteral("gespeichert"));
            QVERIFY(e.readable);
        }
        QStringList kept;
        for (const BackupRestore::Entry& e : list)
            kept << firstNameIn(e.path);
        // With 12 saves and room for 10, the first 2 have to go: Stand 3 is the oldest state left
        // and Stand 12 the newest.
        QVERIFY2(kept.contains(QStringLiteral("Stand 12")) && kept.contains(QStringLiteral("Stand 3"))
                     && !kept.contains(QStringLiteral("Stand 2")) && !kept.contains(QStringLiteral("Stand 1")),
                 qPrintable(kept.join(", ")));
        // The callback writes nothing and reports -5. The ten kept copies stay as they are, and
        // the copy made before the attempt remains beside the file as an eleventh entry, so that
        // the user can still get back to it.
        const DB_ERROR failed = CaseSave::writeLocked(b.file, [] { return DB_ERROR(-5); }, nullptr);
        QVERIFY(failed != 0);
        QCOMPARE(BackupRestore::list(b.file).size(), 10 + 1); // the copy beside the file stays after a failed write
        QCOMPARE(BackupRestore::list(b.file).at(0).label, QStringLiteral("vor dem Speichern"));
        QFile::remove(CaseSave::Backup::pathFor(b.file));
    }

    // An import's save keeps one copy, named for the import; the copies of
    // saves and imports together stay within the setting's number, the
    // newest kept.
    void importsKeepOneBoundedCopyEach()
    {
        // Checks the default of 10 first, then lowers the setting to 3 so that a few saves are
        // enough to reach the bound.
        QuonFixture q;
        BackupFixture b;
        QCOMPARE(CaseSave::Backup::keepCount(), 10);
        QuonIni().writeInt(QStringLiteral("Sicherungen.Anzahl"), 3);
        QCOMPARE(CaseSave::Backup::keepCount(), 3);
        // Written directly and not through writeLocked, so "Stand 0" never becomes a backup of its
        // own.
        writeCase(b.file, QStringLiteral("Stand 0"));
        for (int i = 1; i <= 5; ++i) {
            // The label has to be set before the save it is meant for, and holds for that one save
            // only: the loop sets it anew each time, and the plain save after the loop falls back
            // to "gespeichert".
            CaseSave::Backup::labelNextSave(QStringLiteral("nach_CSV-Import"));
            const DB_ERROR r = CaseSave::writeLocked(
                b.file, [&] { return writeCase(b.file, QStringLiteral("Import %1").arg(i)).isEmpty() ? -1 : 0; }, nullptr);
            QCOMPARE(int(r), 0);
            // Asked after every round, so that the test also notices if the bound ever removed the
            // copy just made instead of the oldest.
            const QString kept = CaseSave::Backup::lastKept();
            QVERIFY2(QFileInfo(kept).fileName().contains(QStringLiteral("_nach_CSV-Import_")), qPrintable(kept));
            QCOMPARE(firstNameIn(kept), QStringLiteral("Import %1").arg(i));
        }
        // A plain save afterwards: "gespeichert", in the same bound.
        QCOMPARE(int(CaseSave::writeLocked(
                     b.file, [&] { return writeCase(b.file, QStringLiteral("Gespeichert")).isEmpty() ? -1 : 0; }, nullptr)),
                 0);
        QList<BackupRestore::Entry> list = BackupRestore::list(b.file);
        // Six copies were made, five from imports and one from the plain save. With a bound shared
        // by both kinds the newest three remain: Import 4, Import 5 and Gespeichert. A bound
        // counted per label would leave four.
        QCOMPARE(list.size(), 3);
        QStringList kept;
        for (const BackupRestore::Entry& e : list)
            kept << e.label + QLatin1Char(':') + firstNameIn(e.path);
        // Sorted by text, so the comparison does not depend on the order in which the list gives
        // them.
        kept.sort();
        QCOMPARE(kept, QStringList({QStringLiteral("gespeichert:Gespeichert"), QStringLiteral("nach CSV-Import:Import 4"),
                                    QStringLiteral("nach CSV-Import:Import 5")}));
        // The setting is held to 1 to 100.
        QuonIni().writeInt(QStringLiteral("Sicherungen.Anzahl"), 0);
        // A value below the range is raised to 1, so at least one copy is always kept; 1000 below
        // is cut to 100.
        QCOMPARE(CaseSave::Backup::keepCount(), 1);
        QuonIni().writeInt(QStringLiteral("Sicherungen.Anzahl"), 1000);
        QCOMPARE(CaseSave::Backup::keepCount(), 100);
    }

    // A copy of the file as the newest backup holds it already is not made
    // again: imports that store nothing and saves of an unchanged case
    // never push older, different states out of the bound.
    void anUnchangedCaseKeepsTheOlderGenerations()
    {
        // The bound of 3 is filled exactly by the states A, B and C. From then on one needless
        // copy is enough to push out A and be noticed.
        QuonFixture q;
        BackupFixture b;
        QuonIni().writeInt(QStringLiteral("Sicherungen.Anzahl"), 3);
        for (const QString& state : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            const DB_ERROR r = CaseSave::writeLocked(
                b.file, [&] { return writeCase(b.file, state).isEmpty() ? -1 : 0; }, nullptr);
            QCOMPARE(int(r), 0);
        }
        // Reads the folder anew at each call, so the same lambda shows the kept states before and
        // after the repeated saves.
        const auto states = [&] {
            QStringList kept;
            for (const BackupRestore::Entry& e : BackupRestore::list(b.file))
                kept << firstNameIn(e.path);
            kept.sort();
            return kept;
        };
        QCOMPARE(states(), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        QString newest;
        // Eight rounds are well over the bound of 3: if each made a copy, only C would be left at
        // the end.
        for (int i = 0; i < 8; ++i) {
            CaseSave::Backup::labelNextSave(QStringLiteral("nach_CSV-Import"));
            // Called here without a write before it. It still returns a path, that of the copy
            // which already holds this content, so the caller can name a backup in either case.
            const QString kept = CaseSave::Backup::keepSaved(b.file);
            QCOMPARE(firstNameIn(kept), QStringLiteral("C"));
            // The first round has nothing to compare with; from the second on the path must stay
            // the same, which shows that no new file took the place of the old one.
            QVERIFY(newest.isEmpty() || kept == newest);
            newest = kept;
        }
        QCOMPARE(states(), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        // A changed case is kept again.
        writeCase(b.file, QStringLiteral("D"));
        CaseSave::Backup::labelNextSave(QStringLiteral("nach_CSV-Import"));
        const QString made = CaseSave::Backup::keepSaved(b.file);
        // The comparison goes by the content of the case file: once that differs, the same call
        // makes a new file.
        QVERIFY(made != newest);
        QCOMPARE(firstNameIn(made), QStringLiteral("D"));
        QuonIni().writeInt(QStringLiteral("Sicherungen.Anzahl"), 10);
    }

    // The copy beside the file and the restore replace their file only
    // whole: failed just before the rename, the old file stands as it was.
    void backupCopyAndRestoreReplaceWhole()
    {
        // The number given to setFailBeforeRename picks the replacement that fails, counted from
        // the call on: 1 the next one, 2 the one after it. 0 switches this off and must follow
        // each time, or a later write would be hit.
        QuonFixture q;
        BackupFixture b;
        writeCase(b.file, QStringLiteral("Jetzt"));
        const QString aside = CaseSave::Backup::pathFor(b.file);
        // The old copy differs in content from the case file, so a replacement that went through
        // in spite of the error could not go unnoticed.
        writeCase(aside, QStringLiteral("Vorher"));
        const QByteArray before = bytesOf(aside);
        KltSafeFile::setFailBeforeRename(1);
        const bool copied = CaseSave::Backup::create(b.file);
        KltSafeFile::setFailBeforeRename(0);
        QVERIFY(!copied);
        QCOMPARE(bytesOf(aside), before);
        // The same call succeeds without the forced error, so the refusal before came from the
        // error alone.
        QVERIFY(CaseSave::Backup::create(b.file));
        QCOMPARE(bytesOf(aside), bytesOf(b.file));
        // Removed so that the copy neither appears in the backup list used for the restore nor in
        // the listing of the directory at the end.
        QFile::remove(aside);

        b.backup(QStringLiteral("nach_Bankimport"), QDateTime(QDate(2019, 3, 1), QTime(10, 0)), QStringLiteral("Alt"));
        // A backup appears only whole: failed before its rename, there is none.
        const QStringList backupsBefore = QDir(ImportDecisions::backupFolder()).entryList(QDir::Files | QDir::Hidden);
        KltSafeFile::setFailBeforeRename(1);
        const QString none = ImportDecisions::backupCaseFile(b.file, QStringLiteral("nach_CSV-Import"));
        KltSafeFile::setFailBeforeRename(0);
        // An empty path is how backupCaseFile reports that there is no backup.
        QCOMPARE(none, QString());
        QCOMPARE(QDir(ImportDecisions::backupFolder()).entryList(QDir::Files | QDir::Hidden), backupsBefore);
        const QByteArray current = bytesOf(b.file);
        // The restore keeps the current file first (one replacement), then
        // replaces it by the backup (the second): that one fails.
        KltSafeFile::setFailBeforeRename(2);
        // The only backup in the list is the one of 2019, because both the copy beside the file
        // and the failed import backup are gone.
        const BackupRestore::Result failed = BackupRestore::restore(b.file, BackupRestore::list(b.file).last());
        KltSafeFile::setFailBeforeRename(0);
        QVERIFY(!failed.ok);
        // The message has to tell the user that the case file is unchanged, and the next check
        // holds it to that.
        QVERIFY2(failed.error.contains(QStringLiteral("unverändert")), qPrintable(failed.error));
        QCOMPARE(bytesOf(b.file), current);
        const QStringList files = QDir(b.dir.path()).entryList(QDir::Files | QDir::Hidden);
        // Nothing but the case file may remain beside it, neither a temporary file nor a half-made
        // copy.
        QCOMPARE(files, QStringList{QFileInfo(b.file).fileName()});
    }

    // The copies a save keeps of a case (beside it while it is replaced,
    // among the backups afterwards) and an import's backup are the user's
    // alone under any umask, even of a case file the user shared.
    void backupsAreTheUsersAlone()
    {
        // With a umask of 0 the system takes away no permissions, so modes of 600 and 700 can only
        // come from the program asking for them itself.
        QuonFixture q;
        BackupFixture b;
        // lstat looks at the entry itself and does not follow a link. The mask keeps the
        // permission bits and drops the file type; -1 stands for a missing file and equals no mode
        // expected here.
        auto modeOf = [](const QString& path) {
            struct stat st;
            return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        const mode_t maskBefore = ::umask(0);
        writeCase(b.file, QStringLiteral("Stand 1"));
        // This is mode 0644, a case file that others may read. Copies that simply took over the
        // mode of the original would be readable by others as well.
        QVERIFY(QFile::setPermissions(b.file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QString aside;
        const DB_ERROR r = CaseSave::writeLocked(
            b.file,
            [&] {
                // The copy beside the file exists only while the save runs, so its mode has to be
                // read from inside the write callback. It is kept as an octal text, so a missing
                // copy can be told from a wrong mode.
                aside = QFileInfo::exists(CaseSave::Backup::pathFor(b.file))
                            ? QString::number(modeOf(CaseSave::Backup::pathFor(b.file)), 8)
                            : QStringLiteral("keine Kopie");
                return writeCase(b.file, QStringLiteral("Stand 2")).isEmpty() ? -1 : 0;
            },
            nullptr);
        // Still under the umask of 0, so the import's backup is made under the same conditions as
        // the save's copy.
        const QString imported = ImportDecisions::backupCaseFile(b.file, QStringLiteral("nach_CSV-Import"));
        ::umask(maskBefore);
        // The outcome of the save is checked only once the former umask is back, because a failed
        // check leaves the method and later tests would otherwise run with a umask of 0.
        QCOMPARE(int(r), 0);
        QCOMPARE(aside, QStringLiteral("600"));
        QCOMPARE(modeOf(b.file), 0644); // the case keeps the mode the user gave it
        QCOMPARE(modeOf(ImportDecisions::backupFolder()), 0700);
        const QList<BackupRestore::Entry> list = BackupRestore::list(b.file);
        // One copy comes from the save and one from the import. Both hold Stand 2, so
        // backupCaseFile makes its file even if an equal one exists, unlike keepSaved.
        QCOMPARE(list.size(), 2);
        for (const BackupRestore::Entry& e : list)
            QVERIFY2(modeOf(e.path) == 0600, qPrintable(QStringLiteral("%1: %2").arg(e.path).arg(modeOf(e.path), 0, 8)));
        QVERIFY(!imported.isEmpty());
        QCOMPARE(firstNameIn(imported), QStringLiteral("Stand 2"));
    }

    void damagedBackupRefusedNothingReplaced_data()
    {
        // Three kinds of damage: text that is no XML, XML that ends in the middle of an element,
        // and a file with nothing but a blank.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("kein XML") << QByteArray("Das ist keine Falldatei");
        QTest::newRow("abgeschnitten") << QByteArray("<?xml version=\"1.0\"?><quon version=\"1.0\"><kopf>");
        QTest::newRow("leer") << QByteArray(" ");
    }
    void damagedBackupRefusedNothingReplaced()
    {
        // The bytes of the case file are taken before the attempt and compared afterwards, so even
        // a rewrite with the same first name would show.
        QFETCH(QByteArray, bytes);
        QuonFixture q;
        BackupFixture b;
        writeCase(b.file, QStringLiteral("Jetzt"));
        const QByteArray before = bytesOf(b.file);
        b.backup(QStringLiteral("nach_Bankimport"), QDateTime(QDate(2019, 3, 1), QTime(10, 0)), QString(), bytes);
        const QList<BackupRestore::Entry> list = BackupRestore::list(b.file);
        // The damaged backup is still listed, so restore can be asked for it and has to refuse by
        // itself.
        QCOMPARE(list.size(), 1);
        const BackupRestore::Result r = BackupRestore::restore(b.file, list.first());
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("beschädigt")), qPrintable(r.error));
        QCOMPARE(bytesOf(b.file), before);
        // No copy of the current file was made for a refused restore.
        QCOMPARE(BackupRestore::list(b.file).size(), 1);
    }

    void restoreReplacesWholeFileAndKeepsCurrent()
    {
        // The restore has two effects to check: the case file becomes the backup, and the state it
        // had before is kept as a backup of its own.
        QuonFixture q;
        BackupFixture b;
        writeCase(b.file, QStringLiteral("Jetzt"));
        // Has to be read now, since the restore overwrites the file and only the kept copy could
        // still show this content.
        const QByteArray current = bytesOf(b.file);
        const QString old = b.backup(QStringLiteral("nach_Bankimport"), QDateTime(QDate(2019, 3, 1), QTime(10, 0)),
                                     QStringLiteral("Alt"));
        const BackupRestore::Result r = BackupRestore::restore(b.file, BackupRestore::list(b.file).first());
        QVERIFY2(r.ok, qPrintable(r.error));
        // Equality of the bytes shows that the file is taken over as it is and not loaded and
        // written anew.
        QCOMPARE(bytesOf(b.file), bytesOf(old));
        QCOMPARE(firstNameIn(b.file), QStringLiteral("Alt"));
        QVERIFY(QFileInfo(r.keptAs).fileName().contains(QStringLiteral("_vor_Wiederherstellung_")));
        QCOMPARE(bytesOf(r.keptAs), current);
        // The kept file is offered itself, as the newest backup.
        const QList<BackupRestore::Entry> list = BackupRestore::list(b.file);
        // The old backup and the newly kept state. The new one carries the present time and
        // therefore stands before the one of 2019.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.first().label, QStringLiteral("vor Wiederherstellung"));
    }

    void assistantAsksBeforeRestoreAndRefusesDamaged()
    {
        // Runs the assistant twice on the same files, answering its question first with "Nein" and
        // then with "Ja". The damaged backup is a day younger, so it has index 0 in the list and
        // the good one index 1.
        QuonFixture q;
        BackupFixture b;
        writeCase(b.file, QStringLiteral("Jetzt"));
        const QDateTime t0(QDate(2019, 3, 1), QTime(10, 0));
        b.backup(QStringLiteral("nach_Bankimport"), t0, QStringLiteral("Alt"));
        b.backup(QStringLiteral("nach_QIF"), t0.addDays(1), QString(), QByteArray("kaputt"));
        // Starts as true, so the check below fails if the dialog never came up and the value was
        // never read.
        bool damagedEnabled = true;
        QString whereText;
        {
            // A "no" to the question leaves the file as it is.
            Interaction::ScriptGuard script;
            // The expectations are met in the order in which they are set: first the dialog, then
            // the question its button raises. Values are carried out of the callback and checked
            // later, since the check macros contain a plain return, which does not fit a lambda
            // returning int.
            script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
                auto* a = qobject_cast<kltRestoreBackupAssistent*>(d);
                // Where the backups lie and how many stay, where the user restores them.
                auto* where = a->findChild<QLabel*>(QStringLiteral("backupFolder"));
                whereText = where ? where->text() : QString();
                // A damaged backup can be selected, but the button to restore it must then be
                // disabled.
                a->choose(0);
                damagedEnabled = a->restoreButton()->isEnabled();
                a->choose(1);
                // The click raises the question while this callback is still running; the scripted
                // "Nein" answers it.
                a->restoreButton()->click();
                // After the refusal the dialog is still open, so the callback ends it itself.
                return int(QDialog::Rejected);
            });
            script.expect(Kind::Message).title(QStringLiteral("Sicherung wiederherstellen")).answer(QStringLiteral("Nein"));
            // start returns 0 when nothing was restored and 1 after a restore, as the second run
            // shows.
            QCOMPARE(kltRestoreBackupAssistent::start(nullptr, 999999, b.file), 0);
            QVERIFY(script.verify());
        }
        QVERIFY(!damagedEnabled);
        QVERIFY2(whereText.contains(QDir::toNativeSeparators(ImportDecisions::backupFolder()))
                     && whereText.contains(QStringLiteral("die letzten %1").arg(CaseSave::Backup::keepCount())),
                 qPrintable(whereText));
        QCOMPARE(firstNameIn(b.file), QStringLiteral("Jetzt"));
        {
            Interaction::ScriptGuard script;
            script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
                auto* a = qobject_cast<kltRestoreBackupAssistent*>(d);
                a->choose(1);
                a->restoreButton()->click();
                // After a "Ja" the dialog has set its own result, which is passed on instead of a
                // made-up one.
                return a->result();
            });
            script.expect(Kind::Message).title(QStringLiteral("Sicherung wiederherstellen")).answer(QStringLiteral("Ja"));
            QCOMPARE(kltRestoreBackupAssistent::start(nullptr, 999999, b.file), 1);
            QVERIFY(script.verify());
        }
        QCOMPARE(firstNameIn(b.file), QStringLiteral("Alt"));
    }

    void assistantWithoutFileOrBackupsTellsSo()
    {
        QuonFixture q;
        BackupFixture b;
        // Two messages are expected in this order: one for a case that has no file yet, given here
        // as an empty path, and one for a saved case that has no backups.
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Sicherung wiederherstellen")).text(QStringLiteral("nicht gespeichert"));
        // Even without backups the user reads where they would lie and how many stay.
        script.expect(Kind::Message).title(QStringLiteral("Sicherung wiederherstellen")).text(QStringLiteral("keine Sicherungen"));
        QCOMPARE(kltRestoreBackupAssistent::start(nullptr, 999999, QString()), 0);
        writeCase(b.file, QStringLiteral("Jetzt"));
        QCOMPARE(kltRestoreBackupAssistent::start(nullptr, 999999, b.file), 0);
        QVERIFY(script.verify());
        // The second message is the last one asked, the only one that has to name the folder and
        // the number of copies.
        const QString told = script.asked().last().text;
        QVERIFY2(told.contains(QDir::toNativeSeparators(ImportDecisions::backupFolder()))
                     && told.contains(QStringLiteral("die letzten %1").arg(CaseSave::Backup::keepCount())),
                 qPrintable(told));
    }

    // ---- hints read

    void hintReadMarkTravelsInCaseFile()
    {
        // A read mark belongs to a hint's name together with the place in the case. Two children,
        // {1} and {2}, share the same hint here, so a mark that went by the name alone would show
        // up for both.
        QuonFixture q;
        QTemporaryDir dir;
        Steuer fall;
        fall.setModi(0x1);
        fall.setSteuerjahr(2018);
        QVERIFY(!fall.getPlausiIgnoreState(QStringLiteral("KI_SCHULGELD"), QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}")));
        fall.setPlausiIgnoreState(QStringLiteral("KI_SCHULGELD"), QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), true);
        fall.setPlausiIgnoreState(QStringLiteral("KI_SCHULGELD"), QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}"), true);
        // Set and taken back again: the mark of the second child must not come back from the file.
        fall.setPlausiIgnoreState(QStringLiteral("KI_SCHULGELD"), QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}"), false);
        // A read mark counts as a change of the case. Without this the user could close it unsaved
        // and lose the marks.
        QVERIFY(fall.SichernNoetig());
        const QString path = dir.filePath(QStringLiteral("f.quon"));
        QCOMPARE(CaseFile::writeCase(path, fall, FilePropertiesDict()), DB_ERROR(0));
        const CaseFile::LoadResult r = CaseFile::readCase(path);
        QVERIFY(r.steuer);
        QVERIFY(r.steuer->getPlausiIgnoreState(QStringLiteral("KI_SCHULGELD"), QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}")));
        QVERIFY(!r.steuer->getPlausiIgnoreState(QStringLiteral("KI_SCHULGELD"), QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}")));
        // The other half of the key: the same place under another hint name is not marked.
        QVERIFY(!r.steuer->getPlausiIgnoreState(QStringLiteral("ANDERS"), QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}")));
    }

    void toggleTTGelesenState_data()
    {
        // Only a path and a name together make a mark. If either is empty, nothing is marked and
        // the call reports an assertion to the log.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readAfter");
        QTest::addColumn<bool>("asserted");
        QTest::newRow("Pfad und Name") << QStringLiteral("AA[M]\\AA0001") << QStringLiteral("H1") << true << false;
        QTest::newRow("ohne Name") << QStringLiteral("AA[M]\\AA0001") << QString() << false << true;
        QTest::newRow("ohne Pfad") << QString() << QStringLiteral("H1") << false << true;
    }
    void toggleTTGelesenState()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(bool, readAfter);
        QFETCH(bool, asserted);
        WindowFixture f;
        f.window->toggleTTGelesenState(path, name);
        // Asks for the fixed pair and not for the row's own values, so the incomplete rows show
        // that no mark was set for the page by mistake.
        QCOMPARE(f.window->isTTGelesen(QStringLiteral("AA[M]\\AA0001"), QStringLiteral("H1")), readAfter);
        QCOMPARE(!KltPlatformApi::LogCapture::asserts().isEmpty(), asserted);
        // A second switch takes the mark back.
        f.window->toggleTTGelesenState(path, name);
        QVERIFY(!f.window->isTTGelesen(QStringLiteral("AA[M]\\AA0001"), QStringLiteral("H1")));
    }

    // ---- bookmarks

    void bookmarksSetRemovedAndDamagedKept()
    {
        // set returns true only if it changed something; adding the same page a second time
        // returns false.
        QuonFixture q;
        Steuer fall;
        const kxCaseBookmark child{QStringLiteral("KI[M]\\KI0001"), QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"),
                                   QStringLiteral("Kinder > Kind 1")};
        QVERIFY(kxCaseBookmarks::set(&fall, child, true));
        QVERIFY(!kxCaseBookmarks::set(&fall, child, true)); // once per page
        QVERIFY(kxCaseBookmarks::set(&fall, {QStringLiteral("AA[M]\\AA0001"), QString(), QStringLiteral("Person")}, true));
        // The path of the page is compared without regard to upper and lower case: "ki[m]" finds
        // the bookmark set as "KI[M]".
        QVERIFY(kxCaseBookmarks::has(&fall, QStringLiteral("ki[m]\\ki0001"), QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}")));
        QCOMPARE(kxCaseBookmarks::of(&fall).size(), 2);
        QList<kxCaseBookmark> back;
        // Written to XML and read back, the list has to be equal, in its entries as well as in
        // their order.
        QVERIFY(kxCaseBookmarks::fromXml(kxCaseBookmarks::toXml(kxCaseBookmarks::of(&fall)), back));
        QCOMPARE(back, kxCaseBookmarks::of(&fall));
        QVERIFY(kxCaseBookmarks::set(&fall, child, false));
        QCOMPARE(kxCaseBookmarks::of(&fall).size(), 1);
        // A damaged document is neither read nor overwritten.
        for (CaseDocument& d : fall.documents())
            if (d.uuid == kxCaseBookmarks::DocumentId)
                d.data = "<lesezeichen><seite/>";
        // Bookmarks live in the case as a document of their own. One that cannot be read gives an
        // empty list, which looks the same as having no bookmarks.
        QVERIFY(kxCaseBookmarks::of(&fall).isEmpty());
        // Setting has to refuse here: it would otherwise start from the empty list and write over
        // whatever the damaged document still holds.
        QVERIFY(!kxCaseBookmarks::set(&fall, child, true));
        bool kept = false;
        for (const CaseDocument& d : fall.documents())
            kept = kept || d.data == "<lesezeichen><seite/>";
        QVERIFY(kept);
    }

    // ---- interview

    void lotsePlanFollowsNavigation()
    {
        // Of the six nodes only two become pages. The topic without a form number, the hidden
        // node, the heading of kind 9 and the tips page are left out, though the first and the
        // heading still serve as parents.
        QuonFixture q;
        // The marks are kept in the active case, so the test starts from a fresh project and
        // clears it away at the end.
        kx_deleteAllSteuerPtr();
        kx_neuesProjekt(ProjektIndex::activeIndex());
        kxOptionsGlobal::clearFileProperties();
        kxNaviTree_ tree;
        kxNaviNode topic = node(1, "AA[M]", "Allgemeine Angaben");
        topic.formNr = 0;  // a heading without a form of its own
        tree.addNode(topic);
        tree.addNode(node(2, "AA[M]\\AA0001", "Person", 0));
        kxNaviNode hidden = node(3, "AA[M]\\AA0002", "Verborgen", 0);
        hidden.visible = false;
        tree.addNode(hidden);
        kxNaviNode heading = node(4, "KI[M]", "Kinder");
        heading.kind = 9;
        tree.addNode(heading);
        // Parent 3 is the node "Kinder": it is the fourth one added, and the count starts at 0.
        tree.addNode(node(5, "KI[M]\\KI0001", "Kind 1", 3));
        tree.addNode(node(6, "TIPPS[B]\\T1", "Tipps"));
        // The mark is set in lower case and must still be found for the page "AA[M]\AA0001".
        LotsePlan::setMark(QStringLiteral("aa[m]\\aa0001"), LotsePlan::Done);
        LotsePlan::setMark(QStringLiteral("KI[M]\\KI0001"), LotsePlan::Skipped);
        const LotsePlan plan = LotsePlan::fromTree(&tree);
        QStringList paths, titles;
        QList<int> marks;
        for (const LotsePlan::Page& p : plan.pages()) {
            paths << p.path;
            titles << p.title;
            marks << int(p.mark);
        }
        QCOMPARE(paths, QStringList({QStringLiteral("AA[M]\\AA0001"), QStringLiteral("KI[M]\\KI0001")}));
        // A page's title is preceded by that of its topic, even though the topic is no page of the
        // plan itself.
        QCOMPARE(titles.at(0), QStringLiteral("Allgemeine Angaben > Person"));
        QCOMPARE(marks, QList<int>({LotsePlan::Done, LotsePlan::Skipped}));
        // Setting marks changes the case, so it has to be saved for the marks to last.
        QVERIFY(GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig());
        kx_deleteAllSteuerPtr();
    }

    void lotseViewStepsAndMarks()
    {
        QuonFixture q;
        // Drives the interview through four pages without a window. Marks and position live in the
        // active case, so a new project is needed for all pages to start out open.
        kx_deleteAllSteuerPtr();
        kx_neuesProjekt(ProjektIndex::activeIndex());
        kxOptionsGlobal::clearFileProperties();
        kxNaviTree_ tree;
        tree.addNode(node(1, "AA[M]\\AA0001", "Person"));
        tree.addNode(node(2, "AA[M]\\AA0006", "Ehegatte"));
        tree.addNode(node(3, "KI[M]\\KI0001", "Kind"));
        tree.addNode(node(4, "EA[M]\\EA0001", "Arbeit"));
        // The tree is a local object and only its address is registered, so the former one has to
        // be put back before this method ends.
        kxNaviTree_* former = kxNaviTree_::getTree();
        kx_setNaviTree(&tree);
        QString open;
        QStringList opened;
        bool refuse = false;
        // The first function opens a page and tells whether that worked, the second names the page
        // now open. Through "refuse" and "open" the test can play a page that will not open and a
        // user who goes elsewhere.
        LotseView view(nullptr, [&](const QString& path) {
            if (refuse)
                return false;
            open = path;
            opened << path;
            return true;
        }, [&] { return open; });
        // Nothing is marked yet, so the interview begins with the first page.
        QVERIFY(view.fortsetzen());
        QCOMPARE(open, QStringLiteral("AA[M]\\AA0001"));
        QVERIFY(view.weiter());                 // Person done
        QVERIFY(view.ueberspringen());          // Ehegatte skipped
        QCOMPARE(open, QStringLiteral("KI[M]\\KI0001"));
        // Going back leads from the third page to the second, even though that one was skipped.
        QVERIFY(view.zurueck());
        QCOMPARE(open, QStringLiteral("AA[M]\\AA0006"));
        // Moving on from a skipped page replaces its mark by done, and the interview stands on the
        // third page again.
        QVERIFY(view.weiter());                 // Ehegatte done after all
        // A page that does not open keeps the interview where it is, unmarked.
        refuse = true;
        // The next page is opened before the current one is marked, or the mark is withheld on
        // failure; either way the third page is still open below.
        QVERIFY(!view.weiter());
        refuse = false;
        QCOMPARE(view.plan().pages().at(2).mark, LotsePlan::Open);
        QCOMPARE(view.plan().pages().at(0).mark, LotsePlan::Done);
        QCOMPARE(view.plan().pages().at(1).mark, LotsePlan::Done);
        // The position kept in the case matches the open page, so the interview can be continued
        // there later.
        QCOMPARE(LotsePlan::position(), open);
        QVERIFY(view.status()->text().contains(QStringLiteral("von 4")));
        // The last page: "Fertig" marks it, there is nothing to skip to.
        QVERIFY(view.gehe(3));
        // On the last page skipping returns false, while weiter still returns true because it has
        // a mark to set.
        QVERIFY(!view.ueberspringen());
        QVERIFY(view.weiter());
        QCOMPARE(view.plan().pages().at(3).mark, LotsePlan::Done);
        // The user opened another page: the interview follows it.
        open = QStringLiteral("KI[M]\\KI0001");
        QVERIFY(view.weiter());
        QCOMPARE(open, QStringLiteral("EA[M]\\EA0001"));
        // "Kind" was the last page without a mark, so the status now speaks of all four pages.
        QVERIFY(view.status()->text().startsWith(QStringLiteral("Alle 4 Seiten")));
        kx_setNaviTree(former);
        kx_deleteAllSteuerPtr();
    }

    // ---- tree node, counts

    void getTreeNodeVisible_data()
    {
        // An unknown path gives the same answer as a hidden page, 0, so the caller cannot tell the
        // two apart.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("visible");
        QTest::newRow("sichtbar") << QStringLiteral("AA[M]\\AA0001") << 1;
        QTest::newRow("Groß-/Kleinschreibung") << QStringLiteral("aa[m]\\aa0001") << 1;
        QTest::newRow("verborgen") << QStringLiteral("AA[M]\\AA0002") << 0;
        QTest::newRow("unbekannt") << QStringLiteral("XX[M]") << 0;
    }
    void getTreeNodeVisible()
    {
        QFETCH(QString, path);
        QFETCH(int, visible);
        WindowFixture f;
        kxNaviTree_ tree;
        tree.addNode(node(1, "AA[M]\\AA0001", "Person"));
        kxNaviNode hidden = node(2, "AA[M]\\AA0002", "Verborgen");
        hidden.visible = false;
        tree.addNode(hidden);
        kxNaviTree_* former = kxNaviTree_::getTree();
        kx_setNaviTree(&tree);
        // Starts at -1, which equals no expected answer, so a slot that never writes its result is
        // noticed.
        int answer = -1;
        // The slot is called by its name and returns its answer through the pointer. Window and
        // test share a thread, so the call is a direct one and the value is there when it returns.
        QVERIFY(QMetaObject::invokeMethod(f.window.get(), "getTreeNodeVisible", Q_ARG(QString, path), Q_ARG(int*, &answer)));
        // Put back before the check: if that fails, the method ends and the registered tree would
        // be gone.
        kx_setNaviTree(former);
        QCOMPARE(answer, visible);
    }

    // The interview switched off leaves the user on the page the navigation
    // points at, else on the overview (or the personal data without one).
    void dialogAfterInterview_data()
    {
        // An empty target means that the user stays on the page. Otherwise it is the path to open,
        // so the rows differ in whether the clicked path is known, visible or part of the
        // interview.
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("overviewShown");
        QTest::addColumn<bool>("sibling");
        QTest::addColumn<QString>("target");
        QTest::newRow("nichts gewählt, Übersicht") << QString() << true << false << QStringLiteral("UEBER[M]");
        QTest::newRow("nichts gewählt, Übersicht verborgen") << QString() << false << false << QStringLiteral("AA[M]");
        QTest::newRow("unbekannter Pfad") << QStringLiteral("XX[M]") << true << false << QStringLiteral("UEBER[M]");
        QTest::newRow("sichtbares Thema bleibt") << QStringLiteral("KI[M]\\KI0001") << true << false << QString();
        // The page itself is visible but its topic is hidden, and the answer is the topic and not
        // the overview.
        QTest::newRow("verborgenes Thema") << QStringLiteral("VERB[M]\\VB0001") << true << false << QStringLiteral("VERB[M]");
        QTest::newRow("Schwesterprodukt im Lotsen") << QStringLiteral("PILOT[M]") << true << true << QStringLiteral("STEUER[M]");
        QTest::newRow("Lotsenseite sonst") << QStringLiteral("PILOT[M]") << true << false << QString();
    }
    void dialogAfterInterview()
    {
        QFETCH(QString, clicked);
        QFETCH(bool, overviewShown);
        QFETCH(bool, sibling);
        QFETCH(QString, target);
        WindowFixture f;
        kxNaviTree_ tree;
        kxNaviNode overview = node(1, "UEBER[M]", "Übersicht");
        overview.visible = overviewShown;
        tree.addNode(overview);
        // addNode returns the position of the new node, which is what its children need as their
        // parent.
        const int kiTop = tree.addNode(node(2, "KI[M]", "Kinder"));
        tree.addNode(node(3, "KI[M]\\KI0001", "Kind", kiTop));
        kxNaviNode hiddenTop = node(4, "VERB[M]", "Verborgen");
        hiddenTop.visible = false;
        const int hidden = tree.addNode(hiddenTop);
        tree.addNode(node(5, "VERB[M]\\VB0001", "Seite", hidden));
        tree.addNode(node(6, "PILOT[M]", "Lotse"));
        kxNaviTree_* former = kxNaviTree_::getTree();
        kx_setNaviTree(&tree);
        // The flag belongs to the whole program, so it is set only for this one call and reset
        // before the result is checked.
        GlobalInst::instance().setFENKOVersion(sibling);
        const QString answer = f.window->dialogAfterInterview(clicked);
        GlobalInst::instance().setFENKOVersion(false);
        kx_setNaviTree(former);
        QCOMPARE(answer, target);
    }

    // The preview buttons of the filing pages, as the window registers them:
    // on the pages of checking and filing and of the computation and below;
    // the spouse's only while both persons file a return each.
    void previewButtonsOfTheFilingPages_data()
    {
        // The first part of the path decides, without regard to case and including the pages below
        // it. "CHECKLISTE[B]" guards against a comparison that only looks at how the path begins.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("buttons");
        const QStringList own{QStringLiteral("vorschau_1423")};
        QTest::newRow("Prüfen und Abgeben") << QStringLiteral("CHECK[B]") << own;
        QTest::newRow("darunter, klein geschrieben") << QStringLiteral("check[b]\\BDS003") << own;
        QTest::newRow("Steuerberechnung") << QStringLiteral("STEUER[M]\\Y400") << own;
        QTest::newRow("Personendaten") << QStringLiteral("AA[M]\\AA0001") << QStringList();
        QTest::newRow("ähnlicher Name") << QStringLiteral("CHECKLISTE[B]") << QStringList();
        QTest::newRow("kein Pfad") << QString() << QStringList();
    }
    void previewButtonsOfTheFilingPages()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, buttons);
        WindowFixture f; // the window registers the buttons when it is made
        QWidget page;
        // Without a suitable button there is no row at all but a null pointer, so a page need not
        // make room for an empty one. The page is the parent and deletes the row.
        QWidget* row = KLT::AbgabePreviewbuttonServices::makeButtons(path, &page);
        QStringList names;
        if (row)
            for (QPushButton* b : row->findChildren<QPushButton*>())
                names << b->objectName();
        QCOMPARE(names, buttons);
        QCOMPARE(row == nullptr, buttons.isEmpty());
        // Registering again replaces; it adds nothing.
        const int before = KLT::AbgabePreviewbuttonServices::entries().size();
        // All registered buttons count here, including those that no row of this test shows.
        QCOMPARE(before, 4);
        KLT::AbgabePreviewbuttonServices::registerWidgets();
        QCOMPARE(KLT::AbgabePreviewbuttonServices::entries().size(), before);
    }

    // ---- small slots

    void bankingAdvertOpensItsLinkOnlyWhenChosen_data()
    {
        // The advert may open the browser only after the user has picked its entry; closing it
        // must open nothing.
        QTest::addColumn<bool>("choose");
        QTest::newRow("eingerichtet") << true;
        QTest::newRow("geschlossen") << false;
    }
    void bankingAdvertOpensItsLinkOnlyWhenChosen()
    {
        QFETCH(bool, choose);
        WindowFixture f;
        ServicePages pages;
        QVERIFY(pages.start());
        // Has to exist before the slot runs, since openedUrls is asked for the pages opened during
        // that call.
        KltServices::Desktop::Recorder desktop;
        Interaction::ScriptGuard script;
        auto& e = script.expect(Kind::Selection).title(QStringLiteral(" - Bald verfügbar!"));
        if (choose)
            e.answerIndex(0);
        else
            e.cancel();
        QVERIFY(QMetaObject::invokeMethod(f.window.get(), "showBankingWerbung"));
        QVERIFY(script.verify());
        const QString text = script.asked().value(0).text;
        QVERIFY2(text.contains(QStringLiteral("erkennt automatisch Buchungen")), qPrintable(text));
        QCOMPARE(script.asked().value(0).buttons.value(0).endsWith(QStringLiteral(" jetzt kostenlos einrichten")), true);
        // Compares the whole list, so a second page opened by the same click would fail as well.
        QCOMPARE(desktop.openedUrls(),
                 choose ? QList<QUrl>({pages.page(QStringLiteral("zorvane"))}) : QList<QUrl>());
    }

    void fontCheckerListsTheProgramsFonts()
    {
        // The rows can be had without the dialog, so the font data is checked first and the
        // display after it.
        const QList<KLT_FontCheckerDlg::Row> rows = KLT_FontCheckerDlg::rows();
        QCOMPARE(rows.size(), 10);
        QCOMPARE(rows.first().use, QStringLiteral("Oberfläche"));
        for (const KLT_FontCheckerDlg::Row& r : rows) {
            // Even a font that is not installed needs a family it is drawn with and a size above
            // 0.
            QVERIFY2(!r.drawn.isEmpty() && r.pointSize > 0, qPrintable(r.use));
            // A family the system has is drawn with itself.
            if (r.installed)
                QCOMPARE(r.drawn.toLower(), r.requested.toLower());
        }
        WindowFixture f;
        QVERIFY(QMetaObject::invokeMethod(f.window.get(), "showFontsChecker"));
        // The dialog may be open as a modal one or beside the window. If it is not the active
        // modal one, the loop below looks for it among the top-level windows.
        auto* dialog = qobject_cast<KLT_FontCheckerDlg*>(QApplication::activeModalWidget()
                                                              ? QApplication::activeModalWidget()
                                                              : nullptr);
        if (!dialog)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<KLT_FontCheckerDlg*>(w))
                    dialog = d;
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->list()->topLevelItemCount(), 10);
        dialog->close();
    }

    void moduleInfoNamesTheLoadedModules()
    {
        // Writes the module list to a file in a temporary directory and reads it back; the return
        // value is the absolute path of that file.
        QTemporaryDir dir;
        const QString file = kx_writeModuleInfo(dir.filePath(QStringLiteral("m.txt")));
        QCOMPARE(file, QFileInfo(dir.filePath(QStringLiteral("m.txt"))).absoluteFilePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // qVersion names the Qt the program is running with, not the one it was built against.
        QVERIFY(text.contains(QStringLiteral("Qt: ") + QString::fromLatin1(qVersion())));
        // The test itself uses Qt's core library, so that one must be among the loaded modules.
        QVERIFY(text.contains(QStringLiteral("libQt5Core.so")));
        // The folder "fehlt" does not exist and is not created; the failure shows as an empty
        // path.
        QVERIFY(kx_writeModuleInfo(dir.filePath(QStringLiteral("fehlt/m.txt"))).isEmpty());
    }

    void workshopFlyoutShowsTheWorkshops()
    {
        // The slot returns nothing, so the test gets at the flyout through lastShown.
        WindowFixture f;
        QVERIFY(QMetaObject::invokeMethod(f.window.get(), "showWorkshopDialog"));
        kltCommandLinkFlyout* flyout = kltCommandLinkFlyout::lastShown();
        // Fails for a null pointer as well as for a flyout of another kind, so the pointer may be
        // used from here on.
        QVERIFY(qobject_cast<kltWorkshopLinkFlyout*>(flyout));
        QCOMPARE(flyout->title(), QStringLiteral("Workshops"));
        QCOMPARE(flyout->listKey(), QStringLiteral("WORKSHOPS"));
        // Compared with the definitions and not with a fixed number, so the list of workshops can
        // grow without a change here.
        QCOMPARE(flyout->entries().size(), kltCommandLinkFlyout::definitions(QStringLiteral("WORKSHOPS")).size());
    }

    void developerWindowsComeBackAfterAModeSwitch()
    {
        // Whether a developer window was open is remembered apart from the window itself.
        // Destroying the window, as a mode switch does, leaves that note in place; closing it
        // through the toggle clears it.
        WindowFixture f;
        QVERIFY(QMetaObject::invokeMethod(f.window.get(), "toggleDevCmdWindow"));
        auto* cmdWindow = f.window->findChild<kxDevCmdWindow*>();
        QVERIFY(cmdWindow && cmdWindow->isVisible());
        QVERIFY(DevWindows::wasVisible(DevWindows::cmdGroup()));
        // A command the window does not know is answered with -1.
        QCOMPARE(cmdWindow->run(QStringLiteral("keine")), -1);
        f.window->destroyDevCmdWindow();
        QVERIFY(!f.window->findChild<kxDevCmdWindow*>());
        // init opens what was open at the last end.
        f.window->init();
        QVERIFY(f.window->findChild<kxDevCmdWindow*>());
        // The other developer window was never opened, so init must not bring it up along with the
        // first.
        QVERIFY(!f.window->findChild<kxDevSpyWindow*>());
        QVERIFY(QMetaObject::invokeMethod(f.window.get(), "toggleDevCmdWindow"));
        QVERIFY(!DevWindows::wasVisible(DevWindows::cmdGroup()));
    }

    void countsOfNotesAndBookmarks()
    {
        // Starts from a case without notes or bookmarks, for which the status text is empty and
        // does not speak of zero entries.
        WindowFixture f;
        QCOMPARE(kx_updateNumberOfNotizenLesezeichen(f.window.get()), QString());
        kxCaseBookmarks::set(f.steuer(), {QStringLiteral("AA[M]\\AA0001"), QString(), QStringLiteral("Person")}, true);
        kxCaseNotes::setNote(f.steuer(), QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("AA[M]\\AA0001"), QStringLiteral("Text"));
        // The second note has another place in the case; at the same place it could replace the
        // first instead of adding to the count.
        kxCaseNotes::setNote(f.steuer(), QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), QStringLiteral("KI[M]"), QStringLiteral("Text"));
        // The entries were made directly in the case, past the window, and this call brings the
        // label in the status bar up to date.
        f.window->rebuildAfterFormularerfassung();
        auto* label = f.window->statusBar()->findChild<QLabel*>(QStringLiteral("notizenLesezeichen"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("2 Notizen, 1 Lesezeichen"));
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so the code moc
// generates for it has to be included here at the end, after the class.
QUON_TEST(TestWindowLife)
#include "tst_windowlife.moc"
