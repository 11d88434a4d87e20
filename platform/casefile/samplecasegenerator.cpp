#include "samplecasegenerator.h"

#include "autosavestore.h"
#include "casefile.h"
#include "fallinfo.h"

#include <platform/core/address.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/system/log.h>

#include <QFileInfo>
#include <QRegularExpression>

const QString SampleCaseGenerator::PathStpfl = QStringLiteral("Aa_[M]\\Aa0001_");
const QString SampleCaseGenerator::PathEhegatte = QStringLiteral("Aa_[M]\\Aa0006_");
const QString SampleCaseGenerator::PathLohnStpfl = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_");
const QString SampleCaseGenerator::PathLohnEhegatte = QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_");
const QString SampleCaseGenerator::PathWkStpfl = QStringLiteral("Wk_[M]\\Wk0001_");
const QString SampleCaseGenerator::PathWkEhegatte = QStringLiteral("Wk_[F]\\Wk0001_");
const QString SampleCaseGenerator::PathKinder = QStringLiteral("Ki_[M]\\Ki0000_");
const QString SampleCaseGenerator::PathSonderausgaben = QStringLiteral("So_[M]\\So0001_");
const QString SampleCaseGenerator::PathHaushalt = QStringLiteral("Hh_[M]\\Hh0001_");
const QString SampleCaseGenerator::PathBescheid = QStringLiteral("Losst_[M]\\Bds003_[0]");
const QString SampleCaseGenerator::PathBuchungen = QStringLiteral("Ad_[M]\\Sks0001_");
const QString SampleCaseGenerator::PathEnergieStpfl = QStringLiteral("G_[M]\\Pv0001_");
const QString SampleCaseGenerator::PathEnergieEhegatte = QStringLiteral("G_[F]\\Pv0001_");
const QString SampleCaseGenerator::PathVaStBelege = QStringLiteral("Prt_[M]");

namespace {

const QString Private = QStringLiteral("Private");
const QString GeneratorOption = QStringLiteral("MusterfallGeneratorAktiv");
// Set when generate() put a case into a slot; taken by the after-load step.
bool g_justGenerated = false;

// Sets the given values of one record; null values are left out, so a
// record none of whose values is given is not made at all.
void fill(Steuer& steuer, const QString& path, const QList<QPair<QString, DatenTyp>>& values)
{
    DatenBase* record = nullptr;
    for (const auto& v : values) {
        if (v.second.isNull())
            continue;
        if (!record)
            record = steuer.GetDB(path, true);
        if (!record) {
            KLT_LOG_ASSERT(QStringLiteral("Musterfall: Pfad %1 nicht anlegbar").arg(path));
            return;
        }
        record->getVar(v.first, QString(), true)->setValue(v.second);
    }
}

// The personal data of the taxpayer (fields "aa1_...") or the spouse ("aa6_...").
void fillPerson(Steuer& steuer, const SampleCasePerson& p, bool spouse, const QString& aa, const QString& lohn,
                const QString& wk, const QString& energie)
{
    fill(steuer, energie, {{"Anlagenart", p.energieanlage}});
    const QString prefix = spouse ? QStringLiteral("aa6_") : QStringLiteral("aa1_");
    QList<QPair<QString, DatenTyp>> personal = {{QStringLiteral("Vorname"), p.vorname},
                                                {QStringLiteral("Name"), p.name},
                                                {QStringLiteral("Geburtsdatum"), p.geburtsdatum},
                                                {QStringLiteral("Strasse"), p.strasse},
                                                {QStringLiteral("PLZ"), p.plz},
                                                {QStringLiteral("Ort"), p.ort},
                                                {QStringLiteral("Religion"), p.religion},
                                                {QStringLiteral("IdentifikationsnummerString"), p.idNr}};
    // The marital status is the taxpayer's field for both.
    if (!spouse)
        personal.insert(6, {QStringLiteral("Familienstand"), p.familienstand});
    for (auto& v : personal)
        v.first.prepend(prefix);
    fill(steuer, aa, personal);
    fill(steuer, lohn,
         {{"Bruttoarbeitslohn", p.bruttoarbeitslohn},
          {"Lohnsteuer", p.lohnsteuer},
          {"Solidaritaetszuschlag", p.solidaritaetszuschlag},
          {"Kirchensteuer", p.kirchensteuer}});
    fill(steuer, wk,
         {{"Entfernungskm", p.entfernungKm}, {"Arbeitstage", p.arbeitstage}, {"Arbeitsmittel", p.arbeitsmittel}});
}

QString numbered(const QString& parent, const QString& name, int n)
{
    return QStringLiteral("%1\\%2{%3}").arg(parent, name).arg(n);
}

SampleCaseGenerator::Result refused(DB_ERROR error, const QString& text)
{
    return SampleCaseGenerator::Result{error, text};
}

} // namespace

std::unique_ptr<Steuer> SampleCaseGenerator::build(const SampleCaseConfig& config, quint32 mode)
{
    auto steuer = std::make_unique<Steuer>();
    steuer->setModi(mode);
    steuer->setSteuerjahr(config.taxYear);

    QList<CasePerson> header;
    for (const SampleCasePerson& p : config.persons)
        header << CasePerson{p.vorname + QLatin1Char(' ') + p.name, zDate()};
    steuer->setPersonen(header);

    if (!config.persons.isEmpty())
        fillPerson(*steuer, config.persons.at(0), false, PathStpfl, PathLohnStpfl, PathWkStpfl, PathEnergieStpfl);
    if (config.persons.size() > 1)
        fillPerson(*steuer, config.persons.at(1), true, PathEhegatte, PathLohnEhegatte, PathWkEhegatte,
                   PathEnergieEhegatte);

    for (int i = 0; i < config.children.size(); ++i)
        fill(*steuer, numbered(PathKinder, QStringLiteral("Ki0001_"), i + 1),
             {{"ki1_Vorname", config.children.at(i).vorname}, {"ki1_Geburtsdatum", config.children.at(i).geburtsdatum}});

    // What a filing needs beside the persons: the tax number (the office in
    // the taxpayer's state) and the account of a refund.
    if (!config.steuernummer.isNull()) {
        bundeslandTYPE land = KEINBUNDESLAND;
        QString ort;
        const bool known = !config.persons.isEmpty()
                           && KLT::Address::getOrtUndLandFromPlz(config.persons.first().plz.toQString(), ort, land)
                           && land != KEINBUNDESLAND;
        fill(*steuer, QStringLiteral("Ad_[M]\\Ad0031_"),
             {{"ad31_Bundesland.Beide", known ? DatenTyp(int(land)) : DatenTyp()},
              {"ad31_Steuernummer.Beide", config.steuernummer}});
    }
    if (!config.iban.isNull() && !config.persons.isEmpty())
        fill(*steuer, QStringLiteral("Bk_[M]\\Bk0001_"),
             {{"Kontoinhaber", DatenTyp(config.persons.first().vorname + QLatin1Char(' ') + config.persons.first().name)},
              {"IBAN", config.iban}});
    // The adviser's part is a mark of the main form, kept with the taxpayer's data.
    fill(*steuer, PathStpfl, {{"aa1_MitwirkungBerater", config.mitwirkungBerater}});
    fill(*steuer, PathSonderausgaben,
         {{"Spenden", config.spenden},
          {"KirchensteuerGezahlt", config.kirchensteuerGezahlt},
          {"Krankenversicherung", config.krankenversicherung}});
    fill(*steuer, PathHaushalt,
         {{"Handwerkerleistungen", config.handwerkerleistungen}, {"HaushaltsnaheDienste", config.haushaltsnaheDienste}});

    if (config.hasAssessment) {
        const SampleCaseAssessment& a = config.assessment;
        fill(*steuer, PathBescheid,
             {{"Bescheiddatum", a.bescheiddatum},
              {"ZuVersteuerndesEinkommen", a.zuVersteuerndesEinkommen},
              {"Einkommensteuer", a.einkommensteuer},
              {"Solidaritaetszuschlag", a.solidaritaetszuschlag},
              {"Kirchensteuer", a.kirchensteuer.isNull() ? DatenTyp() : DatenTyp(a.kirchensteuer)}});
    }

    for (int i = 0; i < config.bookings.size(); ++i) {
        const SampleCaseBooking& b = config.bookings.at(i);
        fill(*steuer, numbered(PathBuchungen, QStringLiteral("Buchung"), i + 1),
             {{"Id", QStringLiteral("muster-%1").arg(i + 1, 4, 10, QLatin1Char('0'))},
              {"Quelle", QStringLiteral("LOCAL")},
              {"Datum", b.datum},
              {"Betrag", b.betrag},
              {"Gegenpartei", b.gegenpartei},
              {"Verwendungszweck", b.verwendungszweck.isEmpty() ? DatenTyp() : DatenTyp(b.verwendungszweck)},
              {"Kategorie", b.kategorie}});
    }

    for (int i = 0; i < config.receipts.size(); ++i) {
        const SampleCaseReceipt& r = config.receipts.at(i);
        fill(*steuer, numbered(PathVaStBelege, QStringLiteral("VaStBeleg"), i + 1),
             {{"Belegart", r.belegart},
              {"Datenuebermittler", r.datenuebermittler},
              {"Uebermittelt", r.uebermittelt},
              {"Uebernommen", DatenTyp(true)}});
    }

    FilePropertiesDict& props = steuer->fileProperties();
    props.insert(QLatin1String(FallInfo::KeyName), DatenTyp(QString()));
    props.insert(QLatin1String(FallInfo::KeySpeicherort), DatenTyp(QString()));
    props.insert(QLatin1String(FallInfo::KeyPasswortschutz), DatenTyp(QStringLiteral("deaktiviert")));
    props.insert(QLatin1String(FallInfo::KeyMusterfall), DatenTyp(1));
    for (const QString& mark : config.marks)
        props.insert(mark, DatenTyp(1));

    // Freshly generated: nothing the user could lose.
    steuer->ClearSichernNoetig();
    return steuer;
}

SampleCaseGenerator::Result SampleCaseGenerator::generate(const QString& configPath, ProjektIndex slot)
{
    if (!slot.isValid())
        return refused(CaseFile::ErrNoCase, CaseFile::errorText(CaseFile::ErrNoCase));
    const SampleCaseConfigReader::Result read = SampleCaseConfigReader::read(configPath);
    if (!read.ok()) {
        kx_logWarning(QStringLiteral("Musterfall %1 nicht erzeugt (%2)").arg(configPath).arg(read.error));
        return refused(read.error, read.text);
    }
    const SampleCaseConfig& config = read.config;

    const quint32 current = KLT::Project::getCurrentModi();
    const quint32 mode = current == 0 ? config.modes.first() : current;
    if (!config.modes.contains(mode))
        return refused(CaseFile::ErrWrongKind,
                       QStringLiteral("Der Musterfall „%1“ passt nicht zur gewählten Programmart.").arg(config.title));
    if (CaseFile::checkYear(config.taxYear, CaseFile::AlsFall) != CaseFile::Ok)
        return refused(CaseFile::ErrTaxYear,
                       QStringLiteral("Der Musterfall „%1“ gehört zum Steuerjahr %2 und kann in diesem Programm "
                                      "nicht geöffnet werden.")
                           .arg(config.title)
                           .arg(config.taxYear));

    std::unique_ptr<Steuer> steuer = build(config, mode);
    if (slot.slot() == ProjektIndex::activeIndex().slot()) {
        FallInfo::setActiveProperties(steuer->fileProperties());
        AutoSaveStore::setInRecoverAutoSave(false);
    }
    kx_setSteuerPtr(slot, std::move(steuer));
    g_justGenerated = true;
    kx_logInfo(QStringLiteral("Musterfall „%1“ aus %2 erzeugt").arg(config.title, configPath));
    return Result{};
}

bool SampleCaseGenerator::isConfigFileName(const QString& path)
{
    static const QRegularExpression suffix(QStringLiteral("^conf[0-9]{4}$"));
    return suffix.match(QFileInfo(path).suffix()).hasMatch();
}

bool SampleCaseGenerator::takeJustGenerated()
{
    const bool was = g_justGenerated;
    g_justGenerated = false;
    return was;
}

bool SampleCaseGenerator::isRequested(const QString& path)
{
    return kxOptionsGlobal::getBoolOption(GeneratorOption, Private) && isConfigFileName(path);
}

void SampleCaseGenerator::clearRequest()
{
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), GeneratorOption, Private);
}

QStringList SampleCaseGenerator::sampleMarkKeys()
{
    return {QLatin1String(FallInfo::KeyMusterfall), QStringLiteral("VaStFall"), QStringLiteral("BankingFall")};
}

FilePropertiesDict SampleCaseGenerator::takeSampleMarks()
{
    FilePropertiesDict props = FallInfo::activeProperties();
    FilePropertiesDict taken;
    if (!FallInfo::isMusterfall(&props))
        return taken;
    for (const QString& key : sampleMarkKeys()) {
        if (props.contains(key))
            taken.insert(key, props.take(key));
    }
    if (!taken.isEmpty())
        FallInfo::setActiveProperties(props);
    return taken;
}

void SampleCaseGenerator::restoreSampleMarks(const FilePropertiesDict& marks)
{
    if (marks.isEmpty())
        return;
    FilePropertiesDict props = FallInfo::activeProperties();
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        props.insert(it.key(), it.value());
    FallInfo::setActiveProperties(props);
}
