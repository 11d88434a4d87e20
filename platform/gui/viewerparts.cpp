/*
 * Resolves a form page to its record in the active case and makes the display text for pages and
 * schema entries. The lookups ask for the active case on each call and keep nothing, so a record
 * or case they answer belongs to the one open at that moment.
 */
#include "viewerparts.h"

#include <platform/core/datenbase.h>
#include <platform/core/formpaths.h>
#include <platform/core/kxformfield.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserreplace.h>

namespace kxViewerParts {

DatenBase* recordFor(const Identifikator& id)
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    const QString path = kxFormPaths::pathFor(id);
    if (!steuer || path.isEmpty())
        return nullptr;
    return steuer->GetDB(path);
}

// A schema title may speak of the case's persons ("$STEUERPFLICHTIGER"):
// its macros are expanded for the active case, as plain text.
QString schemaTitle(const kxRecordSchema* schemaEntry)
{
    const QString& title = schemaEntry->title;
    if (!title.contains(QLatin1Char('$')))
        return title;
    return kx_macroPlain(kx_replaceMacroText(title, nullptr, nullptr));
}

QString pageTitle(const Identifikator& id)
{
    // A page's own title wins, and just one with a "$" goes through macro expansion. With neither
    // title nor path, form number 7 shows as "Formular 7".
    if (!id.getTitel().isEmpty())
        return id.getTitel().contains(QLatin1Char('$')) ? kx_macroPlain(kx_replaceMacroText(id.getTitel(), nullptr, nullptr))
                                                        : id.getTitel();
    const QString path = kxFormPaths::pathFor(id);
    return path.isEmpty() ? QStringLiteral("Formular %1").arg(id.getFormNr()) : path;
}
Steuer* activeCase()
{
    return GetSteuerPtr(ProjektIndex::activeIndex());
}

} // namespace kxViewerParts
