// Every slot and invokable of the main window, read from its meta-object,
// has a caller in the program: an entry or control of the menu table, a
// link of the program's own texts, a call or a connection in the program's
// code, an invocation by name (a string naming it exactly, a slot link of a
// page). The few that only the platform or Qt reach without naming them in
// the program's code are listed below with the place that calls them, and
// the test checks that the place still does. A member added later is
// counted without editing this file.
#include <mainapp/startcenterwindow/kxlinkaction.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/menuroads.h>
#include <tests/support/testmain.h>

#include <QDirIterator>
#include <QFile>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSet>

namespace {

// Members that the program's code reaches without naming them as a call:
// the name, the file that reaches it and a text of that file that shows it.
struct PlatformCall {
    const char* name;
    const char* file;
    const char* evidence;
};
const PlatformCall platformCalls[] = {
    // Qt's meta-object reaches every slot by its index for an old-style
    // connection; none is listed so far.
    {nullptr, nullptr, nullptr},
};

// Members the program keeps without any effect (their body is empty), so
// that no road leads to them; one that gets an effect needs a road.
const char* const withoutEffect[] = {"exportElsterDataToJSON"};

// Folders of the program's code and resources (the tests, benchmarks and
// documents are no callers).
const QStringList programFolders = {QStringLiteral("mainapp"),  QStringLiteral("platform"),
                                    QStringLiteral("services"), QStringLiteral("steuer"),
                                    QStringLiteral("datenuebernahme"), QStringLiteral("mandverw"),
                                    QStringLiteral("ztools"),   QStringLiteral("inc"),
                                    QStringLiteral("autocategorization"), QStringLiteral("resources"),
                                    QStringLiteral("tools")};

bool isCode(const QString& file)
{
    return file.endsWith(QLatin1String(".cpp")) || file.endsWith(QLatin1String(".h"));
}

// A C++ text split into its code (literals blanked, comments removed) and its string literals.
void splitCode(const QString& text, QString* code, QStringList* literals)
{
    code->reserve(text.size());
    enum { Normal, String, Char, LineComment, BlockComment, Raw } state = Normal;
    QString literal;
    QString rawEnd;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        switch (state) {
        case Normal:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = LineComment;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = BlockComment;
                ++i;
            } else if (c == QLatin1Char('R') && next == QLatin1Char('"')) {
                const int open = text.indexOf(QLatin1Char('('), i + 2);
                rawEnd = QLatin1Char(')') + text.mid(i + 2, open - i - 2) + QLatin1Char('"');
                state = Raw;
                literal.clear();
                i = open;
                *code += QLatin1Char(' ');
            } else if (c == QLatin1Char('"')) {
                state = String;
                literal.clear();
                *code += QLatin1Char(' ');
            } else if (c == QLatin1Char('\'')) {
                state = Char;
                *code += QLatin1Char(' ');
            } else {
                *code += c;
            }
            break;
        case String:
            if (c == QLatin1Char('\\')) {
                literal += next;
                ++i;
            } else if (c == QLatin1Char('"')) {
                *literals << literal;
                state = Normal;
            } else {
                literal += c;
            }
            break;
        case Raw:
            if (text.midRef(i, rawEnd.size()) == rawEnd) {
                *literals << literal;
                i += rawEnd.size() - 1;
                state = Normal;
            } else {
                literal += c;
            }
            break;
        case Char:
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('\''))
                state = Normal;
            break;
        case LineComment:
            if (c == QLatin1Char('\n')) {
                *code += c;
                state = Normal;
            }
            break;
        case BlockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                state = Normal;
                ++i;
            } else if (c == QLatin1Char('\n')) {
                *code += c;
            }
            break;
        }
    }
}

// The names a piece of code calls or connects: an identifier followed by
// "(" that is not declared or defined there, and "&Class::name".
void collectCalls(const QString& code, QSet<QString>* names)
{
    static const QRegularExpression identifier(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*\\("));
    static const QRegularExpression pointer(QStringLiteral("&\\s*[A-Za-z_][A-Za-z0-9_]*::([A-Za-z_][A-Za-z0-9_]*)\\b"));
    // What stands before a declared or defined name on its line: specifiers,
    // a type and the name's class.
    static const QRegularExpression declaration(QStringLiteral(
        "^\\s*(?:(?:virtual|static|inline|explicit|constexpr|Q_INVOKABLE|Q_SCRIPTABLE)\\s+)*(?:const\\s+)?"
        "([A-Za-z_][A-Za-z0-9_:<>, ]*?)(?:\\s*[*&]+\\s*|\\s+)(?:[A-Za-z_][A-Za-z0-9_]*::)*$"));
    static const QSet<QString> notTypes = {QStringLiteral("return"), QStringLiteral("else"), QStringLiteral("emit"),
                                           QStringLiteral("new"),    QStringLiteral("delete"), QStringLiteral("throw"),
                                           QStringLiteral("case"),   QStringLiteral("co_return"), QStringLiteral("do")};
    // A property's accessors are reached through the meta-object.
    static const QRegularExpression property(QStringLiteral("\\b(?:READ|WRITE|RESET|NOTIFY)\\s+([A-Za-z_][A-Za-z0-9_]*)"));
    for (auto it = pointer.globalMatch(code); it.hasNext();)
        names->insert(it.next().captured(1));
    for (auto it = property.globalMatch(code); it.hasNext();)
        names->insert(it.next().captured(1));
    int lineStart = 0;
    while (lineStart < code.size()) {
        int lineEnd = code.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = code.size();
        const QString line = code.mid(lineStart, lineEnd - lineStart);
        for (auto it = identifier.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QRegularExpressionMatch d = declaration.match(line.left(m.capturedStart(1)));
            if (d.hasMatch() && !notTypes.contains(d.captured(1).trimmed()))
                continue;
            names->insert(m.captured(1));
        }
        lineStart = lineEnd + 1;
    }
}

// A string that names a slot: the name alone, its signature, or a slot link of a page.
void collectNamed(const QString& literal, QSet<QString>* names)
{
    static const QRegularExpression named(
        QStringLiteral("^(?:slot:///main/)?([A-Za-z_][A-Za-z0-9_]*)(?:\\(.*\\))?$"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression link(QStringLiteral("slot:///main/([A-Za-z_][A-Za-z0-9_]*)\\("));
    const QRegularExpressionMatch m = named.match(literal.trimmed());
    if (m.hasMatch())
        names->insert(m.captured(1));
    for (auto it = link.globalMatch(literal); it.hasNext();)
        names->insert(it.next().captured(1));
}

// Everything the program's sources and resources call or name.
QSet<QString> referencedNames(const QString& root)
{
    QSet<QString> names;
    for (const QString& folder : programFolders) {
        QDirIterator it(root + QLatin1Char('/') + folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const bool code = isCode(path);
            if (!code && !path.endsWith(QLatin1String(".html")) && !path.endsWith(QLatin1String(".xml"))
                && !path.endsWith(QLatin1String(".json")) && !path.endsWith(QLatin1String(".txt")))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            if (code) {
                QString stripped;
                QStringList literals;
                splitCode(text, &stripped, &literals);
                collectCalls(stripped, &names);
                for (const QString& l : literals)
                    collectNamed(l, &names);
            } else {
                // Pages and data name slots by their links.
                collectNamed(text, &names);
                static const QRegularExpression quoted(QStringLiteral("\"([A-Za-z_][A-Za-z0-9_]*)\""));
                for (auto q = quoted.globalMatch(text); q.hasNext();)
                    collectNamed(q.next().captured(1), &names);
            }
        }
    }
    return names;
}

// The window's own slots and invokables, by name.
QStringList windowMembers()
{
    const QMetaObject& meta = kxQvkMainWindow::staticMetaObject;
    QStringList members;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        if (m.methodType() != QMetaMethod::Slot && m.methodType() != QMetaMethod::Method)
            continue;
        const QString name = QString::fromLatin1(m.name());
        if (!members.contains(name))
            members << name;
    }
    return members;
}

} // namespace

class TestSlotCensus : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    // The scanner itself: a call, a connection and a name in a string count,
    // a declaration, a definition and a comment do not.
    void scannerTellsCallsFromDeclarations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("counted");
        QTest::newRow("call") << QStringLiteral("    w->showX(1);\n") << true;
        QTest::newRow("return of a call") << QStringLiteral("    return showX();\n") << true;
        QTest::newRow("connection") << QStringLiteral("connect(a, &A::t, this, &kxQvkMainWindow::showX);\n") << true;
        QTest::newRow("by name") << QStringLiteral("QMetaObject::invokeMethod(w, \"showX\");\n") << true;
        QTest::newRow("signature") << QStringLiteral("const char* s = \"showX(QString&)\";\n") << true;
        QTest::newRow("slot link") << QStringLiteral("t = \"<a href='slot:///main/showX()'>x</a>\";\n") << true;
        QTest::newRow("property") << QStringLiteral("    Q_PROPERTY(bool x READ showX)\n") << true;
        QTest::newRow("declaration") << QStringLiteral("    virtual void showX(int a);\n") << false;
        QTest::newRow("definition") << QStringLiteral("void kxQvkMainWindow::showX(int a)\n{\n}\n") << false;
        QTest::newRow("pointer result") << QStringLiteral("QWidget* kxQvkMainWindow::showX()\n") << false;
        QTest::newRow("comment") << QStringLiteral("    // showX() is called by nobody\n") << false;
        QTest::newRow("block comment") << QStringLiteral("    /* showX(); */\n") << false;
        QTest::newRow("log text") << QStringLiteral("kx_logInfo(\"showX: nichts zu tun\");\n") << false;
    }

    void scannerTellsCallsFromDeclarations()
    {
        QFETCH(QString, text);
        QFETCH(bool, counted);
        QString code;
        QStringList literals;
        splitCode(text, &code, &literals);
        QSet<QString> names;
        collectCalls(code, &names);
        for (const QString& l : literals)
            collectNamed(l, &names);
        QCOMPARE(names.contains(QStringLiteral("showX")), counted);
    }

    // Every slot and invokable of the window is reached from somewhere.
    void everyMemberHasACaller()
    {
        const QStringList members = windowMembers();
        QVERIFY(members.size() > 100);
        QSet<QString> reached = referencedNames(QuonTest::sourceDir());
        // The roads of the menu table and the slots the program's links may call.
        for (const MenuRoads::Road& r : MenuRoads::entries() + MenuRoads::controls())
            if (!r.slot.isEmpty())
                reached.insert(r.slot);
        for (const QString& slot : kxLinkAction::allowedSlots())
            reached.insert(slot);
        QStringList listed;
        for (const PlatformCall& p : platformCalls) {
            if (!p.name)
                continue;
            listed << QString::fromLatin1(p.name);
            QFile place(QuonTest::sourceDir() + QLatin1Char('/') + QLatin1String(p.file));
            QVERIFY2(place.open(QIODevice::ReadOnly), p.file);
            QVERIFY2(QString::fromUtf8(place.readAll()).contains(QString::fromUtf8(p.evidence)),
                     qPrintable(QStringLiteral("%1: %2 ruft nicht mehr").arg(QLatin1String(p.name), QLatin1String(p.file))));
            QVERIFY2(members.contains(QLatin1String(p.name)), p.name);
        }
        // A member without effect: its definition's body is empty.
        for (const char* name : withoutEffect) {
            QVERIFY2(members.contains(QLatin1String(name)), name);
            bool found = false;
            QDirIterator it(QuonTest::sourceDir() + QStringLiteral("/mainapp"), {QStringLiteral("*.cpp")}, QDir::Files,
                            QDirIterator::Subdirectories);
            const QRegularExpression body(QStringLiteral("kxQvkMainWindow::%1\\(\\)\\s*\\{\\s*\\}").arg(QLatin1String(name)));
            while (it.hasNext() && !found) {
                QFile file(it.next());
                found = file.open(QIODevice::ReadOnly) && body.match(QString::fromUtf8(file.readAll())).hasMatch();
            }
            QVERIFY2(found, qPrintable(QStringLiteral("%1 hat eine Wirkung und braucht einen Weg").arg(QLatin1String(name))));
            listed << QLatin1String(name);
        }
        QStringList uncalled;
        for (const QString& name : members)
            if (!reached.contains(name) && !listed.contains(name))
                uncalled << name;
        QVERIFY2(uncalled.isEmpty(), qPrintable(QStringLiteral("ohne Aufrufer: ") + uncalled.join(QStringLiteral(", "))));
    }
};

QUON_TEST(TestSlotCensus)
#include "tst_slotcensus.moc"
