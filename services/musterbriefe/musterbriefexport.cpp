/*
 * Writes the letters, PDF documents and videos of the database into a folder of HTML pages, Word
 * documents, PDF copies, style sheets, scripts and three XML indexes. exportLibrary works through
 * the sections one after the other on a single connection. The two tree indexes point to the pages
 * by file name, so page names have to be formed alike where a page is written and where it is
 * referred to. Names from the database pass isSafeFileName before they become part of a path. Each
 * index is built in memory as a tree of Node and then saved by saveXml.
 */
#include "musterbriefexport.h"

#include "musterbriefdb.h"
#include "musterbriefdoc.h"
#include "musterbrieftext.h"

#include <platform/expressions/parserreplace.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QVariant>
#include <QXmlStreamWriter>

#include <memory>

namespace Musterbriefe {

namespace {

void log(const char* text)
{
    kx_logInfo(QString::fromUtf8(text));
}

// UTF-8 is what the pages declare in their head and what XML readers assume for the indexes, which
// carry no declaration.
void writeText(const QString& file, const QString& text)
{
    KltSafeFile::write(file, text.toUtf8());
}

// A name that is not among the resources gives an empty string without a log entry. The resources
// must be registered first, which exportLibrary does through initResources.
QString resourceText(const QString& name)
{
    QFile file(QStringLiteral(":/musterbriefe/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Unlike resourceText this logs a file that cannot be opened. The empty result lets the caller
// leave out the output file.
QString readFileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        kx_logWarning(QStringLiteral("exportMBVD - Datei nicht vorhanden: %1").arg(path));
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

// Looks up the title of a theme; empty when the query fails or no row has this ID.
QString themeOf(QSqlDatabase& db, const QString& table, int id)
{
    QSqlQuery q(db);
    // A bound value cannot stand for a table name, so the table goes into the SQL text. Callers
    // pass fixed names, never data from a row.
    q.prepare(QStringLiteral("SELECT Thema FROM %1 WHERE ID = ?").arg(table));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

QString expand(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

// A name that passes isSafeFileName, else empty (logged).
QString checkedName(const QString& name, const char* what)
{
    if (isSafeFileName(name))
        return name;
    kx_logWarning(QStringLiteral("exportMBVD - %1 als Dateiname abgelehnt: \"%2\"").arg(QString::fromUtf8(what), name));
    return QString();
}

// Takes out ".pdf" wherever it stands, in lower case only: "info.pdf" becomes "info", "info.PDF"
// stays. Both the page's file name and its pageref in the letter tree come from here, which keeps
// them equal.
QString withoutPdf(QString name)
{
    return name.remove(QStringLiteral(".pdf"));
}

// An element of the XML indexes; attributes keep the order they were set in.
struct Node {
    QString name;
    QList<QPair<QString, QString>> attributes;
    QList<std::shared_ptr<Node>> children;
    QString cdata;
    // Set apart from cdata being empty, so that a field without text is still written as an empty
    // CDATA section.
    bool hasCdata = false;
    // Appends without looking for an earlier entry, so a key may be set only once per node; a
    // repeated attribute would make the XML invalid.
    void setAttribute(const QString& key, const QString& value) { attributes << qMakePair(key, value); }
};
using NodePtr = std::shared_ptr<Node>;

NodePtr element(const QString& name)
{
    auto n = std::make_shared<Node>();
    n->name = name;
    return n;
}

// Writes the node and its children depth first. Attributes must follow the start tag at once,
// before CDATA or children, because the stream writer closes the tag with the first content.
void writeNode(QXmlStreamWriter& w, const Node& n)
{
    w.writeStartElement(n.name);
    for (const auto& a : n.attributes)
        w.writeAttribute(a.first, a.second);
    // writeCDATA splits text that contains the end mark "]]>" into several sections, so
    // descriptions need no treatment beforehand.
    if (n.hasCdata)
        w.writeCDATA(n.cdata);
    for (const NodePtr& c : n.children)
        writeNode(w, *c);
    w.writeEndElement();
}

// The document type line, then the root indented by one blank a level; no declaration.
void saveXml(const QString& docType, const Node& root, const QString& file)
{
    QString text;
    QXmlStreamWriter w(&text);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeDTD(QStringLiteral("<!DOCTYPE %1>").arg(docType));
    writeNode(w, root);
    w.writeEndDocument();
    // The writer starts the type line on a line of its own.
    while (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    writeText(file, text);
}

// Shared by the video tree and the video data so that both start from the same rows. In SQL a
// comparison with NULL is not true, so a row with NULL in Lebenssachverhalt or VK_STD drops out as
// well.
QString videoCondition()
{
    return QStringLiteral("Lebenssachverhalt <> 0 AND Dateiname IS NOT NULL AND Dateiname <> '' AND VK_STD <> 0");
}

} // namespace

// The PDF documents are expected in a folder beside the program and jQuery in the system's script
// folder, while the letter template is a resource path that QFile opens like a file.
ExportSources defaultSources()
{
    ExportSources s;
    s.documentsFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/dokumente");
    s.jqueryFile = QStringLiteral("/usr/share/javascript/jquery/jquery.min.js");
    s.templateFile = templateResource();
    return s;
}

// Accepts a plain file name only, as the name is appended to an export folder or to the folder the
// PDFs are copied from. Blank names are refused too.
bool isSafeFileName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return false;
    // Both separators are refused on every platform, whichever one it uses itself.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    // Two dots are refused anywhere, not just as a path step, so "Brief..pdf" fails as well.
    if (name.contains(QLatin1String("..")))
        return false;
    if (QDir::isAbsolutePath(name))
        return false;
    // Catches drive-relative names such as "C:brief.pdf", which contain no separator and do not
    // count as absolute.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch())
        return false;
    return !name.contains(QLatin1Char('\0'));
}

// Needs an open connection; the QSqlDatabase copy still refers to the same one. Rows with a
// refused name and letters whose Word document fails are logged, and the export goes on with the
// next row. A second run into the same folder writes pages and indexes anew.
void exportLibrary(QSqlDatabase db, const QString& docsFolder, const ExportSources& sources)
{
    // Must come first: the template, the style sheets and the scripts below are read from
    // ":/musterbriefe/".
    initResources();
    log("exportMBVD - Verzeichnisse erstellen start");
    // cleanPath removes a trailing slash, so exactly one separator follows an ordinary folder name
    // and the subfolders can simply be appended.
    const QString docs = QDir::toNativeSeparators(QDir::cleanPath(docsFolder) + QLatin1Char('/'));
    const QString html = docs + QStringLiteral("html") + QDir::separator();
    const QString pdf = docs + QStringLiteral("pdf") + QDir::separator();
    const QString docx = docs + QStringLiteral("docx") + QDir::separator();
    const QString css = docs + QStringLiteral("css") + QDir::separator();
    const QString script = docs + QStringLiteral("script") + QDir::separator();
    // mkpath also creates missing parents, which the mkdir calls below cannot do.
    QDir().mkpath(docs);
    for (const QString& folder : {docs, html, pdf, docx, css, script})
        QDir().mkdir(folder);
    log("exportMBVD - Verzeichnisse erstellen finished");

    log("exportMBVD - Basisvorlage kopieren start");
    // No copy is made here: writeDocx opens the template at this path again for each letter.
    const QString templateFile = QDir::toNativeSeparators(sources.templateFile);
    log("exportMBVD - Basisvorlage kopieren finished");

    // Own sample letters: a page and a Word document each.
    log("exportMBVD - html-Seiten und docx-Dateien fuer die eigenen Musterschreiben erzeugen kopieren start");
    {
        QSqlQuery q(db);
        // Rows are read once from first to last, so Qt need not keep those already passed.
        q.setForwardOnly(true);
        log("exportMBVD - html-Seiten und docx-Dateien 1");
        // Should the query fail, next() returns false at once and the section writes nothing.
        q.exec(QStringLiteral("SELECT Id, Beschreibung FROM MBriefe"));
        log("exportMBVD - html-Seiten und docx-Dateien 2");
        log("exportMBVD - html-Seiten und docx-Dateien 3");
        while (q.next()) {
            log("exportMBVD - html-Seiten und docx-Dateien 4");
            bool numeric = false;
            // The Id is needed twice: as a number to fetch the letter and as text for the file
            // names. A row whose Id is not a number is left out.
            int nr = q.value(0).toInt(&numeric);
            const QString id = checkedName(q.value(0).toString(), "Id");
            if (id.isEmpty() || !numeric)
                continue;
            log("exportMBVD - html-Seiten und docx-Dateien 5");
            QString letter = getMusterbriefText(&db, nr);
            // The page is made from the letter as fetched; previewHtmlLetter marks the
            // placeholders itself. The marked text must therefore not be passed in, or the colour
            // words would be inserted twice.
            const QString page = previewHtmlLetter(q.value(1).toString(), letter);
            log("exportMBVD - html-Seiten und docx-Dateien 6");
            writeText(html + id + QStringLiteral(".html"), page);
            log("exportMBVD - html-Seiten und docx-Dateien 7");
            const QString wordPath = docx + id + QStringLiteral(".docx");
            log("exportMBVD - html-Seiten und docx-Dateien 8");
            log("exportMBVD - html-Seiten und docx-Dateien 9");
            // For the Word document the macros are expanded before the brackets are marked, so
            // brackets in the expanded text are coloured as well. Parsing comes last because the
            // marks are RTF control words.
            letter = expand(letter);
            log("exportMBVD - html-Seiten und docx-Dateien 10");
            letter = colourPlaceholders(letter);
            log("exportMBVD - html-Seiten und docx-Dateien 11");
            log("exportMBVD - html-Seiten und docx-Dateien 12");
            log("exportMBVD - html-Seiten und docx-Dateien 13");
            const QList<Paragraph> paragraphs = parseRtf(letter);
            log("exportMBVD - html-Seiten und docx-Dateien 14");
            QString error;
            // A failure costs only this Word document; the HTML page is already written and the
            // loop carries on.
            if (!writeDocx(templateFile, wordPath, paragraphs, &error))
                kx_logWarning(QStringLiteral("exportMBVD - %1").arg(error));
            log("exportMBVD - html-Seiten und docx-Dateien 15");
        }
    }
    log("exportMBVD - html-Seiten und docx-Dateien fuer die eigenen Musterschreiben erzeugen kopieren finished");

    // PDF documents: a page each and a copy that a rerun leaves alone.
    log("exportMBVD - html-Seiten fuer die PDF-Dateien erzeugen und PDF-Dateien kopieren start");
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT Dateiname, Titel FROM MBDokumente"));
        while (q.next()) {
            const QString name = checkedName(q.value(0).toString(), "Dateiname");
            if (name.isEmpty())
                continue;
            const QString title = q.value(1).toString();
            // With empty text the page has an empty "brief" div, and the link is put in by
            // replacing its opening tag. The search text must match the one in previewHtmlLetter
            // to the character, or the page would come out without a link.
            const QString page = previewHtmlLetter(title, QString()).replace(
                QStringLiteral("<div class=\"brief\">\n"),
                QStringLiteral("<div class=\"brief\">\n<p class=\"download\"><a href=\"../pdf/%1\">%2</a></p>\n")
                    .arg(name.toHtmlEscaped(), QStringLiteral("Dokument öffnen (PDF)")));
            writeText(html + withoutPdf(name) + QStringLiteral(".html"), page);
            // Only existence is checked, not content: a newer source document reaches the export
            // once the old copy has been deleted.
            if (!QFileInfo::exists(pdf + name))
                KltSafeFile::copy(sources.documentsFolder + QLatin1Char('/') + name, pdf + name);
        }
    }
    log("exportMBVD - html-Seiten fuer die PDF-Dateien erzeugen und PDF-Dateien kopieren finished");

    log("exportMBVD - css- und Java-Script-Dateien rausschreiben start");
    // These are the names that the pages link to under "../css/"; renaming one means changing
    // page() or its callers too.
    for (const char* name : {"htmlhelp.css", "quonhtml_mbr.css", "quonhtml_video.css"})
        writeText(css + QString::fromLatin1(name), expand(resourceText(QString::fromLatin1(name))));
    const QString jquery = readFileText(sources.jqueryFile);
    // When jQuery cannot be read, a copy left by an earlier export stays in place instead of being
    // overwritten with nothing.
    if (!jquery.isEmpty())
        writeText(script + QStringLiteral("jquery-min.js"), jquery);
    writeText(script + QStringLiteral("quonhtml_jscript.js"), expand(resourceText(QStringLiteral("quonhtml_jscript.js"))));
    // Written as it stands, without macro expansion, unlike the script above.
    writeText(script + QStringLiteral("lexikon.js"), resourceText(QStringLiteral("lexikon.js")));
    log("exportMBVD - css- und Java-Script-Dateien rausschreiben finished");

    // The letter tree: themes, kinds, documents.
    log("exportMBVD - Musterbrief-Baum erzeugen start");
    {
        // Read completely beforehand so that the row loop needs no further query per kind; an
        // unknown kind gets an empty title.
        QMap<int, QString> kinds;
        QSqlQuery k(db);
        if (k.exec(QStringLiteral("SELECT ID, Art FROM MBArt ORDER BY ID")))
            while (k.next())
                kinds.insert(k.value(0).toInt(), k.value(1).toString());

        NodePtr root = element(QStringLiteral("mbTree"));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Letters and PDF documents are merged into one list, with the numeric Id cast to text to
        // share a column with the file names. The ORDER BY is essential: the loop opens a new node
        // whenever theme or kind changes, so unsorted rows would repeat nodes. Rows with
        // Lebenssachverhalt 20000 are missing from the tree only; the sections above still write
        // their pages.
        q.exec(QStringLiteral(
            "SELECT Lebenssachverhalt, Art, RangLebenssachverhalt, Titel, DokumentID FROM ("
            "SELECT Lebenssachverhalt, Art, RangLebenssachverhalt, Beschreibung AS Titel, CAST(Id AS TEXT) AS DokumentID "
            "FROM MBriefe WHERE Lebenssachverhalt <> 20000 "
            "UNION ALL SELECT Lebenssachverhalt, Art, RangLebenssachverhalt, Titel, Dateiname AS DokumentID "
            "FROM MBDokumente WHERE Lebenssachverhalt <> 20000) "
            "ORDER BY Lebenssachverhalt, Art, RangLebenssachverhalt"));
        NodePtr theme;
        NodePtr kind;
        // 0 stands for "none yet". Rows of theme 0 that come first therefore open no theme, and as
        // kind is still null they are left out.
        int previousTheme = 0;
        int previousKind = 0;
        while (q.next()) {
            const int situation = q.value(0).toInt();
            const int art = q.value(1).toInt();
            const QString documentId = q.value(4).toString();
            // A link, hence the forward slash instead of the native separator. Letter "12" gives
            // "html/12.html" and "info.pdf" gives "html/info.html", matching the files written
            // above.
            const QString pageref = QStringLiteral("html/") + withoutPdf(documentId) + QStringLiteral(".html");
            if (situation != previousTheme) {
                theme = element(QStringLiteral("thema"));
                // Runs a second query while q is still being read; SQLite allows several open
                // statements on one connection.
                theme->setAttribute(QStringLiteral("titel"), themeOf(db, QStringLiteral("MBLebenssachverhalt"), situation));
                theme->setAttribute(QStringLiteral("pageref"), QStringLiteral("MBRTHEME_%1").arg(situation));
                // The node is attached while still empty and filled later; root and theme share it
                // through the pointer.
                root->children << theme;
                previousTheme = situation;
                // Kind numbers recur from theme to theme. Without the reset, theme 2 starting with
                // kind 5 right after theme 1 ended with kind 5 would get no kind node of its own.
                previousKind = 0;
            }
            // A row of kind 0 opens no kind: it joins the kind opened last.
            if (theme && art != 0 && art != previousKind) {
                kind = element(QStringLiteral("art"));
                kind->setAttribute(QStringLiteral("titel"), kinds.value(art));
                kind->setAttribute(QStringLiteral("pageref"), QStringLiteral("MBRART_%1_%2").arg(situation).arg(art));
                theme->children << kind;
                previousKind = art;
            }
            // A document whose name was refused has no page to refer to.
            if (kind && isSafeFileName(documentId)) {
                // The refusal itself was already logged when the pages were written, so it is only
                // tested here.
                NodePtr document = element(QStringLiteral("dokument"));
                document->setAttribute(QStringLiteral("titel"), q.value(3).toString());
                document->setAttribute(QStringLiteral("pageref"), pageref);
                document->setAttribute(QStringLiteral("rang"), q.value(2).toString());
                kind->children << document;
            }
        }
        saveXml(QStringLiteral("Musterbrief-Tree"), *root, docs + QStringLiteral("mbtree.xml"));
    }
    log("exportMBVD - Musterbrief-Baum erzeugen finished");

    log("exportMBVD - Video-Baum und Html-Seiten erzeugen start");
    {
        NodePtr root = element(QStringLiteral("vdTree"));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Sorted by theme first for the same reason as the letter tree; there is no level for the
        // kinds here, Art only affects the order.
        q.exec(QStringLiteral("SELECT Lebenssachverhalt, Art, RangLebenssachverhalt, Titel, VideoID, Beschreibung, "
                              "Dateiname, Volltext FROM Videos WHERE %1 "
                              "ORDER BY Lebenssachverhalt, Art, RangLebenssachverhalt")
                   .arg(videoCondition()));
        NodePtr theme;
        int previousTheme = 0;
        while (q.next()) {
            const int situation = q.value(0).toInt();
            const QString videoId = q.value(4).toString();
            if (situation != previousTheme) {
                // Opened before the video is tested below, so a theme appears in the tree even if
                // none of its videos is exported.
                theme = element(QStringLiteral("thema"));
                theme->setAttribute(QStringLiteral("titel"), themeOf(db, QStringLiteral("VDLebenssachverhalt"), situation));
                theme->setAttribute(QStringLiteral("pageref"), QStringLiteral("VIDEOTHEME_%1").arg(situation));
                root->children << theme;
                previousTheme = situation;
            }
            // In theme 100 only the videos 101, 122 and 123 pass: video 105 there gets neither
            // page nor tree entry, while the same number in another theme gets both. The video
            // data further down does not apply this test and lists it all the same.
            const bool exported = situation != 100 || videoId == QLatin1String("101")
                                  || videoId == QLatin1String("122") || videoId == QLatin1String("123");
            if (!exported)
                continue;
            // The finished file name is checked, not the bare ID, since it serves both as path and
            // as pageref.
            const QString name = checkedName(QStringLiteral("VIDEO_") + videoId + QStringLiteral(".html"), "VideoID");
            if (name.isEmpty())
                continue;
            NodePtr document = element(QStringLiteral("dokument"));
            document->setAttribute(QStringLiteral("titel"), q.value(3).toString());
            document->setAttribute(QStringLiteral("pageref"), QStringLiteral("html/") + name);
            document->setAttribute(QStringLiteral("videoid"), videoId);
            document->setAttribute(QStringLiteral("rang"), q.value(2).toString());
            if (theme)
                theme->children << document;
            writeText(html + name, previewHtmlVideo(q.value(3).toString(), q.value(5).toString(), q.value(7).toString()));
        }
        saveXml(QStringLiteral("Video-Tree"), *root, docs + QStringLiteral("vdtree.xml"));
    }
    log("exportMBVD - Video-Baum und Html-Seiten erzeugen finished");

    log("exportMBVD - Video-XML erzeugen start");
    {
        NodePtr root = element(QStringLiteral("videodata"));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Without ORDER BY the order of the videos is left to SQLite.
        q.exec(QStringLiteral("SELECT ytID, Titel, VideoID, Beschreibung, Dateiname, Volltext FROM Videos WHERE %1")
                   .arg(videoCondition()));
        while (q.next()) {
            NodePtr video = element(QStringLiteral("video"));
            // A list rather than a map, because the elements are written in this order. It differs
            // from the SELECT: Dateiname (column 4) comes before Beschreibung (column 3). Title,
            // description and full text are macro-expanded here, whereas the video tree and the
            // video pages take them as stored.
            const QList<QPair<QString, QString>> fields = {
                {QStringLiteral("ytID"), q.value(0).toString()},
                {QStringLiteral("Titel"), expand(q.value(1).toString())},
                {QStringLiteral("VideoID"), q.value(2).toString()},
                {QStringLiteral("Dateiname"), q.value(4).toString()},
                {QStringLiteral("Beschreibung"), expand(q.value(3).toString())},
                {QStringLiteral("Volltext"), expand(q.value(5).toString())},
            };
            for (const auto& field : fields) {
                NodePtr e = element(field.first);
                e->cdata = field.second;
                e->hasCdata = true;
                video->children << e;
            }
            root->children << video;
        }
        saveXml(QStringLiteral("Video-Data"), *root, docs + QStringLiteral("videodata.xml"));
    }
    log("exportMBVD - Video-XML erzeugen finished");
}

} // namespace Musterbriefe
