/*
 * Carries out the exchanges with the portal by running an external component and turning its
 * answer file into member records. login() has to come first, because sendRequest() passes m_login
 * and m_password on as they stand. A request text from requestFrame() goes into sendRequest(),
 * which encodes it, runs the component and hands back the decoded answer; readMitglieder() parses
 * that text again and getUnterschiede() compares a record from it with the case. The program
 * folder and the two waits are shared by the whole process, not held per connector.
 */
#include "yrmwebportal.h"

#include <platform/cloud/secretstore.h>
#include <platform/core/datenbase.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/simplelogindialog.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/guards.h>
#include <platform/system/log.h>
#include <platform/system/privatefiles.h>
#include <platform/system/safefile.h>
#include <platform/system/testflags.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>
#include <QTime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Private = QStringLiteral("Private");
const QString OptLogin = QStringLiteral("LoginYRMWebportal");
const QString OptSave = QStringLiteral("SaveLoginYRMWebportal");
const QString OptPassword = QStringLiteral("PasswordYRMWebportal");
const QString OptLogging = QStringLiteral("YRMWebPortalLogging");
const QString SecretService = QStringLiteral("quon-yrmwebportal");

// Returns a reference so that the test seam can assign to it; empty means the application's own
// folder, which komponente() fills in.
QString& programFolder()
{
    static QString f;
    return f;
}

// Milliseconds sendRequest() waits for the component to start and then to end.
int g_startMs = 5000;
int g_endMs = 60000;

QTextCodec* cp1252()
{
    return QTextCodec::codecForName("Windows-1252");
}

// Files of an exchange hold tax ids, bank details and birth dates: they are
// made (or narrowed) to be the user's alone before anything goes in.
bool writePrivateFile(const QString& path, const QByteArray& bytes)
{
    // The replacement takes the mode of the file it replaces: an earlier
    // file is narrowed first. A file written whole takes the name in one
    // step, so the portal never reads half a request.
    if (QFileInfo::exists(path) && !KltPrivateFiles::narrowFile(path))
        return false;
    // A false return covers both a failed narrowing and a failed write; sendRequest() reports the
    // two alike.
    return KltSafeFile::write(path, bytes);
}

// Makes the log before the component opens it, so that the file already has its narrow mode when
// the first line is written. Existing content stays, since nothing is truncated. A failure is
// silent and does not stop the exchange.
void touchPrivateFile(const QString& path)
{
    // The mode given to open() counts only when the file is created; the fchmod() below also
    // narrows a log left by an earlier run. O_CLOEXEC keeps the descriptor out of the started
    // component.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

QString tr(const QString& text)
{
    return text; // the message boxes expand "$TR(...)"
}

// The field of a request line ("      <Ort><![CDATA[...]]></Ort>").
QString feldDerZeile(const QString& zeile)
{
    // Accepts a tag of letters only, at the start of the line, which fits the one field per line
    // that requestFrame() writes.
    static const QRegularExpression tag(QStringLiteral("^\\s*<([A-Za-z]+)>"));
    const QRegularExpressionMatch m = tag.match(zeile);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The fields whose values Windows-1252 cannot hold, by their labels.
QStringList nichtDarstellbar(const QString& request)
{
    QTextCodec* codec = cp1252();
    const QMap<QString, QString> labels = KLT_YrmWebPortalMitglied::getBezeichnungen();
    QStringList out;
    for (const QString& zeile : request.split(QLatin1Char('\n'))) {
        // The whole line is tested, markup included; the markup is plain ASCII, so only the value
        // can fail. An Ort of "Łódź" fails on its first letter, and the user is shown the label of
        // Ort.
        if (codec->canEncode(zeile))
            continue;
        const QString key = feldDerZeile(zeile);
        // A field without a label is named by its tag.
        const QString label = labels.value(key, key);
        if (!out.contains(label))
            out << label;
    }
    return out;
}

// The answer as text: by its XML declaration, Windows-1252 without one.
QString decodeAnswer(const QByteArray& bytes)
{
    QTextCodec* codec = nullptr;
    // A byte order mark outranks the declaration.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        codec = QTextCodec::codecForName("UTF-8");
    } else {
        // The declaration is looked for in the first 200 bytes, read as Latin-1 because that maps
        // each byte to one character and cannot fail whatever the real encoding is.
        static const QRegularExpression decl(
            QStringLiteral("^\\s*<\\?xml\\s[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
        const QString head = QString::fromLatin1(bytes.left(200));
        const QRegularExpressionMatch m = decl.match(head);
        if (m.hasMatch())
            codec = QTextCodec::codecForName(m.captured(1).toLatin1());
        else if (head.trimmed().startsWith(QLatin1String("<?xml")))
            codec = QTextCodec::codecForName("UTF-8"); // a declaration without encoding: XML's own default
    }
    // Reached without a codec when there is no declaration or when Qt does not know the declared
    // name; both fall back to Windows-1252.
    if (!codec)
        codec = cp1252();
    QString text = codec->toUnicode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Line ends become a single \n, so callers see one form whichever the component wrote.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// ---------------------------------------------------------------- seams

void KLT_YrmWebPortal::setProgramFolderForTests(const QString& folder)
{
    programFolder() = folder;
}

// A value of zero or less restores the default of 5000 or 60000 ms.
void KLT_YrmWebPortal::setWaitsForTests(int startMs, int endMs)
{
    g_startMs = startMs > 0 ? startMs : 5000;
    g_endMs = endMs > 0 ? endMs : 60000;
}

QString KLT_YrmWebPortal::komponente()
{
    const QString folder = programFolder().isEmpty() ? QCoreApplication::applicationDirPath() : programFolder();
    return QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("YRMWebPortal")));
}

// Stricter than the check in sendRequest(), which asks only whether the path exists; a file that
// cannot be executed gets past that one and ends in the message about the failed start.
bool KLT_YrmWebPortal::isInstalled()
{
    const QFileInfo info(komponente());
    return info.isFile() && info.isExecutable();
}

// ---------------------------------------------------------------- login

bool KLT_YrmWebPortal::login()
{
    // The saved values go into the members before the dialog opens, while the dialog edits local
    // copies. After a cancel the members therefore hold the saved login and password, not what was
    // typed.
    m_login = kxOptionsGlobal::getOptionData(OptLogin, Private).toQString();
    QString stored;
    if (kxSecretStore::read(SecretService, Private + QLatin1Char('/') + OptPassword, stored))
        m_password = stored;
    bool save = kxOptionsGlobal::getOptionData(OptSave, Private).toInt() != 0;
    QString login = m_login;
    QString password = m_password;
    if (KLT::SimpleLoginDialog::getLogin(kxCommonApplication::commonMainWidget(), login, password, save, true,
                                         QStringLiteral("YRM WebPortal"), QStringLiteral("BST-Nr."), QString())
        != 0) {
        password.fill(QLatin1Char(' '));
        return false;
    }
    m_login = login;
    m_password = password;
    kxOptionsGlobal::updateOptionData(DatenTyp(m_login), OptLogin, Private);
    kxOptionsGlobal::updateOptionData(DatenTyp(save ? 1 : 0), OptSave, Private);
    // The password never goes among the settings: only into the desktop's
    // secret store, and only by the user's choice.
    const QString key = Private + QLatin1Char('/') + OptPassword;
    // Declining to save also removes a password stored earlier, so an old one is not proposed next
    // time.
    if (save)
        kxSecretStore::store(SecretService, key, m_password);
    else
        kxSecretStore::remove(SecretService, key);
    return true;
}

// ---------------------------------------------------------------- exchange

bool KLT_YrmWebPortal::sendRequest(const QString& art, const QString& request, QString* antwort, QString* fehler,
                                   bool& neu)
{
    if (!antwort || !fehler)
        return false;
    // Cleared before the first check, so that a caller reusing its strings never sees text of an
    // earlier exchange.
    antwort->clear();
    fehler->clear();

    const QString programm = komponente();
    if (!QFileInfo::exists(programm)) {
        *fehler = tr(QStringLiteral("Die Komponente zum Zugriff auf das $TR(YRM WebPortal) ist nicht installiert."));
        return false;
    }
    // A character the request file cannot hold would reach the portal as
    // another one: the user learns which field holds it instead.
    const QStringList fremd = nichtDarstellbar(request);
    if (!fremd.isEmpty()) {
        *fehler = QStringLiteral("Die folgenden Angaben enthalten Zeichen, die nicht an das $TR(YRM WebPortal) "
                                 "übermittelt werden können:\n\n%1")
                      .arg(fremd.join(QLatin1Char('\n')));
        return false;
    }

    // Both file names share the time of day: at 14:05:09.123 the request is
    // yrmwebportal140509123request.xml. The name has no date, so with the log on a file of an
    // earlier day can already bear it.
    const QString stamm = QStringLiteral("yrmwebportal") + QTime::currentTime().toString(QStringLiteral("hhmmsszzz"));
    const QString requestPfad =
        QDir::toNativeSeparators(KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(stamm + QStringLiteral("request.xml")));
    const QString answerPfad =
        QDir::toNativeSeparators(KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(stamm + QStringLiteral("answer.xml")));
    const QString logPfad =
        QDir::toNativeSeparators(KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(QStringLiteral("yrmwebportal.log")));
    const bool logging = kxOptionsGlobal::getOptionData(OptLogging, QString()).toInt() != 0;
    // With the log off, nothing of the exchange stays behind, whichever way it ends.
    auto aufraeumen = [&] {
        // Captures by reference and is called by hand on each way out from here on; a new early
        // return has to call it as well.
        if (!logging) {
            QFile::remove(requestPfad);
            QFile::remove(answerPfad);
        }
    };

    if (!writePrivateFile(requestPfad, cp1252()->fromUnicode(request))) {
        // A request that could not be written is removed even with the log on.
        QFile::remove(requestPfad);
        *fehler = tr(QStringLiteral("Die Anfrage an das $TR(YRM WebPortal) konnte nicht erzeugt werden."));
        return false;
    }
    // An old answer under this name has to go first: if the component wrote none, the old one
    // would be read as the reply to this request.
    if (QFileInfo::exists(answerPfad) && !QFile::remove(answerPfad)) {
        aufraeumen();
        *fehler = tr(QStringLiteral("Die Antwort des $TR(YRM WebPortal) konnte nicht vorbereitet werden."));
        return false;
    }

    KltServices::WaitCursor warten;
    QStringList args{QStringLiteral("-a"), art, QStringLiteral("-b"), m_login, QStringLiteral("-p"), QStringLiteral("-"),
                     QStringLiteral("-i"), requestPfad, QStringLiteral("-o"), answerPfad};
    if (logging) {
        touchPrivateFile(logPfad);
        args << QStringLiteral("-l") << logPfad;
    }
    // neu is only read here, although it is passed by reference.
    if (neu)
        args << QStringLiteral("-n");

    bool ok = false;
    {
        // The block ends the process object's life before the answer file is opened.
        QProcess prozess;
        prozess.setProgram(programm);
        prozess.setArguments(args);
        // The component's error output appears on the program's own; its standard output is
        // discarded, as the answer comes by file.
        prozess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        prozess.setStandardOutputFile(QProcess::nullDevice());
        prozess.start(QIODevice::ReadWrite);
        if (!prozess.waitForStarted(g_startMs)) {
            *fehler = tr(QStringLiteral("Die Komponente zum Zugriff auf das $TR(YRM WebPortal) konnte nicht gestartet werden."));
            // A failed wait can also mean a start that is merely slow, so the process is killed
            // and given a second to go before its files are removed.
            prozess.kill();
            prozess.waitForFinished(1000);
            aufraeumen();
            return false;
        }
        // The password goes on standard input only: a command line is
        // readable by every user of the machine.
        prozess.write(m_password.toUtf8() + '\n');
        // Closing gives the component the end of its input once the password line is written;
        // without it a reader waiting for the end would hang until the timeout.
        prozess.closeWriteChannel();
        // Blocks the calling thread. With the default waits a component that ignores everything
        // costs up to 5 + 60 + 2 + 2 seconds: start, run, terminate, kill.
        if (!prozess.waitForFinished(g_endMs)) {
            prozess.terminate();
            if (!prozess.waitForFinished(2000)) {
                prozess.kill();
                prozess.waitForFinished(2000);
            }
            *fehler = tr(QStringLiteral("Die Komponente zum Zugriff auf das $TR(YRM WebPortal) antwortet nicht."));
            aufraeumen();
            return false;
        }
        // Only a crash counts here. The exit code is not consulted; after a normal end the answer
        // file decides.
        if (prozess.exitStatus() == QProcess::CrashExit) {
            *fehler = tr(QStringLiteral("Die Komponente zum Zugriff auf das $TR(YRM WebPortal) wurde unerwartet beendet."));
            aufraeumen();
            return false;
        }
    }

    QFile datei(answerPfad);
    // Also the way out when the component ended normally but wrote no answer, since any older file
    // was removed above.
    if (!datei.open(QIODevice::ReadOnly)) {
        *fehler = tr(QStringLiteral("Die Antwort des $TR(YRM WebPortal) konnte nicht geöffnet werden."));
        aufraeumen();
        return false;
    }
    *antwort = decodeAnswer(datei.readAll());
    datei.close();
    QDomDocument doc;
    if (antwort->isEmpty()) {
        *fehler = tr(QStringLiteral("Die Antwort des $TR(YRM WebPortal) ist leer."));
    } else if (!doc.setContent(*antwort)) {
        *fehler = tr(QStringLiteral("Die Antwort des $TR(YRM WebPortal) konnte nicht gelesen werden."));
    } else {
        // Parsed XML counts as success until an error element says otherwise. The first ERROR
        // element and the Msg elements of the first Err element add up: ERROR "x" with messages
        // "a" and "b" gives "x\na\nb" and false. *antwort keeps the whole text either way.
        ok = true;
        const QDomNode error = doc.elementsByTagName(QStringLiteral("ERROR")).item(0);
        if (!error.isNull() && error.isElement()) {
            *fehler = error.toElement().text();
            ok = false;
        }
        const QDomNode err = doc.elementsByTagName(QStringLiteral("Err")).item(0);
        if (!err.isNull() && err.isElement()) {
            const QDomNodeList msgs = err.toElement().elementsByTagName(QStringLiteral("Msg"));
            for (int i = 0; i < msgs.size(); ++i) {
                if (!fehler->isEmpty())
                    fehler->append(QLatin1Char('\n'));
                fehler->append(msgs.at(i).toElement().text());
                ok = false;
            }
        }
    }
    aufraeumen();
    return ok;
}

// ---------------------------------------------------------------- requests and answers

QString KLT_YrmWebPortal::requestFrame(const QList<QPair<QString, QString>>& felder)
{
    // Fields appear in the order of the list, each starting a line of its own, which
    // feldDerZeile() relies on. Field names go in unescaped, so they have to be valid element
    // names.
    QString text = QStringLiteral("<MGListe>\n   <MG>\n");
    for (const auto& feld : felder) {
        // A value that holds the end of a CDATA section is split over two.
        QString wert = feld.second;
        // "a]]>b" becomes <![CDATA[a]]]]><![CDATA[>b]]>: a parser reads "a]]" and then ">b", which
        // joins to the original value.
        wert.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
        text += QStringLiteral("      <") + feld.first + QStringLiteral("><![CDATA[") + wert + QStringLiteral("]]></")
                + feld.first + QStringLiteral(">\n");
    }
    text += QStringLiteral("   </MG>\n</MGListe>\n");
    return text;
}

QString KLT_YrmWebPortal::mgListeRequest(const QString& mgNr, const QString& rNr)
{
    if (mgNr.isEmpty() && rNr.isEmpty())
        return QString();
    QList<QPair<QString, QString>> felder;
    if (!mgNr.isEmpty())
        felder.append({YrmKey::MGNr, mgNr});
    return requestFrame(felder);
}

// A missing case, person record or variable each yields an empty text rather than a failure; with
// both texts empty the request itself is empty.
QString KLT_YrmWebPortal::mgListeRequestForCase(Steuer* fall)
{
    DatenBase* person = fall ? fall->GetDB(QStringLiteral("Aa_[M]\\Aa0001_")) : nullptr;
    const auto text = [&](const char* name) {
        const Variable* v = person ? person->getVar(QString::fromLatin1(name)) : nullptr;
        return v ? v->value().toQString() : QString();
    };
    return mgListeRequest(text("aa1_YRMWebPortalMandantennummer"), text("aa1_YRMWebPortalReferenzID"));
}

// MG elements count at any depth, and those without data are dropped. Text that is not XML looks
// the same to the caller as an answer without members.
QList<KLT_YrmWebPortalMitglied> KLT_YrmWebPortal::readMitglieder(const QString& antwort)
{
    QList<KLT_YrmWebPortalMitglied> out;
    QDomDocument doc;
    if (!doc.setContent(antwort))
        return out;
    const QDomNodeList mgs = doc.elementsByTagName(QStringLiteral("MG"));
    for (int i = 0; i < mgs.size(); ++i) {
        KLT_YrmWebPortalMitglied m(mgs.at(i));
        if (!m.isEmpty())
            out << m;
    }
    return out;
}

QMap<QString, DIFFDATA> KLT_YrmWebPortal::getUnterschiede(const KLT_YrmWebPortalMitglied& portal,
                                                         const KLT_YrmWebPortalMitglied& fall)
{
    QMap<QString, DIFFDATA> out;
    // With just one record empty the comparison goes on, and each non-blank value of the other one
    // becomes a difference.
    if (portal.isEmpty() && fall.isEmpty())
        return out;
    // The union of both key sets, so a field that only one side has is compared too. The order
    // gathered here does not matter, as the result map sorts by key.
    QStringList keys = portal.werte().keys();
    for (const QString& k : fall.werte().keys())
        if (!keys.contains(k))
            keys << k;
    const QMap<QString, QString> labels = KLT_YrmWebPortalMitglied::getBezeichnungen();
    // With this test flag set, each label also shows its key in brackets.
    const bool mitKey = (KLT::global::kx_getTestFlags() & 4u) != 0;
    for (const QString& key : keys) {
        // The reference number is left out and so never shows up as a difference.
        if (key == YrmKey::RNr)
            continue;
        const QString p = portal.getValue(key);
        const QString f = fall.getValue(key);
        // Blanks at either end do not make a difference, but the entry below keeps both values
        // untrimmed.
        if (p.trimmed() == f.trimmed())
            continue;
        DIFFDATA d;
        d.bezeichnung = labels.value(key);
        if (mitKey)
            d.bezeichnung += QStringLiteral(" (%1)").arg(key);
        // The first argument always lands in fremdWert and the second in fallWert, so swapping the
        // arguments swaps the two sides for the dialog and for an import.
        d.fremdWert = p;
        d.fallWert = f;
        d.status = 0;
        out.insert(key, d);
    }
    return out;
}
