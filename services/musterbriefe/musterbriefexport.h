#pragma once
// The export of the sample letters and videos as a static tree of pages,
// Word documents, PDF copies, style sheets, scripts and three XML indexes
// ("mbtree.xml", "vdtree.xml", "videodata.xml") in a folder "docs".
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Musterbriefe {

struct ExportSources {
    QString documentsFolder;  // the PDF documents of MBDokumente
    QString jqueryFile;       // the system's jQuery (Debian's libjs-jquery)
    QString templateFile;     // the Word letter template
};

// The default sources: "dokumente" beside the executable, Debian's jQuery,
// the compiled-in template.
ExportSources defaultSources();
// Whether a name read from the database may become a file name: no folder
// separators, no "..", not absolute, no drive name.
bool isSafeFileName(const QString& name);

// Writes the export below docsFolder (created as needed). Progress goes to
// the log only; files that cannot be written are skipped.
void exportLibrary(QSqlDatabase db, const QString& docsFolder, const ExportSources& sources);

} // namespace Musterbriefe
