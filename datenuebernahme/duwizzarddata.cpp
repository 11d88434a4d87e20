#include "duwizzarddata.h"

#include <platform/core/datenbaseregistry.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/elster/abgabe.h>
#include <platform/expressions/parserreplace.h>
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

} // namespace

DUWizzardData::DUWizzardData() : DueWizardRecord(QStringLiteral("DUWizzardData"))
{
    initVars();
    Clear(0);
}

DUWizzardData::~DUWizzardData() = default;

int DUWizzardData::initVars()
{
    if (varCount() > 0)
        return varCount();
    addToggleVars();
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
        if (mode == STEUER)
            mode = EST;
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
        FileInfo info{vorname, nachname, eVorname, eNachname, date + QLatin1Char(' ') + time, QString(), name, folder};
        const kltAbgabeDaten last = AbgabeContainer(ProjektIndex::activeIndex())
                                        .getLastAbgabe(QList<int>{kltAbgabeDaten::VorgangElster,
                                                                  kltAbgabeDaten::VorgangElsterAuthentifiziert},
                                                       BESITZER_KEINER);
        if (!last.getId().isEmpty() && last.getZeitpunkt().isValid())
            info.submitted = last.getZeitpunkt().date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ')
                             + last.getZeitpunkt().time().toString(QStringLiteral("HH:mm"));
        setFileInfo(personRows(info) + placeRows(info), info);
    }
    if (text("due_NameMann").isEmpty())
        setText("due_NameMann", kx_replaceMacroText(QStringLiteral("$STEUERPFLICHTIGER"), nullptr, nullptr));
    if (text("due_NameFrau").isEmpty())
        setText("due_NameFrau", kx_replaceMacroText(QStringLiteral("$EHEPARTNER"), nullptr, nullptr));
    setPersonIcons();
}

int DUWizzardData::umfang() const { return number("due_Umfang"); }
void DUWizzardData::setUmfang(int scope) { setNumber("due_Umfang", scope); }
