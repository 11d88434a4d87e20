#include "duewizardrecord.h"

#include <platform/core/projektindex.h>
#include <platform/system/log.h>

QString dueHtmlRow(const QString& label, const QString& value)
{
    return QStringLiteral("<tr><td>") + label + QStringLiteral("</td><td>") + value + QStringLiteral("</td></tr>\n");
}

DueWizardRecord::DueWizardRecord(const QString& className) : DatenBase(className, className) {}

void DueWizardRecord::addToggleVars()
{
    for (int i = 0; i < NaviButtons; ++i) {
        addVar(QStringLiteral("due_Navibutton"), DatenTyp(false), i);
        if (i < ThemenfilterEntries) {
            addVar(QStringLiteral("due_ThemenfilterDeletedButton"), DatenTyp(false), i);
            addVar(QStringLiteral("due_ThemenfilterDeletedHide"), DatenTyp(false), i);
            addVar(QStringLiteral("due_ThemenfilterButton"), DatenTyp(false), i);
            addVar(QStringLiteral("due_ThemenfilterHide"), DatenTyp(false), i);
        }
    }
}

void DueWizardRecord::Rechnung()
{
    setText("due_AnzahlText", QStringLiteral("%1 von %2 ausgewählt")
                                  .arg(number("due_NoOfChoosedToogles"))
                                  .arg(number("due_NoOfToogles")));
    DatenBase::Rechnung();
}

QString DueWizardRecord::text(const char* name) const
{
    const Variable* v = getVar(QLatin1String(name));
    return v ? v->toQString() : QString();
}

void DueWizardRecord::setText(const char* name, const QString& value)
{
    if (Variable* v = getVar(QLatin1String(name)))
        v->setValue(DatenTyp(value));
}

bool DueWizardRecord::flag(const char* name) const
{
    const Variable* v = getVar(QLatin1String(name));
    return v && v->toBool();
}

void DueWizardRecord::setFlag(const char* name, bool on)
{
    if (Variable* v = getVar(QLatin1String(name)))
        v->setValue(DatenTyp(on));
}

int DueWizardRecord::number(const char* name) const
{
    const Variable* v = getVar(QLatin1String(name));
    return v ? v->toInt() : 0;
}

void DueWizardRecord::setNumber(const char* name, int value)
{
    if (Variable* v = getVar(QLatin1String(name)))
        v->setValue(DatenTyp(value));
}

int DueWizardRecord::checkedIndex(int i)
{
    if (i < 0 || i >= NaviButtons) {
        KLT_LOG_ASSERT(QStringLiteral("Arraygrenze überschritten!"));
        return 0;
    }
    return i;
}

bool DueWizardRecord::navibutton(int i) const
{
    const Variable* v = getVar(navibuttonName(checkedIndex(i)));
    return v && v->toBool();
}

void DueWizardRecord::setNavibutton(int i, bool on)
{
    if (Variable* v = getVar(navibuttonName(checkedIndex(i))))
        v->setValue(DatenTyp(on));
}

QString DueWizardRecord::getPersonIcon(int person)
{
    // The couple's genders from the salutations: 1 two men, 2 two women.
    int k = 0;
    if (Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex())) {
        const DatenBase* a = s->findDB(QStringLiteral("Aa_[M]\\Aa0001_"));
        const DatenBase* b = s->findDB(QStringLiteral("Aa_[M]\\Aa0006_"));
        const int ga = a && a->getVar(QStringLiteral("aa1_Anrede")) ? a->getVar(QStringLiteral("aa1_Anrede"))->toInt() : 0;
        const int gb = b && b->getVar(QStringLiteral("aa6_Anrede")) ? b->getVar(QStringLiteral("aa6_Anrede"))->toInt() : 0;
        if (ga == 1 && gb == 1)
            k = 1;
        else if (ga == 2 && gb == 2)
            k = 2;
    }
    if (person == 3)
        return k == 1 ? QStringLiteral("ICON_MANNMANN") : k == 2 ? QStringLiteral("ICON_FRAUFRAU") : QStringLiteral("ICON_MANNFRAU");
    if (person == 2)
        return k == 1 ? QStringLiteral("ICON_MANN2") : QStringLiteral("ICON_FRAU");
    return k == 2 ? QStringLiteral("ICON_FRAU2") : QStringLiteral("ICON_MANN");
}

void DueWizardRecord::setPersonIcons()
{
    setText("due_iconStpfl", getPersonIcon(1));
    setText("due_iconFrau", getPersonIcon(2));
}

QString DueWizardRecord::shown(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('$'), QLatin1String("&#36;"));
}

QString DueWizardRecord::personRows(const FileInfo& info)
{
    QString rows = dueHtmlRow(QStringLiteral("Personen:&nbsp;"), shown(info.vorname + QLatin1Char(' ') + info.nachname));
    if (!info.eNachname.isEmpty())
        rows += dueHtmlRow(QString(), shown(info.eVorname + QLatin1Char(' ') + info.eNachname));
    rows += dueHtmlRow(QStringLiteral("Zuletzt&nbsp;bearbeitet:&nbsp;"), shown(info.changed));
    if (!info.submitted.isEmpty())
        rows += dueHtmlRow(QStringLiteral("Abgegeben:&nbsp;"), shown(info.submitted));
    return rows;
}

QString DueWizardRecord::placeRows(const FileInfo& info)
{
    QString rows;
    if (!info.name.isEmpty())
        rows += dueHtmlRow(QStringLiteral("Dateiname:&nbsp;"), shown(info.name));
    if (!info.folder.isEmpty())
        rows += dueHtmlRow(QStringLiteral("Verzeichnis:&nbsp;"), shown(info.folder));
    return rows;
}

void DueWizardRecord::setFileInfo(const QString& rows, const FileInfo& info)
{
    setText("due_DateiInfo", QStringLiteral("<table>") + rows + QStringLiteral("</table>"));
    setText("due_NameMann", info.vorname);
    setText("due_NameFrau", info.eNachname.isEmpty() ? QString() : info.eVorname);
}
