#include "duwizzarddata.h"

#include <platform/elster/abgabe.h>
#include <platform/core/datenbaseregistry.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/parserreplace.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/system/log.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

kxAddDatenBaseBuildList registerRecord("DUWizzardData", &kxDatenBaseBuild<DUWizzardData>::create,
                                       &kxDatenBaseBuild<DUWizzardData>::construct,
                                       &kxDatenBaseBuild<DUWizzardData>::size);

const QString FileProperties = QStringLiteral("FileProperties");

QString prop(const char* key)
{
    return kxOptionsGlobal::getOptionData(QLatin1String(key), FileProperties).toQString();
}

QString row(const QString& label, const QString& value)
{
    return dueHtmlRow(label, value);
}

// Text from the source file shown in the page: never read as markup or macros.
QString shown(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('$'), QLatin1String("&#36;"));
}

} // namespace

QString dueHtmlRow(const QString& label, const QString& value)
{
    return QStringLiteral("<tr><td>") + label + QStringLiteral("</td><td>") + value + QStringLiteral("</td></tr>\n");
}

DUWizzardData::DUWizzardData() : DatenBase(QStringLiteral("DUWizzardData"), QStringLiteral("DUWizzardData"))
{
    initVars();
    Clear(0);
}

DUWizzardData::~DUWizzardData() = default;

int DUWizzardData::initVars()
{
    if (varCount() > 0)
        return varCount();
    for (int i = 0; i < NaviButtons; ++i) {
        addVar(QStringLiteral("due_Navibutton"), DatenTyp(false), i);
        if (i < ThemenfilterEntries) {
            addVar(QStringLiteral("due_ThemenfilterDeletedButton"), DatenTyp(false), i);
            addVar(QStringLiteral("due_ThemenfilterDeletedHide"), DatenTyp(false), i);
            addVar(QStringLiteral("due_ThemenfilterButton"), DatenTyp(false), i);
            addVar(QStringLiteral("due_ThemenfilterHide"), DatenTyp(false), i);
        }
    }
    addVar(QStringLiteral("due_Umfang"), DatenTyp(1));
    addVar(QStringLiteral("due_AlterModiTitle"), DatenTyp(QString()));
    addVar(QStringLiteral("due_Passwortschutz"), DatenTyp(false));
    addVar(QStringLiteral("due_fallpath"), DatenTyp(QString()));
    addVar(QStringLiteral("due_DateiInfo"), DatenTyp(QString()));
    addVar(QStringLiteral("due_NameMann"), DatenTyp(QString()));
    addVar(QStringLiteral("due_NameFrau"), DatenTyp(QString()));
    addVar(QStringLiteral("due_iconStpfl"), DatenTyp(QString()));
    addVar(QStringLiteral("due_iconFrau"), DatenTyp(QString()));
    addVar(QStringLiteral("due_UebernehmeStpfl"), DatenTyp(true));
    addVar(QStringLiteral("due_UebernehmeFrau"), DatenTyp(true));
    addVar(QStringLiteral("due_HideUebernehmeStpfl"), DatenTyp(false));
    addVar(QStringLiteral("due_HideUebernehmeFrau"), DatenTyp(false));
    addVar(QStringLiteral("due_Geschieden"), DatenTyp(false));
    addVar(QStringLiteral("due_Verstorben"), DatenTyp(false));
    addVar(QStringLiteral("due_NoOfToogles"), DatenTyp(0));
    addVar(QStringLiteral("due_NoOfChoosedToogles"), DatenTyp(0));
    addVar(QStringLiteral("due_AnzahlText"), DatenTyp(QString()));
    return varCount();
}

void DUWizzardData::Clear(int mode)
{
    DatenBase::Clear(mode);
    for (Variable* v : variables())
        v->reset();
    setUmfang(1);
    setFlag("due_UebernehmeStpfl", true);
    setFlag("due_UebernehmeFrau", true);
    setFlag("due_HideUebernehmeStpfl", false);
    setFlag("due_HideUebernehmeFrau", false);
    setFlag("due_Geschieden", false);
    setFlag("due_Verstorben", false);
}

void DUWizzardData::Rechnung()
{
    setText("due_AnzahlText", QStringLiteral("%1 von %2 ausgewählt")
                                  .arg(number("due_NoOfChoosedToogles"))
                                  .arg(number("due_NoOfToogles")));
    DatenBase::Rechnung();
}

int DUWizzardData::postEditDB(const QString& varName)
{
    if (flag("due_Geschieden")) {
        if (varName == QLatin1String("due_UebernehmeStpfl"))
            setFlag("due_UebernehmeFrau", !flag("due_UebernehmeStpfl"));
        else if (varName == QLatin1String("due_UebernehmeFrau"))
            setFlag("due_UebernehmeStpfl", !flag("due_UebernehmeFrau"));
    }
    return 1;
}

void DUWizzardData::initPersonen()
{
    setFlag("due_UebernehmeStpfl", true);
    setFlag("due_UebernehmeFrau", true);
    setFlag("due_HideUebernehmeStpfl", false);
    setFlag("due_HideUebernehmeFrau", false);
    setFlag("due_Geschieden", false);
    setFlag("due_Verstorben", false);

    PersonenList* sourcePersons = PN(ProjektIndex::defaultIndex());
    PersonenList* activePersons = PN(ProjektIndex::activeIndex());
    const zDate since = sourcePersons ? sourcePersons->getVerheiratetSeit() : zDate::badDate();
    Steuer* active = GetSteuerPtr(ProjektIndex::activeIndex());
    const int sourceYear = active ? active->getDatenuebernahmeVeranlagungsjahr() : 0;
    const int year = GlobalInst::instance().getSteuerjahr();

    static const QStringList separated = {QStringLiteral("geschiedene Ehe"),
                                          QStringLiteral("aufgehobene Lebenspartnerschaft"),
                                          QStringLiteral("dauernd getrennte Ehepartner"),
                                          QStringLiteral("dauernd getrennte Lebenspartner")};
    const bool haveProps = kxOptionsGlobal::getOptionsDict(FileProperties) != nullptr;
    if (haveProps && separated.contains(prop("SteuerpflichtigerFamilienstand"))
        && kxOptionsGlobal::getOptionData(QStringLiteral("EhegatteExistiert"), FileProperties).toInt() == 1
        && since.isValid() && since.year() == sourceYear && sourceYear < year) {
        setFlag("due_Geschieden", true);
        setFlag("due_UebernehmeStpfl", true);
        setFlag("due_UebernehmeFrau", false);
        setUmfang(0);
    } else if (sourcePersons && activePersons && !sourcePersons->isBefristetVerheiratet() && since.isValid()
               && since.year() == sourceYear) {
        // Widowhood in the year before the program's year: person 1 widowed
        // means the taxpayer died, person 0 widowed the spouse.
        activePersons->initVerwitwetImSteuerjahr(zDate(1, 1, year - 1));
        if (activePersons->getVerwitwetImSteuerjahr(1)) {
            setFlag("due_UebernehmeStpfl", false);
            setFlag("due_HideUebernehmeStpfl", true);
            setFlag("due_HideUebernehmeFrau", true);
            setFlag("due_Verstorben", true);
        } else if (activePersons->getVerwitwetImSteuerjahr(0)) {
            setFlag("due_UebernehmeFrau", false);
            setFlag("due_HideUebernehmeStpfl", true);
            setFlag("due_HideUebernehmeFrau", true);
            setFlag("due_Verstorben", true);
        }
        activePersons->initVerwitwetImSteuerjahr(zDate(1, 1, year));
    }
    if (!flag("due_Geschieden") && !flag("due_Verstorben")) {
        // Without the couple's flag in the taxpayer's record only the taxpayer is taken.
        const DatenBase* record = activePersons ? activePersons->personRecord(0) : nullptr;
        const Variable* couple = record ? record->getVar(QStringLiteral("aa1_beideEintragen")) : nullptr;
        if (!couple || !couple->toBool()) {
            setFlag("due_UebernehmeFrau", false);
            setFlag("due_HideUebernehmeStpfl", true);
            setFlag("due_HideUebernehmeFrau", true);
        }
    }
}

void DUWizzardData::initDateiInfo()
{
    if (kxOptionsGlobal::getOptionsDict(FileProperties)) {
        quint32 mode = kxOptionsGlobal::getOptionData(QStringLiteral("FallUrspruenglicherModi"), FileProperties).toUInt();
        if (mode == 4)
            mode = 1;
        if (mode == 0)
            mode = KLT::Project::getCurrentModi();
        Steuer* active = GetSteuerPtr(ProjektIndex::activeIndex());
        int year = active ? active->getDatenuebernahmeVeranlagungsjahr() : 0;
        if (year == 0)
            year = GlobalInst::instance().getSteuerjahr();
        setText("due_AlterModiTitle",
                kx_replaceMacroText(QStringLiteral("$MODITITLE(1,%1) %2").arg(mode).arg(year), nullptr, nullptr));

        const QString path = text("due_fallpath");
        QString name;
        QString folder;
        if (!path.isEmpty()) {
            const QFileInfo fi(path);
            name = fi.completeBaseName();
            folder = QDir::toNativeSeparators(fi.absolutePath());
        }
        // The names as the properties keep them, else from the personal data.
        const auto field = [active](const char* record, const char* name) {
            const DatenBase* r = active ? active->findDB(QLatin1String(record)) : nullptr;
            const Variable* v = r ? r->getVar(QLatin1String(name)) : nullptr;
            return v ? v->toQString() : QString();
        };
        const auto either = [](const QString& a, const QString& b) { return a.isEmpty() ? b : a; };
        const QString vorname = either(prop("SteuerpflichtigerVorname"), field("Aa_[M]\\Aa0001_", "aa1_Vorname"));
        const QString nachname = either(prop("SteuerpflichtigerNachname"), field("Aa_[M]\\Aa0001_", "aa1_Name"));
        const QString eVorname = either(prop("EhegatteVorname"), field("Aa_[M]\\Aa0006_", "aa6_Vorname"));
        const QString eNachname = either(prop("EhegatteNachname"), field("Aa_[M]\\Aa0006_", "aa6_Name"));
        QString date = prop("FallGeaendertAmDatum");
        QString time = prop("FallGeaendertAmUhrzeit");
        if (date.isEmpty() && !path.isEmpty() && QFileInfo(path).exists()) {
            const QDateTime changed = QFileInfo(path).lastModified();
            date = changed.date().toString(QStringLiteral("dd.MM.yyyy"));
            time = changed.time().toString(QStringLiteral("HH:mm"));
        }
        QString abgabeDatum;
        QString abgabeZeit;
        const kltAbgabeDaten last = AbgabeContainer(ProjektIndex::activeIndex())
                                        .getLastAbgabe(QList<int>{kltAbgabeDaten::VorgangElster,
                                                                  kltAbgabeDaten::VorgangElsterAuthentifiziert},
                                                       BESITZER_KEINER);
        if (!last.getId().isEmpty() && last.getZeitpunkt().isValid()) {
            abgabeDatum = last.getZeitpunkt().date().toString(QStringLiteral("dd.MM.yyyy"));
            abgabeZeit = last.getZeitpunkt().time().toString(QStringLiteral("HH:mm"));
        }

        QString info = QStringLiteral("<table>");
        info += row(QStringLiteral("Personen:&nbsp;"), shown(vorname + QLatin1Char(' ') + nachname));
        if (!eNachname.isEmpty())
            info += row(QString(), shown(eVorname + QLatin1Char(' ') + eNachname));
        info += row(QStringLiteral("Zuletzt&nbsp;bearbeitet:&nbsp;"), shown(date + QLatin1Char(' ') + time));
        if (!abgabeDatum.isEmpty())
            info += row(QStringLiteral("Abgegeben:&nbsp;"), shown(abgabeDatum + QLatin1Char(' ') + abgabeZeit));
        if (!name.isEmpty())
            info += row(QStringLiteral("Dateiname:&nbsp;"), shown(name));
        if (!folder.isEmpty())
            info += row(QStringLiteral("Verzeichnis:&nbsp;"), shown(folder));
        info += QStringLiteral("</table>");
        setText("due_DateiInfo", info);
        setText("due_NameMann", vorname);
        setText("due_NameFrau", eNachname.isEmpty() ? QString() : eVorname);
    }
    if (text("due_NameMann").isEmpty())
        setText("due_NameMann", kx_replaceMacroText(QStringLiteral("$STEUERPFLICHTIGER"), nullptr, nullptr));
    if (text("due_NameFrau").isEmpty())
        setText("due_NameFrau", kx_replaceMacroText(QStringLiteral("$EHEPARTNER"), nullptr, nullptr));
    setText("due_iconStpfl", getPersonIcon(1));
    setText("due_iconFrau", getPersonIcon(2));
}

QString DUWizzardData::getPersonIcon(int person)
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

int DUWizzardData::umfang() const { return number("due_Umfang"); }
void DUWizzardData::setUmfang(int scope) { setNumber("due_Umfang", scope); }

QString DUWizzardData::text(const char* name) const
{
    const Variable* v = getVar(QLatin1String(name));
    return v ? v->toQString() : QString();
}

void DUWizzardData::setText(const char* name, const QString& value)
{
    if (Variable* v = getVar(QLatin1String(name)))
        v->setValue(DatenTyp(value));
}

bool DUWizzardData::flag(const char* name) const
{
    const Variable* v = getVar(QLatin1String(name));
    return v && v->toBool();
}

void DUWizzardData::setFlag(const char* name, bool on)
{
    if (Variable* v = getVar(QLatin1String(name)))
        v->setValue(DatenTyp(on));
}

int DUWizzardData::number(const char* name) const
{
    const Variable* v = getVar(QLatin1String(name));
    return v ? v->toInt() : 0;
}

void DUWizzardData::setNumber(const char* name, int value)
{
    if (Variable* v = getVar(QLatin1String(name)))
        v->setValue(DatenTyp(value));
}

int DUWizzardData::checkedIndex(int i) const
{
    if (i < 0 || i >= NaviButtons) {
        klt_logAssert(__FILE__, __LINE__, "false && \"Arraygrenze überschritten!\"");
        return 0;
    }
    return i;
}

bool DUWizzardData::navibutton(int i) const
{
    const Variable* v = getVar(navibuttonName(checkedIndex(i)));
    return v && v->toBool();
}

void DUWizzardData::setNavibutton(int i, bool on)
{
    if (Variable* v = getVar(navibuttonName(checkedIndex(i))))
        v->setValue(DatenTyp(on));
}
