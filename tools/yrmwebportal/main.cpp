// The association portal's component as the program starts it:
//
//   YRMWebPortal -a <MGExport|MGImport> -b <login> -p - -i <request> -o <answer> [-l <log>] [-n]
//
// The password comes on standard input (one line), never on the command line.
// The request is read as Windows-1252, the answer written as Windows-1252
// with its XML declaration. The portal is a member store in the folder
// named by YRMWEBPORTAL_STORE (docs/formats.md, "Association portal
// component"): the logins, the members, a failure to play and the record of
// every call.
#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTextCodec>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Set once at the start of main, before any function that builds a store path runs.
QString g_store;

QString storeFile(const QString& name)
{
    return QDir(g_store).filePath(name);
}

// A file that cannot be opened reads as empty. Callers that must tell this from an empty file pass
// ok; the store's readers do without it.
QByteArray readAll(const QString& path, bool* ok = nullptr)
{
    QFile f(path);
    const bool opened = f.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? f.readAll() : QByteArray();
}

// Files holding member data are the user's alone.
bool writePrivate(const QString& path, const QByteArray& bytes)
{
    // The mode given to open counts only when the file is created, so fchmod sets it on a file
    // that already existed with wider rights.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    // One write may take fewer bytes than asked, so the loop goes on from where the last one
    // ended. Empty content skips the loop and leaves an empty file, which the mode "leer" relies
    // on.
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += n;
    }
    // A write error may show up only on closing, so the result of close is part of the success.
    return ::close(fd) == 0;
}

void appendPrivate(const QString& path, const QByteArray& bytes)
{
    // O_APPEND puts the record at the current end of the file, so earlier records stay even when
    // several runs write to it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    if (::write(fd, bytes.constData(), size_t(bytes.size())) < 0) {
        // a record that cannot be written is left out
    }
    ::close(fd);
}

// Used for both directions, reading the request and writing the answer, so the two agree on the
// encoding.
QTextCodec* cp1252()
{
    return QTextCodec::codecForName("Windows-1252");
}

// ---- the store

using Member = QList<QPair<QString, QString>>;

// A missing field and an empty one both come back as an empty string, so callers test with isEmpty
// and cannot tell them apart.
QString value(const Member& m, const QString& key)
{
    for (const auto& kv : m)
        if (kv.first == key)
            return kv.second;
    return QString();
}

// A known key keeps its place and a new one goes to the end. Together with the list type this
// preserves the order of the XML elements through loading, changing and saving.
void setValue(Member& m, const QString& key, const QString& v)
{
    for (auto& kv : m)
        if (kv.first == key) {
            kv.second = v;
            return;
        }
    m.append({key, v});
}

// Going through setValue keeps each tag once: A=1, B=2, A=3 becomes A=3, B=2, the last value in
// the first place.
Member memberOf(const QDomElement& mg)
{
    Member m;
    for (QDomElement c = mg.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        setValue(m, c.tagName(), c.text());
    return m;
}

// A missing store file leaves the document empty and so gives an empty list, not an error. MG
// elements are found at any depth.
QList<Member> loadMembers()
{
    QDomDocument doc;
    doc.setContent(readAll(storeFile(QStringLiteral("mitglieder.xml"))));
    QList<Member> list;
    const QDomNodeList mgs = doc.elementsByTagName(QStringLiteral("MG"));
    for (int i = 0; i < mgs.size(); ++i)
        list << memberOf(mgs.at(i).toElement());
    return list;
}

// The element belongs to the document passed in and must be added to that one. Keys become tag
// names, so they have to be valid XML names, as those read by memberOf are; values are text nodes,
// which get escaped on output.
QDomElement elementOf(QDomDocument& doc, const Member& m)
{
    QDomElement mg = doc.createElement(QStringLiteral("MG"));
    for (const auto& kv : m) {
        QDomElement field = doc.createElement(kv.first);
        field.appendChild(doc.createTextNode(kv.second));
        mg.appendChild(field);
    }
    return mg;
}

bool saveMembers(const QList<Member>& list)
{
    // The whole list replaces the file, so callers must pass all members and not just the changed
    // one. The bytes are UTF-8 without a declaration, which is what the XML reader assumes when
    // loadMembers reads them again.
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("MGListe"));
    doc.appendChild(root);
    for (const Member& m : list)
        root.appendChild(elementOf(doc, m));
    return writePrivate(storeFile(QStringLiteral("mitglieder.xml")), doc.toByteArray(2));
}

// zugang.txt: "login;salt (hex);SHA-256 (hex) of salt and password".
bool loginOk(const QString& login, const QString& password)
{
    // Reads the file on every call. Lines without exactly three parts are skipped, so a login
    // holding a semicolon can never match.
    const QStringList lines = QString::fromUtf8(readAll(storeFile(QStringLiteral("zugang.txt")))).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList parts = line.trimmed().split(QLatin1Char(';'));
        if (parts.size() != 3 || parts.at(0) != login)
            continue;
        const QByteArray salt = QByteArray::fromHex(parts.at(1).toLatin1());
        const QByteArray hash = QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256);
        // The first line with this login decides; a later line for the same login is not tried.
        // toHex writes small letters, so the stored hash must use them too.
        return hash.toHex() == parts.at(2).toLatin1();
    }
    return false;
}

// ---- answers

// How answers are written: Windows-1252 with its declaration; the modes
// "antwort-utf8" and "antwort-ohne-deklaration" write UTF-8 with its
// declaration or Windows-1252 without any.
QString g_answerForm;

QByteArray answerBytes(const QDomDocument& doc)
{
    // toString gives characters, not bytes, so the encoding is applied here and must fit the
    // declaration put in front: "ü" becomes the one byte FC in Windows-1252 and the two bytes C3
    // BC in UTF-8. Any other mode, including none, ends in the last form.
    const QString body = doc.toString(2);
    if (g_answerForm == QLatin1String("antwort-utf8"))
        return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + body.toUtf8();
    if (g_answerForm == QLatin1String("antwort-ohne-deklaration"))
        return cp1252()->fromUnicode(body);
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n") + cp1252()->fromUnicode(body);
}

// Without members the list element is still written, only empty, so the caller can tell "nothing
// found" from an error answer.
QByteArray listAnswer(const QString& rootName, const QList<Member>& members)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Antwort"));
    doc.appendChild(root);
    QDomElement list = doc.createElement(rootName);
    root.appendChild(list);
    for (const Member& m : members)
        list.appendChild(elementOf(doc, m));
    return answerBytes(doc);
}

QByteArray errorAnswer(const QString& text)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Antwort"));
    doc.appendChild(root);
    QDomElement error = doc.createElement(QStringLiteral("ERROR"));
    error.appendChild(doc.createTextNode(text));
    root.appendChild(error);
    return answerBytes(doc);
}

// Numbers start at 801 for an empty store; with 805 and 812 stored the next is 813. A number that
// is not numeric counts as 0 and has no effect.
int nextNumber(const QList<Member>& list)
{
    int highest = 800;
    for (const Member& m : list)
        highest = qMax(highest, value(m, QStringLiteral("MGNr")).toInt());
    return highest + 1;
}

QByteArray answerExport(const Member& request)
{
    const QList<Member> all = loadMembers();
    // A request without a number, or without any member at all, asks for the full list. Numbers
    // are compared as text, so "0815" does not find "815", and an unknown number gives an empty
    // list.
    const QString number = value(request, QStringLiteral("MGNr"));
    if (number.isEmpty())
        return listAnswer(QStringLiteral("MGListe"), all);
    QList<Member> found;
    for (const Member& m : all)
        if (value(m, QStringLiteral("MGNr")) == number)
            found << m;
    return listAnswer(QStringLiteral("MGListe"), found);
}

QByteArray answerImport(const Member& request, bool createNew)
{
    QList<Member> all = loadMembers();
    const QString number = value(request, QStringLiteral("MGNr"));
    // Creating goes first and ignores any number the request carries: setValue overwrites it with
    // the next free one, in the copy, so the answer shows the number that was stored.
    if (createNew) {
        Member m = request;
        setValue(m, QStringLiteral("MGNr"), QString::number(nextNumber(all)));
        all << m;
        if (!saveMembers(all))
            return errorAnswer(QStringLiteral("Das Mitglied konnte nicht gespeichert werden."));
        return listAnswer(QStringLiteral("MGListe"), {m});
    }
    if (!number.isEmpty()) {
        // The loop needs a reference, because the change has to land in the list that is saved.
        // Only the first member with this number is changed.
        for (Member& m : all) {
            if (value(m, QStringLiteral("MGNr")) != number)
                continue;
            // Merges the request into the stored member: A=1, B=2 with a request of B=3 gives A=1,
            // B=3. Fields not sent stay, while a field sent empty clears the stored one.
            for (const auto& kv : request)
                setValue(m, kv.first, kv.second);
            if (!saveMembers(all))
                return errorAnswer(QStringLiteral("Das Mitglied konnte nicht gespeichert werden."));
            return listAnswer(QStringLiteral("MGListe"), {m});
        }
        // An unknown number is an error and does not create a member; that takes -n.
        return errorAnswer(QStringLiteral("Das Mitglied %1 ist nicht bekannt.").arg(number));
    }
    // Not identified: the members of the same surname are the candidates.
    QList<Member> candidates;
    // Nothing is saved on this path. A request without a surname gets an empty candidate list, and
    // the different list name tells the caller that no import took place.
    const QString name = value(request, QStringLiteral("NName"));
    for (const Member& m : all)
        if (!name.isEmpty() && value(m, QStringLiteral("NName")).compare(name, Qt::CaseInsensitive) == 0)
            candidates << m;
    return listAnswer(QStringLiteral("MGListeMatching"), candidates);
}

// The failure a test chose (fehler.txt); an empty text plays none.
QString failureMode()
{
    // Only the first line counts. A missing file reads as empty and so means normal operation.
    return QString::fromUtf8(readAll(storeFile(QStringLiteral("fehler.txt")))).section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_store = qEnvironmentVariable("YRMWEBPORTAL_STORE");
    QString kind, login, passwordArg, requestPath, answerPath, logPath;
    bool createNew = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Moves the index past the value, so a value that looks like an option is not read as one.
        // An option at the very end without a value gives an empty string.
        auto next = [&]() { return i + 1 < args.size() ? args.at(++i) : QString(); };
        if (a == QLatin1String("-a"))
            kind = next();
        else if (a == QLatin1String("-b"))
            login = next();
        else if (a == QLatin1String("-p"))
            passwordArg = next();
        else if (a == QLatin1String("-i"))
            requestPath = next();
        else if (a == QLatin1String("-o"))
            answerPath = next();
        else if (a == QLatin1String("-l"))
            logPath = next();
        else if (a == QLatin1String("-n"))
            createNew = true;
    }
    // A password on the command line is refused: only "-" (standard input).
    if (passwordArg != QLatin1String("-") || g_store.isEmpty() || answerPath.isEmpty())
        return 2;
    // Takes the first line without its line feed. It is decoded as UTF-8, the form loginOk hashes
    // again.
    std::string line;
    std::getline(std::cin, line);
    const QString password = QString::fromStdString(line);

    bool requestRead = false;
    const QByteArray requestBytes = readAll(requestPath, &requestRead);
    // Line ends are unified for the XML parser and the readable record; the record also keeps the
    // untouched bytes as Base64.
    const QString requestText = cp1252()->toUnicode(requestBytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    // Recorded before a failure is played, so calls that hang, crash or stay unanswered leave a
    // record too. Of the password read from the input, only whether it matched goes in.
    QJsonObject call;
    call.insert(QStringLiteral("argv"), QJsonArray::fromStringList(args));
    call.insert(QStringLiteral("kind"), kind);
    call.insert(QStringLiteral("request"), requestText);
    call.insert(QStringLiteral("requestBytes"), QString::fromLatin1(requestBytes.toBase64()));
    call.insert(QStringLiteral("passwordOk"), loginOk(login, password));
    // Compact JSON escapes line breaks inside strings, so each call takes exactly one line of the
    // file.
    appendPrivate(storeFile(QStringLiteral("aufrufe.jsonl")), QJsonDocument(call).toJson(QJsonDocument::Compact) + '\n');
    if (!logPath.isEmpty())
        appendPrivate(logPath, QStringLiteral("%1 %2\n").arg(kind, requestPath).toUtf8());

    const QString mode = failureMode();
    // The same text selects the failure and the answer form. "antwort-utf8" matches none of the
    // failures below and so reaches the normal answer, written in the other encoding.
    g_answerForm = mode;
    // Waits two minutes and then ends with success but without an answer file, for a caller that
    // has to give up by itself.
    if (mode == QLatin1String("hang")) {
        QThread::sleep(120);
        return 0;
    }
    if (mode == QLatin1String("crash"))
        std::abort();
    // Reports success though no answer file was written; the next modes write one that is empty,
    // holds only line ends or breaks off in the middle.
    if (mode == QLatin1String("keine-antwort"))
        return 0;
    if (mode == QLatin1String("leer"))
        return writePrivate(answerPath, QByteArray()) ? 0 : 1;
    if (mode == QLatin1String("zeilenumbrueche"))
        return writePrivate(answerPath, QByteArray("\r\n\r\n\n")) ? 0 : 1;
    if (mode == QLatin1String("kaputt"))
        return writePrivate(answerPath, QByteArray("<Antwort><MGListe>")) ? 0 : 1;
    if (mode.startsWith(QLatin1String("ERROR:")) || mode.startsWith(QLatin1String("Err"))) {
        // "ERROR:X", "Err:A|B" and "Err" (an error list without messages),
        // joined by "+" to play both.
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("Antwort"));
        doc.appendChild(root);
        // "ERROR:X+Err:A|B" gives one ERROR element with X and one Err element with two entries.
        // The plus sign always separates, so a message cannot contain one.
        for (const QString& part : mode.split(QLatin1Char('+'))) {
            if (part.startsWith(QLatin1String("ERROR:"))) {
                QDomElement e = doc.createElement(QStringLiteral("ERROR"));
                e.appendChild(doc.createTextNode(part.mid(6)));
                root.appendChild(e);
            } else if (part.startsWith(QLatin1String("Err"))) {
                QDomElement err = doc.createElement(QStringLiteral("Err"));
                root.appendChild(err);
                // Drops the four characters of "Err:". For a bare "Err" nothing is left, and
                // skipping empty parts then leaves the Err element without entries.
                for (const QString& msg : part.mid(4).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
                    QDomElement inner = doc.createElement(QStringLiteral("Eintrag"));
                    QDomElement m = doc.createElement(QStringLiteral("Msg"));
                    m.appendChild(doc.createTextNode(msg));
                    inner.appendChild(m);
                    err.appendChild(inner);
                }
            }
        }
        return writePrivate(answerPath, answerBytes(doc)) ? 0 : 1;
    }

    QByteArray answer;
    QDomDocument request;
    // The checks run from the outside in: login, readable file, valid XML. The first that fails
    // words the answer, so a wrong login hides a broken request. An empty request passes as one
    // without fields.
    if (!loginOk(login, password)) {
        answer = errorAnswer(QStringLiteral("Die Anmeldung am YRM WebPortal ist fehlgeschlagen."));
    } else if (!requestRead) {
        answer = errorAnswer(QStringLiteral("Die Anfrage konnte nicht gelesen werden."));
    } else if (!requestText.isEmpty() && !request.setContent(requestText)) {
        answer = errorAnswer(QStringLiteral("Die Anfrage ist kein gültiges XML."));
    } else {
        // Only the first MG element counts. Without one, item(0) is a null node and the fields
        // stay empty, which makes an export list all members.
        const QDomElement mg = request.elementsByTagName(QStringLiteral("MG")).item(0).toElement();
        const Member fields = mg.isNull() ? Member() : memberOf(mg);
        if (kind == QLatin1String("MGExport"))
            answer = answerExport(fields);
        else if (kind == QLatin1String("MGImport"))
            answer = answerImport(fields, createNew);
        else
            answer = errorAnswer(QStringLiteral("Unbekannte Anfrage: %1").arg(kind));
    }
    // An error answer also exits with 0, since it was delivered; 1 means that the answer file
    // could not be written.
    return writePrivate(answerPath, answer) ? 0 : 1;
}
