/*
 * Looks in a local folder for a program version newer than the running one and offers its package
 * to the user. installOffered() drives the path: newestProgramUpdate() goes through the records,
 * read() fills each from its INI file, and verifiedPackage() compares the winner's SHA-256 before
 * the user is asked. Failures come back as a German text in the why argument. The option
 * "UpdateUebergeben" links two runs of the program: it is set after a successful hand-over and
 * taken back by takeHandedOver().
 */
#include "kxupdate.h"

#include "kxcommonapplication.h"
#include "kxmainwindow.h"

#include <platform/core/optionsglobal.h>
#include <platform/services/desktop.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QVersionNumber>

namespace kxUpdate {

namespace {

// A plain file name of the folder: no separator, no way up.
bool isPlainName(const QString& name)
{
    // These names are joined to the folder path, so they may not carry a path of their own. The
    // pattern wants 1 to 201 characters with a letter or digit first, which refuses ".ini"; "a..b"
    // fits the pattern but falls to the second test.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,200}$"));
    return plain.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

constexpr qint64 MaxInfoFile = 256 * 1024;

} // namespace

// Trimmed, so an option of blanks alone counts as no folder and newestProgramUpdate() stops there.
QString folder()
{
    return kxOptionsGlobal::getOptionData(QStringLiteral("UpdateOrdner"), QStringLiteral("Private")).toQString().trimmed();
}

QList<kxUpdateInfo> records(int kinds)
{
    QList<kxUpdateInfo> list;
    if (kinds & 1)
        list << kxUpdateInfo{kxUpdateInfo::Programm};
    if (kinds & 2)
        list << kxUpdateInfo{kxUpdateInfo::Elster};
    // Without a kxCommonMainWindow the records keep an empty infoFile, which read() refuses.
    if (auto* window = qobject_cast<kxCommonMainWindow*>(kxCommonApplication::commonMainWidget()))
        window->fillUpdateInfo(list, kinds);
    return list;
}

// Needs record.infoFile set. The other fields are overwritten before they are checked, so after
// false they can hold unusable values.
bool read(const QString& dir, kxUpdateInfo& record, QString* why)
{
    auto failed = [&](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (!isPlainName(record.infoFile))
        return failed(QStringLiteral("Für dieses Update ist keine Informationsdatei benannt."));
    const QFileInfo info(QDir(dir).filePath(record.infoFile));
    if (!info.isFile())
        return failed(QStringLiteral("Die Informationsdatei „%1“ fehlt im Update-Verzeichnis.").arg(record.infoFile));
    if (info.size() > MaxInfoFile)
        return failed(QStringLiteral("Die Informationsdatei „%1“ ist zu groß.").arg(record.infoFile));
    QSettings ini(info.absoluteFilePath(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Update"));
    record.version = ini.value(QStringLiteral("Version")).toString().trimmed();
    record.paket = ini.value(QStringLiteral("Paket")).toString().trimmed();
    // Lower case, because verifiedPackage() compares with toHex(), which writes lower-case digits.
    record.sha256 = ini.value(QStringLiteral("SHA256")).toString().trimmed().toLower();
    record.hinweise = ini.value(QStringLiteral("Hinweise")).toString();
    record.mitElster = ini.value(QStringLiteral("Elster")).toInt() == 1 ? 1 : 0;
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    // A version that does not begin with a number parses to a null QVersionNumber and is refused,
    // as is a hash that is not 64 hex digits, the length of a SHA-256.
    if (ini.status() != QSettings::NoError || QVersionNumber::fromString(record.version).isNull()
        || !isPlainName(record.paket) || !hex.match(record.sha256).hasMatch())
        return failed(QStringLiteral("Die Informationsdatei „%1“ ist unvollständig oder beschädigt.").arg(record.infoFile));
    return true;
}

// Segments compare as numbers, so 19.10 is newer than 19.9, where a text comparison would say the
// opposite. Nothing is normalised: 19.2 counts as older than 19.2.0.
int compareVersions(const QString& a, const QString& b)
{
    return QVersionNumber::compare(QVersionNumber::fromString(a), QVersionNumber::fromString(b));
}

QString verifiedPackage(const QString& dir, const kxUpdateInfo& record, QString* why)
{
    const QString path = QDir(dir).filePath(record.paket);
    QFile f(path);
    // The name is tested first, so open() is not reached with a name that contains a path.
    if (!isPlainName(record.paket) || !QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("Das Update-Paket „%1“ fehlt im Update-Verzeichnis.").arg(record.paket);
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f) || QString::fromLatin1(hash.result().toHex()) != record.sha256) {
        if (why)
            *why = QStringLiteral("Das Update-Paket „%1“ stimmt nicht mit seiner Informationsdatei überein. Es wird "
                                  "nicht angeboten.")
                       .arg(record.paket);
        return QString();
    }
    return QFileInfo(path).absoluteFilePath();
}

bool newestProgramUpdate(kxUpdateInfo& out, QString* why)
{
    const QString dir = folder();
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        if (why)
            *why = QStringLiteral("Es ist kein Verzeichnis für Programm-Aktualisierungen eingerichtet.");
        return false;
    }
    bool found = false;
    for (kxUpdateInfo r : records(1)) {
        if (r.kind != kxUpdateInfo::Programm)
            continue;
        // An unreadable record is skipped and the search goes on. Its reason stays in why, so the
        // caller can show it if no other update turns up.
        if (!read(dir, r, why)) {
            kx_logWarning(QStringLiteral("Update: %1").arg(why ? *why : r.infoFile));
            continue;
        }
        // Running 19.2.1 with records 19.2.1, 19.3 and 19.2.5: the first is not newer, the second
        // is taken, the third loses to it. Of two equal versions the first stays.
        if (compareVersions(r.version, QCoreApplication::applicationVersion()) > 0
            && (!found || compareVersions(r.version, out.version) > 0)) {
            out = r;
            found = true;
        }
    }
    return found;
}

bool takeHandedOver()
{
    const QString key = QStringLiteral("UpdateUebergeben");
    if (!kxOptionsGlobal::getBoolOption(key, QStringLiteral("Private")))
        return false;
    // Cleared before the answer goes out, so the same hand-over is not reported twice.
    kxOptionsGlobal::updateOptionData(DatenTyp(0), key, QStringLiteral("Private"));
    return true;
}

int installOffered(QWidget* parent, unsigned)
{
    kxUpdateInfo update;
    QString why;
    if (!newestProgramUpdate(update, &why)) {
        // An empty why means that no record failed to read, so the program counts as up to date.
        if (!why.isEmpty())
            kltMessageHinweis(parent, KltServices::literalText(why), false, QStringLiteral("Programm-Aktualisierung"));
        else
            kltMessageHinweis(parent,
                              QStringLiteral("Ihr Programm ist auf dem neuesten Stand (Version %1).")
                                  .arg(QCoreApplication::applicationVersion().toHtmlEscaped()),
                              false, QStringLiteral("Programm-Aktualisierung"));
        return 0;
    }
    const QString package = verifiedPackage(folder(), update, &why);
    if (package.isEmpty()) {
        kx_logWarning(QStringLiteral("Update %1: %2").arg(update.version, why));
        kltMessageError(parent, KltServices::literalText(why), false, QStringLiteral("Programm-Aktualisierung"));
        return 0;
    }
    QString text = QStringLiteral("Die Version %1 steht zur Verfügung (installiert ist %2).")
                       .arg(update.version.toHtmlEscaped(), QCoreApplication::applicationVersion().toHtmlEscaped());
    // The notes are escaped before line feeds become break tags; the other way round the tags
    // would show as text.
    if (!update.hinweise.trimmed().isEmpty())
        text += QStringLiteral("<br/><br/><b>Neu in dieser Version:</b><br/>")
                + update.hinweise.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    text += QStringLiteral("<br/><br/>Möchten Sie das Update-Paket jetzt zur Installation öffnen?");
    kltMessageQuestion question(parent, text, false, QStringLiteral("Programm-Aktualisierung"));
    if (!question.isYes())
        return 0;
    auto* window = qobject_cast<kxCommonMainWindow*>(kxCommonApplication::commonMainWidget());
    if (window)
        window->afterUpdate(0);
    // Only a successful opening reaches the note below, so a failed one does not announce a
    // hand-over to the next start.
    if (!KltServices::Desktop::openFile(package)) {
        kltMessageError(parent,
                        QStringLiteral("Das Update-Paket „%1“ konnte nicht geöffnet werden.").arg(KltServices::literalText(update.paket)),
                        false, QStringLiteral("Programm-Aktualisierung"));
        return 0;
    }
    kx_logInfo(QStringLiteral("Update %1 (%2) zur Installation übergeben").arg(update.version, update.paket));
    // The state after the update is recorded at the next start (afterUpdate(1)).
    kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("UpdateUebergeben"), QStringLiteral("Private"));
    return 1;
}

} // namespace kxUpdate
