/*
 * Gives a test its own portal for as long as one PortalFixture lives: the constructor points
 * process-wide settings at a temporary folder, the destructor puts them back. A test first writes
 * the store's files, then queues the dialogs it expects, starts an exchange and afterwards reads
 * the store and the recorded calls. The store is handed over by the environment variable
 * YRMWEBPORTAL_STORE. expectLogin needs no fixture; it only adds the login dialog to a script.
 */
#pragma once
// A portal for the tests: the member store of the component in a temporary
// folder (logins, members, the failure to play, the record of the calls),
// an option store of its own, the component's short waits, and the
// scripted login.
#include "portalprogram.h"

#include <platform/cloud/secretstore.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interaction.h>
#include <platform/services/interactiontest.h>
#include <steuer/yrmwebportal/yrmwebportal.h>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace Ia = KltServices::Interaction;

// Environment, option paths and waits exist once per process, so two fixtures alive at the same
// time would overwrite each other, and the first to end would reset the settings of both. The
// temporary folder is a member and is therefore removed only after the destructor body has run.
struct PortalFixture {
    QTemporaryDir dir;
    QString store;

    PortalFixture()
    {
        // Comes first so that paths asked of QStandardPaths from here on are the test locations.
        // It stays switched on after the fixture ends.
        QStandardPaths::setTestModeEnabled(true);
        store = dir.filePath(QStringLiteral("portal"));
        QDir().mkpath(store);
        qputenv("YRMWEBPORTAL_STORE", store.toUtf8());
        kxOptionsGlobal::setStorePath(dir.filePath(QStringLiteral("options.ini")));
        QuonIni::resetDefaults();
        QuonIni::setIniFolder(dir.path());
        // An empty result means that the copy failed. The destructor passes the same empty text to
        // take the setting back.
        KLT_YrmWebPortal::setProgramFolderForTests(portalProgramFolder(dir.path()));
        KLT_YrmWebPortal::setWaitsForTests(5000, 15000);
        kxSecretStore::setTestBackend(kxSecretStore::TestBackend::None);
        addLogin(QStringLiteral("4711"), QStringLiteral("geheim"));
        clearHomeFiles();
    }
    ~PortalFixture()
    {
        clearHomeFiles();
        KLT_YrmWebPortal::setProgramFolderForTests(QString());
        KLT_YrmWebPortal::setWaitsForTests(0, 0);
        kxSecretStore::setTestBackend(kxSecretStore::TestBackend::Desktop);
        kxOptionsGlobal::setStorePath(QString());
        QuonIni::resetDefaults();
        qunsetenv("YRMWEBPORTAL_STORE");
    }

    // Replaces the whole file, so a second addLogin(), members() or failure() drops what the one
    // before wrote.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(QDir(store).filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    // A file that does not exist reads as empty. Tests rely on that when they check that calls()
    // is empty.
    QByteArray read(const QString& name) const
    {
        QFile f(QDir(store).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void addLogin(const QString& login, const QString& password) const
    {
        // The line is login;salt;hash, the last two in hex: "4711;010273616c7a;" and then the
        // SHA-256 of the salt followed by the UTF-8 password.
        const QByteArray salt = QByteArrayLiteral("\x01\x02salz");
        const QByteArray hash = QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256);
        write(QStringLiteral("zugang.txt"), (login + QLatin1Char(';')).toUtf8() + salt.toHex() + ';' + hash.toHex() + '\n');
    }
    void failure(const QString& mode) const { write(QStringLiteral("fehler.txt"), mode.toUtf8()); }
    // Members as "key=value;key=value" per entry.
    void members(const QStringList& entries) const
    {
        QByteArray xml = "<MGListe>";
        for (const QString& e : entries) {
            xml += "<MG>";
            // "MGNr=815;NName=Meier" becomes <MG><MGNr>815</MGNr><NName>Meier</NName></MG>. A
            // value may contain "=", because only the first one separates, but no ";". Keys go in
            // unescaped and must be valid element names.
            for (const QString& kv : e.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString k = kv.section(QLatin1Char('='), 0, 0);
                xml += "<" + k.toUtf8() + ">" + kv.section(QLatin1Char('='), 1).toHtmlEscaped().toUtf8() + "</" + k.toUtf8() + ">";
            }
            xml += "</MG>";
        }
        write(QStringLiteral("mitglieder.xml"), xml + "</MGListe>");
    }
    // The calls the component recorded, in order.
    QList<QJsonObject> calls() const
    {
        QList<QJsonObject> out;
        // One JSON object per line; the piece after the last line break is empty and skipped. A
        // line that does not parse still counts, as an empty object.
        for (const QByteArray& line : read(QStringLiteral("aufrufe.jsonl")).split('\n'))
            if (!line.isEmpty())
                out << QJsonDocument::fromJson(line).object();
        return out;
    }
    static QStringList argv(const QJsonObject& call)
    {
        QStringList out;
        for (const QJsonValue& v : call.value(QStringLiteral("argv")).toArray())
            out << v.toString();
        return out;
    }
    // Request, answer and log files of the exchanges in the user's folder.
    static QStringList homeFiles()
    {
        return QDir(KLT_ApplicationDirectories::getWriteableHomeDir())
            .entryList({QStringLiteral("yrmwebportal*")}, QDir::Files, QDir::Name);
    }
    static void clearHomeFiles()
    {
        for (const QString& f : homeFiles())
            QFile::remove(KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(f));
    }
    // The permission bits, 0 to 0777, or -1 if the path cannot be read, which no real mode can
    // equal.
    static int mode(const QString& path)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }
};

// The login dialog, filled as a user fills it.
inline void expectLogin(Ia::ScriptGuard& script, const QString& login, const QString& password, int save = -1,
                        QString* shownLogin = nullptr, QString* shownPassword = nullptr, bool* saveOffered = nullptr)
{
    // The lambda runs after this function has returned, hence the copies. The objects behind the
    // three pointers must live until the dialog has been shown.
    script.expect(Ia::Kind::Login).title(QStringLiteral("YRM WebPortal")).onDialog([=](QDialog* d) {
        auto* l = d->findChild<QLineEdit*>(QStringLiteral("login"));
        auto* p = d->findChild<QLineEdit*>(QStringLiteral("password"));
        auto* s = d->findChild<QCheckBox*>(QStringLiteral("saveLogin"));
        // Read before the fields are filled, so the caller sees what the dialog itself had
        // entered.
        if (shownLogin)
            *shownLogin = l ? l->text() : QString();
        if (shownPassword)
            *shownPassword = p ? p->text() : QString();
        if (saveOffered)
            *saveOffered = s != nullptr;
        // A null login cancels the dialog; an empty but non-null text is typed in like any other.
        if (login.isNull())
            return int(QDialog::Rejected);
        l->setText(login);
        p->setText(password);
        // 1 ticks the box, 0 clears it, and -1 leaves it as the dialog set it.
        if (s && save >= 0)
            s->setChecked(save == 1);
        return int(QDialog::Accepted);
    });
}
