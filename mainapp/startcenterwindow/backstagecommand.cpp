/*
 * Turns one command string into a BackstageCommand record and runs nothing itself. The tests go
 * from the special prefixes to the general form, and the first match decides the kind and returns.
 * What remains is split at the dots: two parts name a page, three parts name a mode and an action,
 * and another count leaves Kind::Nothing. Bad input raises no error; it shows as Kind::Nothing,
 * Action::None, Page::None, mode 0, video 0 or an empty key.
 */
#include "backstagecommand.h"

#include <platform/core/project.h>

#include <QRegularExpression>
#include <QStringList>

namespace {
// Gives the first capture group, so the pattern needs one. An empty result means no match, which
// most callers turn into Action::None.
QString keyOf(const QString& action, const QString& pattern)
{
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(action);
    return m.hasMatch() ? m.captured(1) : QString();
}
} // namespace

BackstageCommand BackstageCommand::parse(const QString& command, bool partnerEdition, bool openAsChooser)
{
    BackstageCommand c;
    const QString t = command.toLower();
    // This has to come before the split: "Backstage.Nimbra.Modi(1).OpenFile" has four parts and
    // would otherwise end as Kind::Nothing.
    if (t.startsWith(QLatin1String("backstage.nimbra"))) {
        c.kind = Kind::Nimbra;
        return c;
    }
    if (t.startsWith(QLatin1String("backstage.showvideo"))) {
        c.kind = Kind::ShowVideo;
        // The prefix is removed only where it is written in lower case.
        QString rest = command;
        rest.remove(QStringLiteral("backstage."), Qt::CaseSensitive);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^showvideo\\((\\d+)\\)$")).match(rest.toLower());
        bool ok = false;
        const int id = m.hasMatch() ? m.captured(1).toInt(&ok, 10) : 0;
        // toInt fails for digits beyond the int range, so such an id gives 0, as does
        // "showvideo(0)". The kind stays ShowVideo in both cases.
        c.video = ok && id > 0 ? id : 0;
        return c;
    }
    if (!t.startsWith(QLatin1String("backstage."))) {
        c.kind = Kind::Forward;
        return c;
    }
    const QStringList parts = command.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // An unknown keyword still counts as Kind::Page, with Page::None.
    if (parts.size() == 2) {
        c.kind = Kind::Page;
        const QString k = parts.at(1).toLower();
        if (k == QLatin1String("reloadfalleigenschaften"))
            c.page = Page::ReloadFalleigenschaften;
        else if (k == QLatin1String("reloadupdatehilfe"))
            c.page = Page::ReloadUpdateHilfe;
        else if (k == QLatin1String("setfocus"))
            c.page = Page::SetFocus;
        else if (k == QLatin1String("shownew"))
            c.page = Page::ShowNew;
        else if (k == QLatin1String("showlast"))
            c.page = Page::ShowLast;
        else if (k == QLatin1String("lastdlg"))
            c.page = Page::LastDlg;
        return c;
    }
    if (parts.size() != 3)
        return c;

    c.kind = Kind::Mode;
    const QRegularExpressionMatch mm = QRegularExpression(QStringLiteral("^modi\\((\\d+)\\)$")).match(parts.at(1).toLower());
    if (mm.hasMatch()) {
        bool ok = false;
        const quint32 n = mm.captured(1).toUInt(&ok, 10);
        // "modi(4294967296)" does not fit into 32 bits, so ok is false and the mode becomes 0.
        c.mode = ok ? n : 0;
    }
    // Done before the action is read, so the replaced mode holds for every action below.
    if (c.mode == EST && partnerEdition)
        c.mode = STEUER;

    const QString a = parts.at(2).toLower();
    // The three actions up to deletefile are read before the mode is checked, so they also work
    // with mode 0. A missing or malformed key gives Action::None.
    if (a.startsWith(QLatin1String("eigenschaften"))) {
        c.key = keyOf(a, QStringLiteral("^eigenschaften\\(([a-f0-9]+)\\)$"));
        c.action = c.key.isEmpty() ? Action::None : Action::Eigenschaften;
        return c;
    }
    if (a.startsWith(QLatin1String("dueeigenschaften"))) {
        c.key = keyOf(a, QStringLiteral("^dueeigenschaften\\(([a-f0-9]+)\\)$"));
        c.action = c.key.isEmpty() ? Action::None : Action::DueEigenschaften;
        return c;
    }
    if (a.startsWith(QLatin1String("deletefile"))) {
        // This key may hold all letters, digits, "-" and "_", while the other key patterns take
        // hexadecimal digits only.
        c.key = keyOf(a, QStringLiteral("^deletefile\\(([a-z0-9-_]+)\\)$"));
        c.action = c.key.isEmpty() ? Action::None : Action::DeleteFile;
        return c;
    }
    // The actions below need a mode; without one the action stays None.
    if (c.mode == 0)
        return c;
    if (a == QLatin1String("new"))
        c.action = Action::New;
    else if (a == QLatin1String("newvast"))
        c.action = Action::NewVaSt;
    else if (a == QLatin1String("start"))
        c.action = Action::Start;
    else if (a == QLatin1String("stapel"))
        c.action = Action::Stapel;
    else if (a == QLatin1String("musterfall"))
        c.action = Action::Musterfall;
    else if (a == QLatin1String("workshopdateifinden"))
        c.action = Action::WorkshopDateiFinden;
    else if (a == QLatin1String("importkasse"))
        c.action = Action::ImportKasse;
    else if (a.startsWith(QLatin1String("openlastproject"))) {
        c.key = keyOf(a, QStringLiteral("^openlastproject\\(([0-9a-f]+)\\)$"));
        // Unlike dueproject, this action stands even with an empty key, so a plain
        // "openlastproject" is valid.
        c.action = Action::OpenLastProject;
    } else if (a == QLatin1String("oeffneopendialog"))
        c.action = openAsChooser ? Action::OeffnenWeitere : Action::OeffneOpenDialog;
    else if (a == QLatin1String("oeffneduedialog"))
        c.action = openAsChooser ? Action::DueWeitere : Action::OeffneDueDialog;
    else if (a == QLatin1String("oeffnemusterfalldialog"))
        c.action = Action::OeffneMusterfallDialog;
    else if (a == QLatin1String("oeffnenweitere"))
        c.action = Action::OeffnenWeitere;
    else if (a == QLatin1String("dueweitere"))
        c.action = Action::DueWeitere;
    else if (a.startsWith(QLatin1String("dueproject"))) {
        c.key = keyOf(a, QStringLiteral("^dueproject\\(([0-9a-f]+)\\)$"));
        c.action = c.key.isEmpty() ? Action::None : Action::DueProject;
    }
    return c;
}
