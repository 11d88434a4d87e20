/*
 * Keeps the state of the export wizard as named variables plus a list of table rows, and carries
 * edits of the year and the folder on to the export settings. The constructor creates the
 * variables before it gives them their start values. An edit takes two steps: the caller stores
 * the variable, then calls postEditDB with its name, which reads the value back from the record.
 * The settings are only pointed to, and until they are attached edits stay in the record.
 */
#include "gdpduwizzard.h"

#include "gdpduexportsettings.h"

#include <platform/core/datenbaseregistry.h>
#include <platform/core/varlist.h>
#include <platform/system/log.h>

namespace {

kxAddDatenBaseBuildList registerRecord("GDPDUWizzardData", &kxDatenBaseBuild<GDPDUWizzardData>::create,
                                       &kxDatenBaseBuild<GDPDUWizzardData>::construct,
                                       &kxDatenBaseBuild<GDPDUWizzardData>::size);

} // namespace

void gdpdu_registerWizzardData()
{
    // The registration object above lives in this file.
}

QString GDPDUWizzardData::className()
{
    static const QString name = QStringLiteral("GDPDUWizzardData");
    return name;
}

GDPDUWizzardData::GDPDUWizzardData() : DatenBase(className(), className())
{
    // The variables must exist before init() runs, because the setters skip a name they do not
    // find without any sign.
    initVars();
    init();
    DatenBase::Clear(0);
}

GDPDUWizzardData::~GDPDUWizzardData() = default;

int GDPDUWizzardData::initVars()
{
    // A repeated call adds nothing, so no variable is entered twice.
    if (varCount() > 0)
        return varCount();
    addVar(QStringLiteral("m_ExportArt"), DatenTyp(0));
    addVar(QStringLiteral("m_alleTabellenAnAbwaehlen"), DatenTyp(true));
    addVar(QStringLiteral("m_TableSelectCount"), DatenTyp(1));
    addVar(QStringLiteral("m_showYearSelector"), DatenTyp(1));
    addVar(QStringLiteral("m_ExportYear"), DatenTyp(QString()));
    addVar(QStringLiteral("m_overwrite_tested"), DatenTyp(0));
    addVar(QStringLiteral("m_exportDir"), DatenTyp(QString()));
    addVar(QStringLiteral("m_SummaryText"), DatenTyp(QString()));
    return varCount();
}

int GDPDUWizzardData::number(const char* name) const
{
    // An unknown name reads as 0, so a misspelt name looks just like a stored 0.
    const Variable* v = getVar(QString::fromLatin1(name));
    return v ? v->value().toInt() : 0;
}

void GDPDUWizzardData::setNumber(const char* name, int value)
{
    if (Variable* v = getVar(QString::fromLatin1(name)))
        v->setValue(DatenTyp(value));
}

QString GDPDUWizzardData::text(const char* name) const
{
    const Variable* v = getVar(QString::fromLatin1(name));
    return v ? v->value().toQString() : QString();
}

void GDPDUWizzardData::setText(const char* name, const QString& value)
{
    if (Variable* v = getVar(QString::fromLatin1(name)))
        v->setValue(DatenTyp(value));
}

void GDPDUWizzardData::init()
{
    settings = nullptr;
    setNumber("m_ExportArt", 0);
    m_ExportTable.clear();
    if (Variable* v = getVar(QStringLiteral("m_alleTabellenAnAbwaehlen")))
        v->setValue(DatenTyp(true));
    setNumber("m_showYearSelector", 1);
    setText("m_ExportYear", QString());
    setNumber("m_overwrite_tested", 0);
    setText("m_exportDir", QString());
    setNumber("m_TableSelectCount", 1);
}

void GDPDUWizzardData::Rechnung()
{
    // Adding up the column gives the number of chosen rows only while selected is 0 or 1: rows
    // with 1, 0, 1 give 2.
    int n = 0;
    for (const Row& r : m_ExportTable)
        n += r.selected;
    setNumber("m_TableSelectCount", n);
}

bool GDPDUWizzardData::setAlleTabellenAnAbwaehlen(const int& on)
{
    const bool flag = on != 0;
    if (Variable* v = getVar(QStringLiteral("m_alleTabellenAnAbwaehlen")))
        v->setValue(DatenTyp(flag));
    // The count is not renewed here; the caller runs Rechnung() afterwards.
    for (Row& r : m_ExportTable)
        r.selected = flag ? 1 : 0;
    return flag;
}

int GDPDUWizzardData::postEditDB(const QString& name, const int&)
{
    if (!settings)
        return 1;
    if (name == QLatin1String("m_ExportYear")) {
        bool ok = false;
        const int y = text("m_ExportYear").toInt(&ok, 10);
        // Entry 1 exists only from a list size of 2. A text that is no number, such as "2023a",
        // leaves the entry unchanged.
        if (ok && settings->years.size() > 1) {
            GDPDUExportYear* slot = settings->years.at(1);
            slot->year = y;
            slot->available = 1;
            slot->selected = 1;
        }
    } else if (name == QLatin1String("m_exportDir")) {
        settings->folder = text("m_exportDir");
    }
    return 1;
}

void GDPDUWizzardData::copyData(DatenBase* target, DatenBase* source)
{
    auto* t = dynamic_cast<GDPDUWizzardData*>(target);
    auto* s = dynamic_cast<GDPDUWizzardData*>(source);
    if (!t || !s || t == s)
        return;
    t->KopiereDatenBase(*s);
    // The pointer and the rows are not among the variables of initVars(), so they are copied
    // separately. Both records then share one settings object, but each has its own rows.
    t->settings = s->settings;
    t->m_ExportTable = s->m_ExportTable;
}
