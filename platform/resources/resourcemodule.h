#pragma once
// The resource module: data files compiled into the program (the rules file,
// the category catalogue), looked up by module, type and name, and the
// folder in the user's home where such files are unpacked.
#include <QByteArray>
#include <QString>

class QDomDocument;

namespace KLT {
namespace global {

// The bytes of a resource; false (data left empty) when the module has no
// such resource. Resources live at ":/<module>/<type>/<name>".
bool kx_loadDBResource(const QString& module, const QString& name, const QString& type, QByteArray& data);

// The path with the platform's directory separators.
QString kx_toNativeSeparators(const QString& path);

// Test seam: replaces one resource by the given bytes, or hides it with null.
// kx_clearDBResourceOverrides restores the compiled-in resources.
void kx_setDBResourceOverride(const QString& module, const QString& name, const QString& type,
                              const QByteArray* data);
void kx_clearDBResourceOverrides();

// The XML definition the platform keeps under `name` (resources of type
// "XMLRES", such as the tacho definitions); false, and `doc` empty, when
// there is none or it is not well-formed (logged).
bool readXmlDocument(const QString& name, QDomDocument& doc);

} // namespace global
} // namespace KLT

class KLT_ApplicationDirectories
{
public:
    // The user's writable data folder of the program, created when missing.
    static QString getWriteableHomeDir();
    // The full path of a file in that folder.
    static QString getFilenameInWriteableHomeDir(const QString& fileName);

    // Resource files (SQLite databases made at build time) lie installed in
    // "resources/" beside the program; the program reads a copy of each in
    // "resources/" of its data folder. installResourceFile makes or renews
    // that copy when it is missing or differs from the installed file (a
    // newer install);
    // false when there is nothing installed or the copy failed (logged).
    static QString getInstalledResourceDir();
    static bool installResourceFile(const QString& fileName);
    // The copy's path, installed first where needed.
    static QString getFilenameInResourceDir(const QString& fileName);
};
