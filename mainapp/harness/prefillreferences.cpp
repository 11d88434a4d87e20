// The developer slots that write the references of the pre-filled
// certificate data test of the open case, and the runner's deletion
// reference test as a member of the main window (mainapp/quonvasttest.*).
#include <mainapp/harness/prefilltest.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/core/casefileformat.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/services/guards.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Picks the box by level: 0 is a notice, 1 a warning and every other number an error, so a level
// added later shows as an error until it gets its own branch.
void showMessage(QWidget* parent, const QuonVaStTest::Message& m)
{
    if (m.level == 0)
        kltMessageHinweis(parent, m.text, false, m.title);
    else if (m.level == 1)
        kltMessageWarnung(parent, m.text, false, m.title);
    else
        kltMessageError(parent, m.text, false, m.title);
}

} // namespace

// Settles which path names the lists, making an empty case file first when the case has none, then
// lets writeReferenzData write them and shows its messages in the order returned. Each failure
// before that call shows one error box and leaves with no list touched.
void kxQvkMainWindow::exportVaStReferenzData()
{
    QString path = getFName(0);
    QString emptyProject;
    if (path.isEmpty()) {
        // An unsaved case: its references go beside an empty case file in
        // the folder of the test certificates.
        const QString certificates =
            kxOptionsGlobal::getOptionData(QStringLiteral("ElsterVaSt_BelegeDir"), QStringLiteral("Printer")).toQString();
        if (certificates.isEmpty()) {
            kltMessageError(this,
                            QStringLiteral("Bitte das aktuelle Projekt zunächst $TR(speichern) oder das Verzeichnis für die "
                                           "Test-Bescheinigungen im Datenabruf-Assistenten setzen."),
                            false, QStringLiteral("Fehler"));
            return;
        }
        path = QuonVaStTest::emptyProjectPath(certificates, QLatin1String(CaseFile::FileExtension));
        // The older file goes first, so the existence check after saving can only be met by the
        // file just written.
        QFile old(path);
        if (old.exists() && !old.remove()) {
            kltMessageError(this, QStringLiteral("Projekt-Datei nicht entfernt (%1) LastError[%2]").arg(KltServices::literalText(path), KltServices::literalText(old.errorString())),
                            false, QStringLiteral("Fehler"));
            return;
        }
        const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
        // Starts as a failure, so that having no free slot ends in the same error box as a failed
        // save.
        DB_ERROR saved = CaseFile::ErrWrite;
        // The empty project occupies a spare slot only while it is saved; the slot is given up
        // whether or not the save worked.
        if (slot.isValid()) {
            kx_neuesProjekt(slot);
            saved = KLT::global::kx_sichernDB(path, slot);
            DeleteSteuerPtr(true, slot);
        }
        if (!CaseFile::isSuccess(saved) || !QFileInfo::exists(path)) {
            kltMessageError(this, QStringLiteral("Projekt-Datei nicht erstellt (%1)").arg(KltServices::literalText(path)), false, QStringLiteral("Fehler"));
            return;
        }
        // Set only once the file is there: a non-empty value makes the closing message name the
        // new project.
        emptyProject = path;
    }
    QList<QuonVaStTest::Message> messages;
    {
        // The block ends the wait cursor before the first message box opens.
        KltServices::WaitCursor wait;
        messages = QuonVaStTest::writeReferenzData(GetSteuerPtr(ProjektIndex::activeIndex()), path, emptyProject);
    }
    for (const QuonVaStTest::Message& m : messages)
        showMessage(this, m);
}

void kxQvkMainWindow::exportVaStReferenzData_Delete()
{
    showMessage(this, QuonVaStTest::writeReferenzDataDelete(GetSteuerPtr(ProjektIndex::activeIndex()), getFName(0)));
}

void kxQvkMainWindow::compareWithTestReference(const QString& casePath, bool createIfMissing)
{
    QuonVaStTest::compareWithTestReference(casePath, createIfMissing);
}
