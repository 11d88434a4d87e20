#pragma once
// QuonIni: the program's own per-user ini file (last case, last folders,
// installation count, database overrides, test flags ...), and other small
// ini files opened by name or path.
//
// Files live in the per-user config folder (QStandardPaths::AppConfigLocation;
// with QStandardPaths' test mode on, a temporary folder per process; or the
// folder set with setIniFolder). The program's ini is
// "<application name>.ini"; its keys sit in the default main section when one
// is set, otherwise at the top level. Other inis keep their keys at the top.
// A malformed file is reported in the log, moved aside as "<file>.defekt" so
// nothing is lost, and its keys answer their defaults. Writes are synced at
// once; a failed write is logged. GUI thread only.
#include <QSettings>
#include <QString>

#include <memory>

class QuonIni {
public:
    // The program's ini.
    QuonIni();
    // Another ini: with a file, that file; without, "<name>.ini" in the ini
    // folder. The format is the ini format whatever is asked for (the native
    // format on this platform is the ini format).
    explicit QuonIni(const QString& applicationName, const QString& file = QString(),
                     QSettings::Format format = QSettings::IniFormat);
    ~QuonIni();
    QuonIni(const QuonIni&) = delete;
    QuonIni& operator=(const QuonIni&) = delete;

    QString getString(const QString& key, const QString& defaultValue = QString()) const;
    void writeString(const QString& key, const QString& value);
    void setString(const QString& key, const QString& value) { writeString(key, value); }
    // A stored text that is not a whole number answers the default.
    int getInt(const QString& key, int defaultValue = 0) const;
    unsigned getUInt(const QString& key, unsigned defaultValue = 0) const;
    // The flag is kept for the callers' form; every write is synced at once.
    void writeInt(const QString& key, qint64 value, bool flush = false);
    bool contains(const QString& key) const;
    void remove(const QString& key);

    // The file behind this object and whether it was read without error.
    QString fileName() const;
    bool isValid() const;

    // Whether the previous year's section exists in this ini.
    bool existsLastYear() const;

    // Name of the program's ini (file "<name>.ini"); "quon" until set.
    static void setApplicationName(const QString& name);
    static QString applicationName();
    // The section of the program's ini that holds its keys; with lastYear the
    // section of the previous year's program instead.
    static void setDefaultMainSection(const QString& section, bool lastYear = false);
    static QString getDefaultMainSection(bool lastYear = false);
    // Settings never live in a registry here.
    static bool getDefaultModeRegistry() { return false; }
    // Path of the ini of the given application name (empty: the program's).
    static QString getDefaultIniPath(const QString& applicationName = QString());
    // Folder of the ini files (also of the option store's file); empty goes
    // back to the default.
    static void setIniFolder(const QString& folder);
    static QString iniFolder();
    // Back to the start state (name, sections, folder); for tests.
    static void resetDefaults();

    // Opens an ini file as QuonIni does: a malformed file, or one larger
    // than MaxFileSize, is logged and moved aside unread; an unreadable one
    // is logged; the settings then start empty. The option store opens its
    // file through this too. A lock file QSettings left beside it when its
    // writer was killed is removed first, unless a live process holds it.
    static constexpr qint64 MaxFileSize = 8ll * 1024 * 1024;
    static std::unique_ptr<QSettings> openChecked(const QString& path, bool* readOk = nullptr);
    // Syncs and logs a failed write; true when written.
    static bool syncChecked(QSettings& settings);

private:
    QString fullKey(const QString& key) const;

    std::unique_ptr<QSettings> m_settings;
    QString m_group;
    bool m_valid = true;
};
