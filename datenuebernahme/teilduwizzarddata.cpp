#include "teilduwizzarddata.h"

#include <platform/casefile/casefile.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/core/datenbaseregistry.h>
#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <platform/elster/abgabe.h>
#include <platform/expressions/parserreplace.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFileInfo>

namespace {

kxAddDatenBaseBuildList registerRecord("TeilDUWizzardData", &kxDatenBaseBuild<TeilDUWizzardData>::create,
                                       &kxDatenBaseBuild<TeilDUWizzardData>::construct,
                                       &kxDatenBaseBuild<TeilDUWizzardData>::size);

// The program modes a partial takeover takes files of.
constexpr quint32 AllowedModes = EST_MODUL;

} // namespace

TeilDUWizzardData::TeilDUWizzardData()
    : DueWizardRecord(QStringLiteral("TeilDUWizzardData"))
{
    initVars();
    Clear(0);
}

TeilDUWizzardData::~TeilDUWizzardData() = default;

int TeilDUWizzardData::initVars()
{
    if (varCount() > 0)
        return varCount();
    addToggleVars();
    addVar(QStringLiteral("due_Heirat"), DatenTyp(false));
    addVar(QStringLiteral("due_Hochzeitsdatum"), DatenTyp(QString()));
    addVar(QStringLiteral("due_Dateiauswahl"), DatenTyp(1));
    addVar(QStringLiteral("due_AlterModiTitle"), DatenTyp(QString()));
    addVar(QStringLiteral("due_Passwortschutz"), DatenTyp(false));
    addVar(QStringLiteral("due_fallpath"), DatenTyp(QString()));
    addVar(QStringLiteral("due_fallname"), DatenTyp(QString()));
    addVar(QStringLiteral("due_dateiIstOK"), DatenTyp(false));
    addVar(QStringLiteral("due_DateiInfo"), DatenTyp(QString()));
    addVar(QStringLiteral("due_NameMann"), DatenTyp(QString()));
    addVar(QStringLiteral("due_NameFrau"), DatenTyp(QString()));
    addVar(QStringLiteral("due_Umfang"), DatenTyp(0));
    addVar(QStringLiteral("due_iconStpfl"), DatenTyp(QString()));
    addVar(QStringLiteral("due_iconFrau"), DatenTyp(QString()));
    addVar(QStringLiteral("due_NoOfToogles"), DatenTyp(0));
    addVar(QStringLiteral("due_NoOfChoosedToogles"), DatenTyp(0));
    addVar(QStringLiteral("due_AnzahlText"), DatenTyp(QString()));
    return varCount();
}

void TeilDUWizzardData::Clear(int mode)
{
    DatenBase::Clear(mode);
    for (Variable* v : variables())
        v->reset();
    setNumber("due_Dateiauswahl", 1);
}

int TeilDUWizzardData::postEditDB(const QString& varName)
{
    if (varName == QLatin1String("due_fallpath"))
        updateDateiInfo();
    return 1;
}

void TeilDUWizzardData::updateDateiInfo()
{
    setFlag("due_dateiIstOK", false);
    setText("due_DateiInfo", QString());
    const QString path = text("due_fallpath");
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    FilePropertiesDict props;
    if (FallInfo::StoreIntoDictExt(path, &props) > 0) {
        const bool previousYear = number("due_Dateiauswahl") == 1;
        const DateiFabrik::VarkelProjectInfo info(path, false);
        quint32 mode = info.getModiToLoadWith();
        if (mode == STEUER)
            mode = EST;
        // Too old: a year the chosen kind of load does not take.
        const bool tooOld = info.header().steuerjahr > 0
                            && CaseFile::checkYear(info.header().steuerjahr, previousYear ? CaseFile::AlsVorjahr : CaseFile::AlsFall) != 0;
        const bool unsuitable = (mode & AllowedModes) == 0 || tooOld;
        const int year = GlobalInst::instance().getSteuerjahr();
        setText("due_AlterModiTitle", kx_replaceMacroText(QStringLiteral("$MODITITLE(1,%1) %2")
                                                              .arg(mode)
                                                              .arg(number("due_Dateiauswahl") != 0 ? year - 1 : year),
                                                          nullptr, nullptr));
        const QFileInfo fi(path);
        setText("due_fallname", fi.completeBaseName());
        QString name = fi.completeBaseName();
        QString folder = QDir::toNativeSeparators(fi.absolutePath());
        const QString cloud = kxNimbraUtils::cloudDueFileDirectory(false);
        if (!cloud.isEmpty() && folder.startsWith(QDir::toNativeSeparators(cloud))) {
            name.clear();
            folder.clear();
        }
        const auto prop = [&props](const char* key) { return props.value(QLatin1String(key)).toQString(); };
        const QString vorname = prop("SteuerpflichtigerVorname");
        const QString nachname = prop("SteuerpflichtigerNachname");
        const QString eVorname = prop("EhegatteVorname");
        const QString eNachname = prop("EhegatteNachname");
        // The last return sent of the file (kinds 1 and 8): the submission
        // list is a file property, readable without the file's password.
        const kltAbgabeDaten last = AbgabeContainer(props).getLastAbgabe(
            QList<int>{kltAbgabeDaten::VorgangElster, kltAbgabeDaten::VorgangElsterAuthentifiziert}, BESITZER_KEINER);
        FileInfo fileInfo{vorname, nachname, eVorname, eNachname,
                          prop("FallGeaendertAmDatum") + QLatin1Char(' ') + prop("FallGeaendertAmUhrzeit"), QString(), name,
                          folder};
        if (!last.isEmpty() && last.getZeitpunkt().isValid())
            fileInfo.submitted = last.getZeitpunkt().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        setFileInfo(placeRows(fileInfo) + personRows(fileInfo)
                        + dueHtmlRow(QStringLiteral("<a href=\"dateiinfo\">Weitere Dateieigenschaften</a>"), QString()),
                    fileInfo);
        setFlag("due_dateiIstOK", !unsuitable);
    }
    setPersonIcons();
}

zDate TeilDUWizzardData::hochzeitsdatum() const
{
    const Variable* v = getVar(QStringLiteral("due_Hochzeitsdatum"));
    bool ok = false;
    const zDate d = v ? v->toZDate(&ok) : zDate();
    return ok ? d : zDate();
}

void TeilDUWizzardData::setHochzeitsdatum(const zDate& date)
{
    if (Variable* v = getVar(QStringLiteral("due_Hochzeitsdatum")))
        v->setValue(date.isValid() ? DatenTyp(date) : DatenTyp(QString()));
}
