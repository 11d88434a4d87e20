// The start-center command "DueProject": a file of last year's list as a
// takeover source.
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
void setChosenFile(const QString& path)
{
    kxOptionsGlobal::updateOptionData(DatenTyp(path), QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"),
                                      QStringLiteral("Private"));
}
} // namespace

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
