#include <platform/core/quonini.h>

#include <platform/system/lockfiles.h>
#include <platform/system/log.h>
#include <platform/system/privatefiles.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace {

struct IniDefaults {
    QString applicationName = QStringLiteral("quon");
    QString mainSection;
    QString lastYearSection;
    QString folder;
};

IniDefaults& defaults()
{
    static IniDefaults d;
    return d;
}

// A hand-written value with commas comes back from QSettings as a list.
QString variantText(const QVariant& v)
{
    if (v.type() == QVariant::StringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

QString moveAside(const QString& path)
{
    QString target = path + QStringLiteral(".defekt");
    if (QFile::exists(target))
        target = path + QStringLiteral(".defekt-")
                 + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    return QFile::rename(path, target) ? target : QString();
}

// QSettings writes under "<file>.lock", a QLockFile; a writer killed in the
// middle leaves it (empty or half written when the kill came while it was
// made, and QLockFile's own "<lock>.rmlock" of a take-over). Left there,
// QSettings would wait for it to age. Those whose process is gone are
// removed; a lock of a live process stays.
void removeStaleLocks(const QString& path)
{
    KltLockFiles::removeStale(path + QStringLiteral(".lock"));
}

} // namespace

std::unique_ptr<QSettings> QuonIni::openChecked(const QString& path, bool* readOk)
{
    bool ok = true;
    removeStaleLocks(path);
    const QFileInfo info(path);
    // A file beyond the bound is not read at all (QSettings would hold it
    // whole, several times over): it is treated as a malformed one.
    const bool tooLarge = info.isFile() && info.size() > MaxFileSize;
    std::unique_ptr<QSettings> settings;
    if (!tooLarge) {
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        // QSettings parses the sections only when they are asked for (a
        // malformed one first tells at the next write, which then replaces
        // the file all the same): all of them now, so that a broken file is
        // known before anything is written.
        (void)settings->allKeys();
    }
    if (!tooLarge && info.exists()
        && (!info.isFile() || !info.isReadable() || settings->status() == QSettings::AccessError)) {
        kx_logError(QStringLiteral("Die Einstellungsdatei %1 kann nicht gelesen werden; es gelten die Voreinstellungen.")
                        .arg(QDir::toNativeSeparators(path)));
        ok = false;
    } else if (tooLarge || settings->status() == QSettings::FormatError) {
        settings.reset();
        const QString what = tooLarge ? QStringLiteral("ist %1 MB groß (erlaubt sind %2 MB)")
                                            .arg(QLocale(QLocale::German).toString(info.size() / (1024.0 * 1024.0), 'f', 1))
                                            .arg(MaxFileSize / (1024 * 1024))
                                      : QStringLiteral("ist fehlerhaft");
        const QString moved = moveAside(path);
        QString usedPath = path;
        if (moved.isEmpty()) {
            // The broken file stays as it is; this run writes beside it.
            usedPath = path + QStringLiteral(".neu");
            kx_logError(QStringLiteral("Die Einstellungsdatei %1 %2 und konnte nicht beiseitegelegt werden; "
                                       "es gelten die Voreinstellungen, Änderungen gehen nach %3.")
                            .arg(QDir::toNativeSeparators(path), what, QDir::toNativeSeparators(usedPath)));
        } else {
            kx_logError(QStringLiteral("Die Einstellungsdatei %1 %2; sie wurde als %3 aufbewahrt, "
                                       "es gelten die Voreinstellungen.")
                            .arg(QDir::toNativeSeparators(path), what, QDir::toNativeSeparators(moved)));
        }
        ok = false;
        settings = std::make_unique<QSettings>(usedPath, QSettings::IniFormat);
        if (settings->status() != QSettings::NoError)
            settings->clear();
    }
    if (readOk)
        *readOk = ok;
    return settings;
}

bool QuonIni::syncChecked(QSettings& settings)
{
    const QString dir = QFileInfo(settings.fileName()).absolutePath();
    // Settings hold names, tax numbers and paths: folder and file are the
    // user's alone (a file made 0600 keeps its mode when QSettings replaces it).
    KltPrivateFiles::makeFolder(dir);
    if (!QFileInfo(dir).isDir()) {
        kx_logError(QStringLiteral("Der Ordner %1 für die Einstellungen kann nicht angelegt werden.")
                        .arg(QDir::toNativeSeparators(dir)));
        return false;
    }
    KltPrivateFiles::makeFile(settings.fileName());
    settings.sync();
    KltPrivateFiles::narrowFile(settings.fileName());
    if (settings.status() != QSettings::NoError) {
        kx_logError(QStringLiteral("Die Einstellungen konnten nicht in %1 gespeichert werden.")
                        .arg(QDir::toNativeSeparators(settings.fileName())));
        return false;
    }
    return true;
}

QuonIni::QuonIni()
{
    m_settings = openChecked(getDefaultIniPath(), &m_valid);
    m_group = defaults().mainSection;
}

QuonIni::QuonIni(const QString& applicationName, const QString& file, QSettings::Format)
{
    const QString path = file.isEmpty() ? getDefaultIniPath(applicationName) : file;
    m_settings = openChecked(path, &m_valid);
}

QuonIni::~QuonIni() = default;

QString QuonIni::fullKey(const QString& key) const
{
    return m_group.isEmpty() ? key : m_group + QLatin1Char('/') + key;
}

QString QuonIni::getString(const QString& key, const QString& defaultValue) const
{
    const QString k = fullKey(key);
    if (!m_settings->contains(k))
        return defaultValue;
    return variantText(m_settings->value(k));
}

void QuonIni::writeString(const QString& key, const QString& value)
{
    m_settings->setValue(fullKey(key), value);
    syncChecked(*m_settings);
}

int QuonIni::getInt(const QString& key, int defaultValue) const
{
    bool ok = false;
    const int v = getString(key).trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

unsigned QuonIni::getUInt(const QString& key, unsigned defaultValue) const
{
    bool ok = false;
    const unsigned v = getString(key).trimmed().toUInt(&ok);
    return ok ? v : defaultValue;
}

void QuonIni::writeInt(const QString& key, qint64 value, bool)
{
    writeString(key, QString::number(value));
}

bool QuonIni::contains(const QString& key) const
{
    return m_settings->contains(fullKey(key));
}

void QuonIni::remove(const QString& key)
{
    m_settings->remove(fullKey(key));
    syncChecked(*m_settings);
}

QString QuonIni::fileName() const
{
    return m_settings->fileName();
}

bool QuonIni::isValid() const
{
    return m_valid;
}

bool QuonIni::existsLastYear() const
{
    const QString section = defaults().lastYearSection;
    return !section.isEmpty() && m_settings->childGroups().contains(section);
}

void QuonIni::setApplicationName(const QString& name)
{
    defaults().applicationName = name;
}

QString QuonIni::applicationName()
{
    return defaults().applicationName;
}

void QuonIni::setDefaultMainSection(const QString& section, bool lastYear)
{
    (lastYear ? defaults().lastYearSection : defaults().mainSection) = section;
}

QString QuonIni::getDefaultMainSection(bool lastYear)
{
    return lastYear ? defaults().lastYearSection : defaults().mainSection;
}

QString QuonIni::getDefaultIniPath(const QString& applicationName)
{
    const QString name = applicationName.isEmpty() ? defaults().applicationName : applicationName;
    return iniFolder() + QLatin1Char('/') + name + QStringLiteral(".ini");
}

void QuonIni::setIniFolder(const QString& folder)
{
    defaults().folder = folder;
}

QString QuonIni::iniFolder()
{
    if (!defaults().folder.isEmpty())
        return defaults().folder;
    if (QStandardPaths::isTestModeEnabled()) {
        // Unit tests get a folder of their own per process, so no run sees
        // the settings another run left behind.
        static QTemporaryDir testFolder;
        if (testFolder.isValid())
            return testFolder.path();
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

void QuonIni::resetDefaults()
{
    defaults() = IniDefaults();
}
