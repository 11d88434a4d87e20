// Start-center commands that choose a file from the computer or from last
// year's list: "OeffnenWeitere" and "DueProject".
#include "kxqvkmainwindow.h"

#include "filenameproposal.h"
#include "modiselection.h"
#include "notavailable.h"

#include <mainapp/opendialog/opendialog.h>
#include <platform/core/casefile.h>
#include <platform/core/dateifabrik.h>
#include <platform/core/kltdateixml.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFileInfo>

namespace {

const QString Private = QStringLiteral("Private");
constexpr quint32 AnyFileType = 0x80000000u;

void setChosenFile(const QString& path)
{
    kxOptionsGlobal::updateOptionData(DatenTyp(path), QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"), Private);
}

// The program modes set for reading one header, restored when it ends.
class TemporaryModes
{
public:
    TemporaryModes() : m_available(KLT::Project::getAvailibleModi()), m_current(KLT::Project::getCurrentModi()) {}
    ~TemporaryModes() { restore(); }
    void restore()
    {
        KLT::Project::setAvailibleModi(m_available);
        KLT::Project::setCurrentModi(m_current);
    }
    quint32 savedCurrent() const { return m_current; }

private:
    quint32 m_available;
    quint32 m_current;
};

QString caseFilter()
{
    QStringList patterns;
    for (const QString& ext : CaseFileNames::allExtensionsWithPoint())
        patterns << QStringLiteral("*") + ext;
    return QStringLiteral("Steuerfälle (%1);;Alle Dateien (*)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

void kxQvkMainWindow::openOtherFileFromStartCenter(PROGRAM_MODE mode, kxStartcenterReshowGuard& guard)
{
    setChosenFile(QString());
    auto* main = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
    if (!main)
        return;

    TemporaryModes modes;
    const bool anyType = quint32(mode) == AnyFileType;
    if (anyType)
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("ShowAllFileTypes"), Private);
    else
        KLT::Project::setAvailibleModi(mode);
    KLT::Project::setCurrentModi(mode);

    QString path;
    const QString preset = QStringLiteral("DatenuebernahmeDateiVomAktuellenJahrAusProgrammAuswahl");
    if (kxOptionsGlobal::getOption(preset, Private)) {
        path = kxOptionsGlobal::getOptionData(preset, Private).toQString();
        kxOptionsGlobal::updateOptionData(DatenTyp(QString()), preset, Private);
    }

    if (path.isEmpty()) {
        const QString fromDialog = main->property("PathFromOpenDialog").toString();
        QString folder = fromDialog.trimmed();
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir")).toQString();
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
        const QString chosen =
            KltServices::Interaction::getOpenFileName(this, QStringLiteral("Fall öffnen"), folder, caseFilter());
        main->setProperty("PathFromOpenDialog", QVariant());
        if (chosen.isEmpty()) {
            guard.setReshow(1);
            if (!fromDialog.isEmpty()) {
                // The chooser came from the open dialog's folder page: back there.
                if (m_startcenterOpenDialog)
                    m_startcenterOpenDialog->deleteLater();
                auto* dialog = new OpenDialog(mode, OpenDialog::Open, this);
                m_startcenterOpenDialog = dialog;
                dialog->setWindowModality(Qt::WindowModal);
                dialog->selectStartPage();
                dialog->show();
            }
        } else {
            path = chosen;
        }
    }

    if (!path.isEmpty() && !anyType) {
        const DB_ERROR e = DateiFabrik::VarkelProjectInfo(path, false).getErrorValue(CaseFile::AlsFall);
        if (e != 0 && e != CaseFile::ErrPreviousYear && e != -11) {
            if ((e == -5 || e == -12) && openInNextYearProgramm(path)) {
                setFName(QString());
                if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
                    steuer->ClearSichernNoetig();
                slotHandleModiSelection(PROGRAM_MODE(0), 3079, QString());
                if (QWidget* common = kxCommonApplication::commonMainWidget())
                    common->setProperty("fromBackstage", QStringLiteral("1"));
                path.clear();
            } else {
                showIoError(e);
                path.clear();
                guard.setReshow(1);
            }
        }
    }
    kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("ShowAllFileTypes"), Private);

    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const DateiFabrik::VarkelProjectInfo header(path, false);
    if (header.getErrorValue(CaseFile::AlsFall) == CaseFile::ErrPreviousYear) {
        kltMessageError(this,
                        QStringLiteral("Die Datei %1 kann nicht geladen werden, da es sich um eine Vorjahresdatei "
                                       "handelt. Bitte benutzen Sie die Datenübernahme um die Daten aus dieser "
                                       "Vorjahresdatei in eine neue Datei zu übernehmen.")
                            .arg(path),
                        false, QStringLiteral("Fehler"));
        guard.setReshow(1);
        return;
    }
    const quint32 fileMode = header.getModiToLoadWith();
    const quint32 openIn = (fileMode & 1u) ? 1u : fileMode;
    modes.restore();
    QuonIni().writeString(QStringLiteral("LastProject"), path);
    setChosenFile(path);
    slotHandleModiSelection(PROGRAM_MODE(openIn), 1316, QStringLiteral("NOTAVAILABLE"));
}

void kxQvkMainWindow::takeOverFromLastYearFile(PROGRAM_MODE mode, const QString& key)
{
    setChosenFile(QString());
    if (key.isEmpty())
        return;
    kltDateiXml* store = kltDateiXml::instanceLastYear();
    if (!store || store->lastError() != 0)
        return;
    const kltDateiXmlEntry entry = store->getEntryByFilepathHash(key);
    const QString path = entry.isValid() ? entry.getFilePath() : QString();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // The takeover from last year's case is not built yet: nothing is taken
    // over and the open case stays as it is.
    Q_UNUSED(mode)
    kxNotAvailable::tell(this, QStringLiteral("Die Datenübernahme aus dem Vorjahr"));
}
