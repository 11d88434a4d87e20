// The appointment calendar and the handbooks of the main window.
#include <mainapp/window/handbuch.h>
#include <mainapp/window/kxcalendar.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/datenbase.h>
#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/elster/dokumentvorschau.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/desktop.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Q_INIT_RESOURCE declares its function in the scope it is used in.
static void initHandbookResource()
{
    Q_INIT_RESOURCE(handbooks);
}

namespace Handbuch {

// Turns a handbook command into the PDF's name without folder or ending. Command 1611 gives
// "Handbuch", which fileFor reads as ":/handbuch/Handbuch.pdf" and stores as Handbuch.pdf in
// folder(). An unknown id gives an empty name, which openHandbuch takes as "no handbook".
QString baseNameFor(int commandId)
{
    switch (commandId) {
    case 1611:
        return QStringLiteral("Handbuch");
    case 1609:
        return QStringLiteral("Kurzanleitung");
    case 1610:
        return QStringLiteral("Buchhaltung");
    default:
        return QString();
    }
}

QString folder()
{
    return KLT_ApplicationDirectories::getWriteableHomeDir() + QStringLiteral("/handbuch");
}

// Copies the handbook out of the program's resources into folder(), because a PDF program on the
// desktop cannot read a ":/" path. Answers the path of the copy, or an empty string when the name
// is refused, the resource is absent or the copy cannot be stored.
QString fileFor(const QString& baseName)
{
    // Only plain names of the handbook folder.
    if (baseName.isEmpty() || baseName.contains(QLatin1Char('/')) || baseName.contains(QLatin1Char('\\'))
        || baseName.contains(QLatin1String("..")))
        return QString();
    // The initialiser of a static runs once, so the resource is registered on the first call and
    // before the ":/handbuch/" lookup below.
    static const bool resources = (initHandbookResource(), true);
    (void)resources;
    const QString name = baseName + QStringLiteral(".pdf");
    QFile source(QStringLiteral(":/handbuch/") + name);
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = source.readAll();
    if (!QDir().mkpath(folder()))
        return QString();
    const QString target = QDir(folder()).filePath(name);
    // The copy is compared byte by byte: an identical one is kept without writing, a differing
    // one, such as that of another program release, is replaced.
    QFile existing(target);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return target;
    // The handle on the target is released before the write replaces that file.
    existing.close();
    QString reason;
    if (!KltSafeFile::write(target, bytes, &reason)) {
        kx_logError(QStringLiteral("Handbuch %1 lässt sich nicht ablegen: %2").arg(target, reason));
        return QString();
    }
    return target;
}

// Tries the desktop's PDF program first and the program's own window second. The message appears
// only when both fail or fileFor gave no path.
bool open(QWidget* parent, const QString& baseName)
{
    const QString file = fileFor(baseName);
    if (!file.isEmpty() && KltServices::Desktop::openFile(file))
        return true;
    // Without a PDF program on the desktop the program's own document
    // window shows the handbook.
    if (!file.isEmpty()) {
        PdfDokument document(file, 0, 0, 0);
        if (document.isValid()) {
            document.setTitel(1, baseName);
            document.setTitel(0, baseName);
            auto* window = new kxDokumentVorschau(parent ? parent->window() : nullptr, {document});
            // No pointer to the window is kept after this function, so it has to delete itself
            // when the user closes it.
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setWindowTitle(baseName);
            window->show();
            return true;
        }
    }
    {
        kltMessageError(parent,
                        QStringLiteral("Das Handbuch „%1“ konnte nicht geöffnet werden.").arg(KltServices::literalText(baseName)),
                        false, QStringLiteral("Fehler"));
        return false;
    }
    return true;
}

} // namespace Handbuch

// Answers 1 in every case, also when the handbook could not be opened; open has told the user by
// then. A null event counts as id 0, which has no name and ends in the assertion.
int kxQvkMainWindow::openHandbuch(kxCommandEvt* event)
{
    const int id = event ? event->getCommandId() : 0;
    const QString name = Handbuch::baseNameFor(id);
    if (name.isEmpty()) {
        KLT_LOG_ASSERT(QStringLiteral("done"));
        return 1;
    }
    Handbuch::open(this, name);
    return 1;
}

// There is one calendar at a time. A second call only brings the open dialog to the front; its
// owner and person name stay as they were, whatever owner is passed.
void kxQvkMainWindow::openKalender(const BesitzerType& owner)
{
    if (m_calendarDialog) {
        m_calendarDialog->show();
        m_calendarDialog->raise();
        return;
    }
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    QString name;
    // Surname "Muster" and first name "Anna" give "Muster, Anna"; if only one of them is filled,
    // it stands alone without the comma.
    if (PersonenList* persons = PN(ProjektIndex::activeIndex()))
        if (const Person* p = persons->getPerson(0)) {
            name = p->getNachname();
            if (!p->getVorname().isEmpty())
                name = name.isEmpty() ? p->getVorname() : name + QStringLiteral(", ") + p->getVorname();
        }
    // A cash-basis case names its owner in the accounting's master data.
    if (name.isEmpty() && steuer)
        if (const DatenBase* master = steuer->findDB(QStringLiteral("KONT[M]\\STAMM001")))
            if (const Variable* v = master->getVar(QStringLiteral("Name")))
                name = v->value().toQString().trimmed();
    // The calendar helper is a shared instance: the case's appointments are loaded into it here,
    // and setTermine later writes them back from it.
    kxCalendarHelper::getInstance()->setTerminList(kxTermine::read(steuer));
    auto* dialog = new kxCalendarDialog(this);
    m_calendarDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only BESITZER_EHEGATTE gives 2; every other owner value gives 1.
    dialog->setAppointmentOwner(owner == BESITZER_EHEGATTE ? 2 : 1);
    connect(this, &kxQvkMainWindow::modeAboutToChanged, dialog, &QWidget::close);
    connect(kxCalendarHelper::getInstance(), &kxCalendarHelper::termineChanged, dialog, &kxQvkMainWindow::setTermine);
    connect(dialog, &kxCalendarDialog::openIndiTermin, this, &kxQvkMainWindow::slot_openIndiTermin);
    connect(dialog, &kxCalendarDialog::openVorgTermin, this, &kxQvkMainWindow::slot_openVorgTermin);
    dialog->setPersonName(name);
    dialog->show();
}

// Writes the helper's list back into the active case. The case is marked as needing to be saved
// only when the write answers true; without an open case nothing happens.
void kxQvkMainWindow::setTermine()
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return;
    if (kxTermine::write(steuer, kxCalendarHelper::getInstance()->getTerminList()))
        steuer->SetSichernNoetig();
}

void kxQvkMainWindow::slot_openIndiTermin()
{
    if (!m_calendarDialog)
        return;
    // The editor works for the person the calendar was opened for, so it needs the open calendar
    // dialog. It lives on the stack, and its connection to setTermine ends with it.
    Terminkalender2 editor(m_calendarDialog, m_calendarDialog->appointmentOwner());
    connect(&editor, &Terminkalender2::reloadTermine, this, &kxQvkMainWindow::setTermine);
    KltServices::DarkenWidgetRAII darken(this);
    const QSize hint = editor.sizeHint();
    editor.resize(hint.width(), hint.height() + 80);
    KltServices::Interaction::execDialog(&editor);
}

void kxQvkMainWindow::slot_openVorgTermin()
{
    if (!m_calendarDialog)
        return;
    Terminkalender editor(m_calendarDialog, m_calendarDialog->appointmentOwner());
    connect(&editor, &Terminkalender::reloadTermine, this, &kxQvkMainWindow::setTermine);
    // The guard needs a name: a temporary would end at once, while this one lasts until the editor
    // has been closed.
    KltServices::DarkenWidgetRAII darken(this);
    editor.resize(editor.sizeHint());
    KltServices::Interaction::execDialog(&editor);
}
