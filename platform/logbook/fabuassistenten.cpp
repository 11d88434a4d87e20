/*
 * Runs two wizards around the logbook database: one imports trips from the XML file of a mobile
 * logbook, the other carries the master data of an earlier logbook into a new file that takes the
 * place of the current one. The pages of a wizard share one DatenBase record, whose fx_ or fd_
 * variables hold both the user's input and the texts shown back. The pages only collect input and
 * pass errors on; reading, checking and writing are done by the record. In the import, lesen()
 * must succeed first, because the choice lists, the conflict count and import() work on what it
 * read. In the takeover, pruefeQuelle() settles the source file, and uebernahme() runs it again
 * before it writes.
 */
#include "fabuassistenten.h"

#include <platform/casefile/casefile.h>
#include <platform/core/datenbaseregistry.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>

#include <unistd.h>

#include <cstdio>

namespace {

// These file-level objects register both record types under their names during static
// initialisation. The strings must stay equal to the names which the record constructors hand to
// DatenBase.
kxAddDatenBaseBuildList registerImport("FabuXmlImportAssi_", &kxDatenBaseBuild<FabuXmlImportAssi_>::create,
                                       &kxDatenBaseBuild<FabuXmlImportAssi_>::construct,
                                       &kxDatenBaseBuild<FabuXmlImportAssi_>::size);
kxAddDatenBaseBuildList registerTakeover("FabuDueassiDialog_", &kxDatenBaseBuild<FabuDueassiDialog_>::create,
                                         &kxDatenBaseBuild<FabuDueassiDialog_>::construct,
                                         &kxDatenBaseBuild<FabuDueassiDialog_>::size);

const QString PageHeader =
    QStringLiteral("<table border=0 cellspacing=0 cellpadding=0 width=95%><tr><td><h3>%1</h3></td></tr></table>");

// Text of a file shown on a page: never markup.
QString shown(const QString& text)
{
    return text.toHtmlEscaped();
}

// Puts a number before the matching noun: 1 gives "1 Fahrt", while 0 and 2 give "0 Fahrten" and "2
// Fahrten". The nouns are decoded as UTF-8, so umlauts in the literals survive.
QString count(int n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

// Key under which two driver entries count as the same person, regardless of case and outer
// blanks. The bar keeps the parts apart: "ab" with "c" gives "ab|c", while "a" with "bc" gives
// "a|bc".
QString driverKey(const QString& name, const QString& vorname)
{
    return name.trimmed().toLower() + QLatin1Char('|') + vorname.trimmed().toLower();
}

// These four helpers go through getVar() and accept a name the record does not have: reading then
// gives an empty text or false, and writing does nothing. A mistyped variable name therefore shows
// up as a missing value, not as an error.
QString varText(const DatenBase* d, const char* name)
{
    const Variable* v = d->getVar(QLatin1String(name));
    return v ? v->toQString() : QString();
}
void setVarText(DatenBase* d, const char* name, const QString& value)
{
    if (Variable* v = d->getVar(QLatin1String(name)))
        v->setValue(DatenTyp(value));
}
bool varFlag(const DatenBase* d, const char* name)
{
    const Variable* v = d->getVar(QLatin1String(name));
    return v && v->toBool();
}
void setVarFlag(DatenBase* d, const char* name, bool on)
{
    if (Variable* v = d->getVar(QLatin1String(name)))
        v->setValue(DatenTyp(on ? 1 : 0));
}

// Judges a file by its first 16 bytes, not by its suffix. The length is given explicitly because
// the signature ends in a zero byte, which would otherwise be taken for the end of the string. A
// file that cannot be opened or is shorter than 16 bytes yields false.
bool isSqlite(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Compares the resolved paths, so a symbolic link or a relative spelling of the same file is
// recognised. canonicalFilePath() is empty for a file that does not exist; the check for that
// keeps two missing files from counting as equal.
bool samePath(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

} // namespace

// ---------------------------------------------------------------- pages

// Q_INIT_RESOURCE declares its function in the scope it is used in.
static void initFabuPages()
{
    // The initialiser of a static local runs once, so the resource is registered with the first
    // page built and later pages pass straight through.
    static const bool done = [] {
        Q_INIT_RESOURCE(fabuassistenten);
        return true;
    }();
    Q_UNUSED(done);
}

FabuAssiPage::FabuAssiPage(kltOverlayWizzardDialog* wizard, int resource)
    : kltOverlayWizzardPage(wizard, zResId(resource, QString()), 0)
{
    initFabuPages();
    if (wizard)
        SetEditDaten(wizard->GetEditDaten());
}

// The title is taken from getOrgCaption() after the base class has read the page, and the result
// of that reading is handed on unchanged.
bool FabuAssiPage::tryToReadXml()
{
    const bool ok = kltOverlayWizzardPage::tryToReadXml();
    setWindowTitle(PageHeader.arg(getOrgCaption()));
    return ok;
}

void FabuAssiPage::initBeforeShow()
{
    refreshControls();
}

// Adds a button that lets the user pick a file for the variable varName. The path goes into the
// record first and refreshControls() then brings it to the page, so record and edit field agree.
// Cancelling the dialog returns an empty name and leaves the former path in place.
void FabuAssiPage::addFileButton(const QString& varName, const QString& title, const QString& filter)
{
    QWidget* edit = getControl(varName);
    auto* button = new QPushButton(QStringLiteral("Durchsuchen..."), this);
    button->setObjectName(varName + QStringLiteral("Button"));
    if (layout())
        layout()->addWidget(button);
    // The page is the context object of the connection, so the lambda is not called once the page
    // is gone. title and filter are captured by value because the arguments have ended their life
    // by the time of the click.
    connect(button, &QPushButton::clicked, this, [this, varName, title, filter, edit] {
        const QString current = varText(GetEditDaten(), varName.toLatin1().constData());
        const QString file = KltServices::Interaction::getOpenFileName(this, title, current, filter);
        if (file.isEmpty())
            return;
        setVarText(GetEditDaten(), varName.toLatin1().constData(), file);
        refreshControls();
        if (edit)
            edit->setFocus(Qt::OtherFocusReason);
    });
}

// The list belongs to the page as its Qt parent, so callers keep the pointer but must not delete
// it.
QListWidget* FabuAssiPage::addChoiceList()
{
    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("fabuAuswahl"));
    if (layout())
        layout()->addWidget(list);
    return list;
}

// ---------------------------------------------------------------- XML import record

FabuXmlImportAssi_::FabuXmlImportAssi_() : DatenBase(QStringLiteral("FabuXmlImportAssi_"), QStringLiteral("FabuXmlImportAssi_"))
{
    // Variables must be declared here before the helpers can use them, as setText() and setFlag()
    // create none. The defaults are cautious about trips already held (fx_KonflikteUebernehmen is
    // 0) and include receipts (fx_Belege is 1).
    addVar(QStringLiteral("fx_Datei"), DatenTyp(QString()));
    addVar(QStringLiteral("fx_DateiInfo"), DatenTyp(QString()));
    addVar(QStringLiteral("fx_FahrzeugeText"), DatenTyp(QString()));
    addVar(QStringLiteral("fx_FahrerText"), DatenTyp(QString()));
    addVar(QStringLiteral("fx_Konflikte"), DatenTyp(0));
    addVar(QStringLiteral("fx_KonflikteText"), DatenTyp(QString()));
    addVar(QStringLiteral("fx_KonflikteUebernehmen"), DatenTyp(0));
    addVar(QStringLiteral("fx_Belege"), DatenTyp(1));
    addVar(QStringLiteral("fx_BelegeText"), DatenTyp(QString()));
    addVar(QStringLiteral("fx_Zusammenfassung"), DatenTyp(QString()));
}

QString FabuXmlImportAssi_::text(const char* name) const { return varText(this, name); }
void FabuXmlImportAssi_::setText(const char* name, const QString& value) { setVarText(this, name, value); }
bool FabuXmlImportAssi_::flag(const char* name) const { return varFlag(this, name); }
void FabuXmlImportAssi_::setFlag(const char* name, bool on) { setVarFlag(this, name, on); }

// Reads the chosen file into m_inhalt and ticks all its vehicles and drivers. Each entry of
// m_fahrzeugAn and m_fahrerAn belongs to the entry with the same index in the file's list. Reading
// again, for instance after going back to the file page, sets the ticks anew and drops earlier
// choices.
bool FabuXmlImportAssi_::lesen(QString* error)
{
    if (!FabuXml::read(text("fx_Datei"), &m_inhalt, error)) {
        // With empty vectors the index checks in konflikte(), aktualisieren() and import() treat
        // each vehicle and driver as not chosen, so nothing is taken over after a failed read.
        m_fahrzeugAn.clear();
        m_fahrerAn.clear();
        return false;
    }
    m_fahrzeugAn = QVector<bool>(m_inhalt.fahrzeuge.size(), true);
    m_fahrerAn = QVector<bool>(m_inhalt.fahrer.size(), true);
    setText("fx_DateiInfo", QStringLiteral("Die Datei enthält %1, %2, %3 und %4.")
                                .arg(count(m_inhalt.fahrzeuge.size(), "Fahrzeug", "Fahrzeuge"),
                                     count(m_inhalt.fahrer.size(), "Fahrer", "Fahrer"),
                                     count(m_inhalt.fahrten.size(), "Fahrt", "Fahrten"),
                                     count(m_inhalt.belege.size(), "Beleg", "Belege")));
    aktualisieren();
    return true;
}

// Counts the trips in the file that overlap a trip already held for the same vehicle. Only chosen
// vehicles count, and the file's vehicle is matched to the logbook's by plate key. Without a
// logbook, or with one that has no vehicles, there can be no conflict and the result is 0.
int FabuXmlImportAssi_::konflikte()
{
    FabuGlobal* db = GetFabuGlobal(1);
    if (!db)
        return 0;
    QHash<QString, int> byPlate;
    for (const FabuGlobal::Fahrzeug& v : db->fahrzeuge())
        byPlate.insert(FabuXml::plateKey(v.kennzeichen), v.id);
    if (byPlate.isEmpty())
        return 0;
    const QList<FabuGlobal::Fahrt> held = db->fahrten();
    // Maps the file's own vehicle reference to the id in the logbook. A plate the logbook does not
    // know gives 0 through value(), and such trips are passed over below, since a new vehicle has
    // no earlier trips.
    QHash<QString, int> vehicleOf;
    for (int i = 0; i < m_inhalt.fahrzeuge.size(); ++i)
        if (i < m_fahrzeugAn.size() && m_fahrzeugAn[i])
            vehicleOf.insert(m_inhalt.fahrzeuge[i].ref, byPlate.value(FabuXml::plateKey(m_inhalt.fahrzeuge[i].daten.kennzeichen)));
    int n = 0;
    for (const FabuXml::Fahrt& t : m_inhalt.fahrten) {
        const int vehicle = vehicleOf.value(t.fahrzeugRef);
        if (vehicle <= 0)
            continue;
        // Two trips overlap if each departs before the other arrives. With 08:00 to 09:00 held, a
        // trip from 08:30 to 09:30 is a conflict, while one from 09:00 to 10:00 is not, because
        // 09:00 is not before 09:00. Equal departures count on their own, which also catches trips
        // that arrive the minute they depart. import() repeats this condition, so both places must
        // change together.
        for (const FabuGlobal::Fahrt& h : held) {
            // The same vehicle on the road at the same time: the trip is there.
            if (h.fahrzeug == vehicle && h.abfahrt.isValid()
                && (h.abfahrt == t.daten.abfahrt || (t.daten.abfahrt < h.ankunft && h.abfahrt < t.daten.ankunft))) {
                ++n;
                // One match is enough: a trip that overlaps two held ones still counts once.
                break;
            }
        }
    }
    return n;
}

// Recomputes the texts and the conflict count from the current ticks. It has to run after each
// change of the ticks, because the pages show these variables and not the vectors themselves. It
// also reads the logbook through konflikte().
void FabuXmlImportAssi_::aktualisieren()
{
    int vehicles = 0;
    for (bool on : m_fahrzeugAn)
        vehicles += on ? 1 : 0;
    int drivers = 0;
    for (bool on : m_fahrerAn)
        drivers += on ? 1 : 0;
    setText("fx_FahrzeugeText", QStringLiteral("%1 von %2 ausgewählt").arg(vehicles).arg(m_inhalt.fahrzeuge.size()));
    setText("fx_FahrerText", QStringLiteral("%1 von %2 ausgewählt").arg(drivers).arg(m_inhalt.fahrer.size()));
    const int clashes = konflikte();
    Variable* v = getVar(QStringLiteral("fx_Konflikte"));
    if (v)
        v->setValue(DatenTyp(clashes));
    setText("fx_KonflikteText",
            clashes == 0 ? QStringLiteral("Keine der Fahrten ist bereits im Fahrtenbuch.")
                         : QStringLiteral("%1 der Datei %2 bereits im Fahrtenbuch (dasselbe Fahrzeug zur selben Zeit). "
                                          "Solche Fahrten werden übersprungen, wenn Sie nichts anderes wählen.")
                               .arg(count(clashes, "Fahrt", "Fahrten"), clashes == 1 ? QStringLiteral("ist") : QStringLiteral("sind")));
    setText("fx_BelegeText", QStringLiteral("Die Datei enthält %1.").arg(count(m_inhalt.belege.size(), "Beleg", "Belege")));
    int trips = 0;
    // Trips have no tick of their own; they follow their vehicle. The references of the chosen
    // vehicles are collected so that each trip needs one lookup.
    QSet<QString> chosen;
    for (int i = 0; i < m_inhalt.fahrzeuge.size(); ++i)
        if (i < m_fahrzeugAn.size() && m_fahrzeugAn[i])
            chosen.insert(m_inhalt.fahrzeuge[i].ref);
    for (const FabuXml::Fahrt& t : m_inhalt.fahrten)
        trips += chosen.contains(t.fahrzeugRef) ? 1 : 0;
    // The file name is escaped because this text is shown as markup. All four values go into a
    // single arg() call, which replaces the markers in one pass, so a "%2" within a file name
    // stays plain text.
    setText("fx_Zusammenfassung",
            QStringLiteral("<p>Aus der Datei <b>%1</b> werden übernommen:</p><ul><li>%2</li><li>%3</li><li>%4</li></ul>")
                .arg(shown(QFileInfo(text("fx_Datei")).fileName()), count(vehicles, "Fahrzeug", "Fahrzeuge"),
                     count(drivers, "Fahrer", "Fahrer"), count(trips, "Fahrt", "Fahrten")));
}

// Writes the chosen part of the file into the logbook within one transaction and returns the
// message for the user in text. That parameter hides the member function text() in here. Vehicles
// and drivers come first, because trips and receipts refer to them by the ids handed out in this
// run.
bool FabuXmlImportAssi_::import(QString& text)
{
    FabuGlobal* db = GetFabuGlobal(1);
    // Sets the message and gives back false, so that callers can leave with it in one line. It
    // does not undo anything: once the transaction is open, rollback() has to be called before it.
    const auto failed = [&](const QString& why) {
        text = QStringLiteral("Der Import ist fehlgeschlagen: %1\nEs wurde nichts übernommen.").arg(why);
        return false;
    };
    if (!db || db->databasePath().isEmpty())
        return failed(QStringLiteral("Es ist kein Fahrtenbuch eingerichtet."));
    if (!db->createCostTables())
        return failed(QStringLiteral("Das Fahrtenbuch lässt sich nicht öffnen."));

    // The logbook's entries are indexed by normalised keys, so the file reuses what is there
    // instead of creating duplicates. Entries added further down are put into the same maps, and a
    // second mention in the file then finds the first one.
    QHash<QString, int> plates;
    for (const FabuGlobal::Fahrzeug& v : db->fahrzeuge())
        plates.insert(FabuXml::plateKey(v.kennzeichen), v.id);
    QHash<QString, int> people;
    for (const FabuGlobal::Fahrer& d : db->fahrer())
        people.insert(driverKey(d.name, d.vorname), d.id);
    QHash<QString, int> places;
    for (const FabuGlobal::Ort& o : db->orte())
        places.insert(o.bezeichnung.trimmed().toLower(), o.id);
    QSet<QString> purposes;
    for (const FabuGlobal::Zweck& z : db->zwecke())
        purposes.insert(z.zweck.trimmed().toLower());
    const int clashes = konflikte();
    const bool takeClashes = flag("fx_KonflikteUebernehmen");
    // The trips are read before anything is written. The file's trips are therefore compared with
    // what the logbook held before the import, not with one another.
    const QList<FabuGlobal::Fahrt> held = db->fahrten();

    if (!db->transaction())
        return failed(QStringLiteral("Das Fahrtenbuch ist gesperrt."));
    int newVehicles = 0;
    QHash<QString, int> vehicleOf;
    for (int i = 0; i < m_inhalt.fahrzeuge.size(); ++i) {
        if (i >= m_fahrzeugAn.size() || !m_fahrzeugAn[i])
            continue;
        const FabuXml::Fahrzeug& v = m_inhalt.fahrzeuge[i];
        // value() gives 0 for an unknown plate, so an id of 0 or less means that the vehicle has
        // to be created. A known vehicle keeps its data as it stands in the logbook; the file's
        // data is used for new ones only.
        int id = plates.value(FabuXml::plateKey(v.daten.kennzeichen));
        if (id <= 0) {
            id = db->add(v.daten);
            if (id < 0) {
                db->rollback();
                return failed(QStringLiteral("Ein Fahrzeug ließ sich nicht anlegen."));
            }
            plates.insert(FabuXml::plateKey(v.daten.kennzeichen), id);
            ++newVehicles;
        }
        // Only chosen vehicles enter this map. Trips and receipts look their vehicle up here, so
        // those of a vehicle left out get 0 and are passed over.
        vehicleOf.insert(v.ref, id);
    }
    int drivers = 0;
    QHash<QString, int> driverOf;
    for (int i = 0; i < m_inhalt.fahrer.size(); ++i) {
        if (i >= m_fahrerAn.size() || !m_fahrerAn[i])
            continue;
        const FabuXml::Fahrer& d = m_inhalt.fahrer[i];
        const QString key = driverKey(d.daten.name, d.daten.vorname);
        int id = people.value(key);
        if (id <= 0) {
            id = db->add(d.daten);
            if (id < 0) {
                db->rollback();
                return failed(QStringLiteral("Ein Fahrer ließ sich nicht anlegen."));
            }
            people.insert(key, id);
        }
        driverOf.insert(d.ref, id);
        ++drivers;
    }
    // Gives the id of a place and creates the place when its name is new, comparing without case
    // and outer blanks. An empty name yields 0, which the caller accepts as "no place"; for a name
    // that is not empty, 0 or less is a failure.
    const auto placeId = [&](const QString& name) {
        const QString key = name.trimmed().toLower();
        if (key.isEmpty())
            return 0;
        int id = places.value(key);
        if (id <= 0) {
            id = db->add(FabuGlobal::Ort{0, name.trimmed(), 0});
            if (id > 0)
                places.insert(key, id);
        }
        return id;
    };
    int trips = 0;
    int skipped = 0;
    for (const FabuXml::Fahrt& t : m_inhalt.fahrten) {
        const int vehicle = vehicleOf.value(t.fahrzeugRef);
        if (vehicle <= 0)
            continue;
        // Same overlap rule as in konflikte(). A vehicle created in this run has an id that no
        // held trip carries, so its trips cannot conflict.
        bool clash = false;
        for (const FabuGlobal::Fahrt& h : held)
            if (h.fahrzeug == vehicle && h.abfahrt.isValid()
                && (h.abfahrt == t.daten.abfahrt || (t.daten.abfahrt < h.ankunft && h.abfahrt < t.daten.ankunft)))
                clash = true;
        if (clash && !takeClashes) {
            ++skipped;
            continue;
        }
        FabuGlobal::Fahrt f = t.daten;
        f.fahrzeug = vehicle;
        // A trip whose driver was not ticked, or is not in the file, is still imported, with 0 as
        // its driver.
        f.fahrer = driverOf.value(t.fahrerRef);
        f.start = placeId(t.start);
        f.ziel = placeId(t.ziel);
        // A single place or trip that cannot be stored ends the whole import and takes back the
        // vehicles and drivers added before it.
        if ((!t.start.isEmpty() && f.start <= 0) || (!t.ziel.isEmpty() && f.ziel <= 0) || db->add(f) < 0) {
            db->rollback();
            return failed(QStringLiteral("Eine Fahrt ließ sich nicht speichern."));
        }
        // The trip keeps its purpose as text. The list of purposes is only extended when the
        // wording is new, again compared without case and outer blanks.
        const QString purpose = f.zweck.trimmed().toLower();
        if (!purpose.isEmpty() && !purposes.contains(purpose)) {
            if (db->add(FabuGlobal::Zweck{0, f.zweck.trimmed()}) < 0) {
                db->rollback();
                return failed(QStringLiteral("Ein Fahrtzweck ließ sich nicht speichern."));
            }
            purposes.insert(purpose);
        }
        ++trips;
    }
    // Receipts need both the cost component and the user's tick. The same condition decides below
    // whether the message mentions receipts at all.
    int receipts = 0;
    const bool withReceipts = kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_COMP_FABU_KOSTEN"))
                              && flag("fx_Belege");
    if (withReceipts) {
        QHash<QString, QString> plateOf;
        for (const FabuXml::Fahrzeug& v : m_inhalt.fahrzeuge)
            plateOf.insert(v.ref, v.daten.kennzeichen);
        for (const FabuXml::Beleg& b : m_inhalt.belege) {
            if (vehicleOf.value(b.fahrzeugRef) <= 0)
                continue;
            // addBeleg() receives a date, a label and an amount but no vehicle, so the plate goes
            // into the label to keep the receipt attributable, in the form "label (plate)".
            const QString label = QStringLiteral("%1 (%2)").arg(b.bezeichnung, plateOf.value(b.fahrzeugRef));
            if (db->addBeleg(b.datum, label, b.cents) < 0) {
                db->rollback();
                return failed(QStringLiteral("Ein Beleg ließ sich nicht speichern."));
            }
            ++receipts;
        }
    }
    if (!db->commit()) {
        db->rollback();
        return failed(QStringLiteral("Das Fahrtenbuch ließ sich nicht schreiben."));
    }
    Q_UNUSED(clashes);
    text = QStringLiteral("Übernommen: %1 (davon %2 neu), %3, %4")
               .arg(count(vehicleOf.size(), "Fahrzeug", "Fahrzeuge"))
               .arg(newVehicles)
               .arg(count(drivers, "Fahrer", "Fahrer"), count(trips, "Fahrt", "Fahrten"));
    if (withReceipts)
        text += QStringLiteral(", ") + count(receipts, "Beleg", "Belege");
    text += QLatin1Char('.');
    if (skipped > 0)
        text += QStringLiteral("\n%1 übersprungen, da bereits im Fahrtenbuch.").arg(count(skipped, "Fahrt", "Fahrten"));
    return true;
}

FabuXmlImportAssi::FabuXmlImportAssi(QWidget* parent)
    : kxWizzardDialog(parent, QStringLiteral("Import aus einem mobilen Fahrtenbuch"), QStringLiteral("Importieren"))
{
}

// The button is added after the base class has read the page, as addFileButton() looks up the edit
// field by name and appends to the page's layout.
bool FabuXmlImportDateiwahlPage::tryToReadXml()
{
    const bool ok = FabuAssiPage::tryToReadXml();
    addFileButton(QStringLiteral("fx_Datei"), QStringLiteral("Datei des mobilen Fahrtenbuchs auswählen"),
                  QStringLiteral("Fahrtenbuch-Dateien (*.xml)"));
    return ok;
}

// Leaving the page reads the file, so the following pages find its contents in the record. An
// unreadable file keeps the user here, with the reason given by the reader.
bool FabuXmlImportDateiwahlPage::eingabeOk()
{
    if (!FabuAssiPage::eingabeOk())
        return false;
    auto* record = dynamic_cast<FabuXmlImportAssi_*>(GetEditDaten());
    if (!record)
        return false;
    QString why;
    if (!record->lesen(&why)) {
        kltMessageError(this, QStringLiteral("Die Datei kann nicht gelesen werden.\n") + why, false,
                        QStringLiteral("Fehler"));
        return false;
    }
    return true;
}

// Points straight into the record, so a write through it changes the choice that import() uses.
// The page class serves two pages: resource number 21014 is the vehicle list, any other number the
// driver list. Gives a null pointer if the page edits some other record.
QVector<bool>* FabuXmlImportListPage::choice() const
{
    auto* record = dynamic_cast<FabuXmlImportAssi_*>(GetEditDaten());
    if (!record)
        return nullptr;
    return resId().number() == 21014 ? &record->fahrzeugAn() : &record->fahrerAn();
}

bool FabuXmlImportListPage::tryToReadXml()
{
    const bool ok = FabuAssiPage::tryToReadXml();
    m_list = addChoiceList();
    // Row i of the list stands for entry i of the file, so the row serves directly as index into
    // the ticks. The texts are then recomputed before the controls are refreshed; the other way
    // round the page would show the former counts.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        QVector<bool>* on = choice();
        const int row = m_list->row(item);
        if (!on || row < 0 || row >= on->size())
            return;
        (*on)[row] = item->checkState() == Qt::Checked;
        if (auto* record = dynamic_cast<FabuXmlImportAssi_*>(GetEditDaten()))
            record->aktualisieren();
        refreshControls();
    });
    return ok;
}

void FabuXmlImportListPage::initBeforeShow()
{
    auto* record = dynamic_cast<FabuXmlImportAssi_*>(GetEditDaten());
    QVector<bool>* on = choice();
    if (m_list && record && on) {
        // Filling the list would otherwise emit itemChanged and run the handler above. Already at
        // setFlags() the new item has no check state yet, so the handler would store false and
        // wipe the user's choice before it is read for setCheckState().
        const QSignalBlocker block(m_list);
        m_list->clear();
        const bool vehicles = resId().number() == 21014;
        const int n = vehicles ? record->inhalt().fahrzeuge.size() : record->inhalt().fahrer.size();
        for (int i = 0; i < n; ++i) {
            QString label;
            if (vehicles) {
                const FabuGlobal::Fahrzeug& v = record->inhalt().fahrzeuge[i].daten;
                // A vehicle without a make is listed by its plate alone, which avoids empty
                // brackets.
                label = v.marke.isEmpty() ? v.kennzeichen : QStringLiteral("%1 (%2)").arg(v.kennzeichen, v.marke);
            } else {
                const FabuGlobal::Fahrer& d = record->inhalt().fahrer[i].daten;
                label = (d.vorname + QLatin1Char(' ') + d.name).trimmed();
            }
            auto* item = new QListWidgetItem(label, m_list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(i < on->size() && (*on)[i] ? Qt::Checked : Qt::Unchecked);
        }
    }
    FabuAssiPage::initBeforeShow();
}

// At least one vehicle is required, because trips and receipts are only taken over with their
// vehicle. The driver list may be left without a tick.
bool FabuXmlImportListPage::eingabeOk()
{
    if (!FabuAssiPage::eingabeOk())
        return false;
    QVector<bool>* on = choice();
    if (resId().number() == 21014 && on && !on->contains(true)) {
        kltMessageHinweis(this, QStringLiteral("Bitte wählen Sie mindestens ein Fahrzeug."), false,
                          QStringLiteral("Hinweis"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- takeover record

FabuDueassiDialog_::FabuDueassiDialog_() : DatenBase(QStringLiteral("FabuDueassiDialog_"), QStringLiteral("FabuDueassiDialog_"))
{
    // The five parts to take over are ticked from the start. fd_Quelle is not typed in by the
    // user: pruefeQuelle() fills it with the database found for fd_Fallname.
    addVar(QStringLiteral("fd_Art"), DatenTyp(0));
    addVar(QStringLiteral("fd_Fallname"), DatenTyp(QString()));
    addVar(QStringLiteral("fd_Quelle"), DatenTyp(QString()));
    addVar(QStringLiteral("fd_QuelleInfo"), DatenTyp(QString()));
    addVar(QStringLiteral("fd_ZielInfo"), DatenTyp(QString()));
    addVar(QStringLiteral("fd_Fahrzeuge"), DatenTyp(1));
    addVar(QStringLiteral("fd_Fahrer"), DatenTyp(1));
    addVar(QStringLiteral("fd_Orte"), DatenTyp(1));
    addVar(QStringLiteral("fd_Routen"), DatenTyp(1));
    addVar(QStringLiteral("fd_Zwecke"), DatenTyp(1));
    addVar(QStringLiteral("fd_Zusammenfassung"), DatenTyp(QString()));
}

QString FabuDueassiDialog_::text(const char* name) const { return varText(this, name); }
void FabuDueassiDialog_::setText(const char* name, const QString& value) { setVarText(this, name, value); }
bool FabuDueassiDialog_::flag(const char* name) const { return varFlag(this, name); }
void FabuDueassiDialog_::setFlag(const char* name, bool on) { setVarFlag(this, name, on); }

int FabuDueassiDialog_::art() const
{
    const Variable* v = getVar(QStringLiteral("fd_Art"));
    return v ? v->toInt() : 0;
}

void FabuDueassiDialog_::setArt(int art)
{
    if (Variable* v = getVar(QStringLiteral("fd_Art")))
        v->setValue(DatenTyp(art));
}

QString FabuDueassiDialog_::fallname() const { return text("fd_Fallname"); }
void FabuDueassiDialog_::setFallname(const QString& name) { setText("fd_Fallname", name); }

// Finds the logbook database behind the file the user picked. A database is taken as it is.
// Otherwise the file is read as a case file: first the database named in its properties is tried,
// then one beside it that bears the file name of the logbook slot. Each candidate must exist and
// carry the SQLite signature; an empty result means that no logbook was found.
QString FabuDueassiDialog_::quelleZu(const QString& name)
{
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return QString();
    if (isSqlite(name))
        return name;
    const CaseFile::HeaderResult head = CaseFile::readHeader(name);
    if (head.error != CaseFile::Ok)
        return QString();
    const QString named = head.fileProperties.value(QStringLiteral("FahrtenbuchDatenbank")).toQString();
    if (!named.isEmpty() && QFileInfo(named).isFile() && isSqlite(named))
        return named;
    const QString slotName = GlobalInst::instance().GetDB_Name(FabuGlobal::DbSlot);
    const QString beside = slotName.isEmpty() ? QString() : QFileInfo(name).absoluteDir().filePath(slotName);
    return !beside.isEmpty() && QFileInfo(beside).isFile() && isSqlite(beside) ? beside : QString();
}

// Checks that the chosen file leads to a logbook which can be opened and is not the current one,
// then fills fd_Quelle and the two info texts. It can be called repeatedly, and error may be null.
bool FabuDueassiDialog_::pruefeQuelle(QString* error)
{
    const auto refuse = [&](const QString& why) {
        // The source is cleared on a refusal, so a path from an earlier successful check cannot
        // remain and be used by mistake.
        setText("fd_Quelle", QString());
        if (error)
            *error = why;
        return false;
    };
    const QString source = quelleZu(fallname());
    if (source.isEmpty())
        return refuse(QStringLiteral("Die Datei \"%1\" enthält kein Fahrtenbuch.").arg(QFileInfo(fallname()).fileName()));
    FabuGlobal* active = GetFabuGlobal(1);
    const QString target = active ? active->databasePath() : QString();
    if (target.isEmpty())
        return refuse(QStringLiteral("Es ist kein Fahrtenbuch eingerichtet, in das übernommen werden kann."));
    // A takeover puts a new file in the place of the target, so the target cannot at the same time
    // be the logbook that is read from.
    if (samePath(source, target))
        return refuse(QStringLiteral("Die gewählte Datei ist das aktuelle Fahrtenbuch."));
    FabuGlobal old(source);
    if (!old.GetDBConnectFabu_Ptr())
        return refuse(QStringLiteral("Das Fahrtenbuch \"%1\" lässt sich nicht öffnen.").arg(QFileInfo(source).fileName()));
    const QList<FabuGlobal::Fahrzeug> vehicles = old.fahrzeuge();
    QString rows;
    // The mileage listed here is the same value that uebernahme() enters as the opening mileage of
    // the new logbook. Plates are escaped, since the text is markup.
    for (const FabuGlobal::Fahrzeug& v : vehicles)
        rows += QStringLiteral("<li>%1: letzter Kilometerstand %2</li>").arg(shown(v.kennzeichen)).arg(old.letzterKilometerstand(v));
    setText("fd_Quelle", source);
    setText("fd_QuelleInfo",
            QStringLiteral("<p>Übernommen wird aus <b>%1</b>: %2, %3, %4, %5 und %6.</p>%7")
                .arg(shown(QFileInfo(source).fileName()), count(vehicles.size(), "Fahrzeug", "Fahrzeuge"),
                     count(old.fahrer().size(), "Fahrer", "Fahrer"), count(old.orte().size(), "Ort", "Orte"),
                     count(old.routen().size(), "Route", "Routen"), count(old.zwecke().size(), "Fahrtzweck", "Fahrtzwecke"))
                .arg(rows.isEmpty() ? QString() : QStringLiteral("<ul>") + rows + QStringLiteral("</ul>")));
    setText("fd_ZielInfo",
            QFileInfo(target).isFile()
                ? QStringLiteral("<p>Das neue Fahrtenbuch ersetzt <b>%1</b>. Das bisherige Fahrtenbuch wird daneben mit "
                                 "Datum und Uhrzeit im Namen aufbewahrt.</p>")
                      .arg(shown(QDir::toNativeSeparators(target)))
                : QStringLiteral("<p>Das neue Fahrtenbuch wird als <b>%1</b> angelegt.</p>").arg(shown(QDir::toNativeSeparators(target))));
    return true;
}

// Builds the new logbook completely in a file of its own and only then puts it in the place of the
// current one. Until the final rename the target keeps its name and contents, so each earlier
// failure just removes the unfinished file. fd_Zusammenfassung holds the result afterwards, or the
// reason for the failure; mitMeldung decides whether a failure is also shown in a message box.
bool FabuDueassiDialog_::uebernahme(bool mitMeldung)
{
    QString why;
    const auto failed = [&](const QString& reason) {
        setText("fd_Zusammenfassung", reason);
        if (mitMeldung)
            kltMessageError(nullptr,
                            QStringLiteral("Die Übernahme des Fahrtenbuchs ist fehlgeschlagen: %1\nIhr bisheriges "
                                           "Fahrtenbuch bleibt unverändert.")
                                .arg(KltServices::literalText(reason)),
                            false, QStringLiteral("Fehler"));
        return false;
    };
    // The check is repeated because files may have changed since the page was left. It also
    // guarantees what follows: with no logbook set up it refuses, so active is not null and the
    // target path is not empty.
    if (!pruefeQuelle(&why))
        return failed(why);
    FabuGlobal* active = GetFabuGlobal(1);
    const QString target = active->databasePath();
    // The new file lies beside the target, because rename() can only replace a file within the
    // same file system. A leftover from an interrupted run is removed first, or its rows would end
    // up in the new logbook.
    const QString fresh = target + QStringLiteral(".neu");
    QFile::remove(fresh);

    FabuGlobal old(text("fd_Quelle"));
    const bool withPlaces = flag("fd_Orte");
    const bool withRoutes = flag("fd_Routen");
    int vehicles = 0, drivers = 0, places = 0, routes = 0, purposes = 0;
    {
        FabuGlobal out(fresh);
        if (!out.createCostTables() || !out.transaction()) {
            out.close();
            QFile::remove(fresh);
            return failed(QStringLiteral("Das neue Fahrtenbuch lässt sich nicht anlegen."));
        }
        bool ok = true;
        // Rows get new ids in the new file, so references have to be translated from old to new.
        // Drivers are therefore copied before the vehicles that name one as standard driver.
        QHash<int, int> driverOf;
        if (flag("fd_Fahrer"))
            for (const FabuGlobal::Fahrer& d : old.fahrer()) {
                const int id = out.add(d);
                ok = ok && id > 0;
                driverOf.insert(d.id, id);
                ++drivers;
            }
        if (flag("fd_Fahrzeuge"))
            for (FabuGlobal::Fahrzeug v : old.fahrzeuge()) {
                // The new year starts where the old one ended.
                v.anfangskilometerstand = old.letzterKilometerstand(v);
                // If the drivers are not taken over, the map is empty and value() gives 0, so no
                // vehicle points to a driver id that does not exist in the new file.
                v.standardFahrer = driverOf.value(v.standardFahrer);
                ok = ok && out.add(v) > 0;
                ++vehicles;
            }
        // Routes lead from place to place: with routes, their places come too.
        QHash<int, int> placeOf;
        // Holds the places that routes refer to. With places unticked and one route from 3 to 7,
        // only places 3 and 7 are copied; if they become 1 and 2, the route is stored as 1 to 2.
        QSet<int> needed;
        const QList<FabuGlobal::Route> oldRoutes = withRoutes ? old.routen() : QList<FabuGlobal::Route>();
        for (const FabuGlobal::Route& r : oldRoutes)
            needed << r.start << r.ziel;
        for (const FabuGlobal::Ort& o : old.orte()) {
            if (!withPlaces && !needed.contains(o.id))
                continue;
            const int id = out.add(o);
            ok = ok && id > 0;
            placeOf.insert(o.id, id);
            ++places;
        }
        // Routes come after the places, since both of their ends are translated through placeOf.
        for (FabuGlobal::Route r : oldRoutes) {
            r.start = placeOf.value(r.start);
            r.ziel = placeOf.value(r.ziel);
            ok = ok && out.add(r) > 0;
            ++routes;
        }
        if (flag("fd_Zwecke"))
            for (const FabuGlobal::Zweck& z : old.zwecke()) {
                ok = ok && out.add(z) > 0;
                ++purposes;
            }
        // The copying loops run to their end even after a failed add(); the failure is remembered
        // in ok and dealt with here once. The file must be closed before it is removed.
        if (!ok || !out.commit()) {
            out.rollback();
            out.close();
            QFile::remove(fresh);
            return failed(QStringLiteral("Das neue Fahrtenbuch ließ sich nicht schreiben."));
        }
        out.close();
    }
    old.close();

    // The former logbook is kept under a dated name as well (a second name
    // of the same file, or a copy where the medium has no such names); then
    // the new one takes its place in one step, so the logbook's name never
    // stands empty.
    active->Clear();
    QString kept;
    if (QFileInfo::exists(target)) {
        kept = target + QStringLiteral(".bis-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        // link() gives the existing file a second name without copying its contents. The rename
        // below then moves only the name of the target to the new file, and the former contents
        // stay reachable under the dated name.
        if (::link(QFile::encodeName(target).constData(), QFile::encodeName(kept).constData()) != 0
            && !KltSafeFile::copy(target, kept)) {
            QFile::remove(fresh);
            return failed(QStringLiteral("Das bisherige Fahrtenbuch lässt sich nicht beiseitelegen."));
        }
    }
    // rename() replaces an existing target in one step. If it fails, the target is still the
    // former logbook, so the additional name or copy is no longer needed and is removed together
    // with the new file.
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(target).constData()) != 0) {
        if (!kept.isEmpty())
            QFile::remove(kept);
        QFile::remove(fresh);
        return failed(QStringLiteral("Das neue Fahrtenbuch lässt sich nicht an seinen Platz legen."));
    }
    KltSafeFile::syncFolder(QFile::encodeName(QFileInfo(target).absolutePath()));
    QString summary = QStringLiteral("Übernommen: %1, %2, %3, %4, %5.")
                          .arg(count(vehicles, "Fahrzeug", "Fahrzeuge"), count(drivers, "Fahrer", "Fahrer"),
                               count(places, "Ort", "Orte"), count(routes, "Route", "Routen"),
                               count(purposes, "Fahrtzweck", "Fahrtzwecke"));
    // kept is empty when there was no logbook at the target path; the summary then has no former
    // file to mention.
    if (!kept.isEmpty())
        summary += QStringLiteral("\nDas bisherige Fahrtenbuch liegt unter %1.").arg(QDir::toNativeSeparators(kept));
    setText("fd_Zusammenfassung", summary);
    kx_logInfo(QStringLiteral("Fahrtenbuch übernommen aus %1").arg(text("fd_Quelle")));
    return true;
}

FabuDueassiDialog::FabuDueassiDialog(QWidget* parent)
    : kxWizzardDialog(parent, QStringLiteral("Datenübernahmeassistent Fahrtenbuch"), QStringLiteral("Jetzt übernehmen"))
{
}

bool FabuDueassiPage00::tryToReadXml()
{
    const bool ok = FabuAssiPage::tryToReadXml();
    addFileButton(QStringLiteral("fd_Fallname"), QStringLiteral("Fahrtenbuch des Vorjahres auswählen"),
                  QStringLiteral("Fahrtenbücher (*.mdb *.sqlite *.db *.quonfab);;Alle Dateien (*)"));
    return ok;
}

// A refused source is reported as a hint and keeps the user on the page. The reason contains a
// file name and therefore goes through literalText(). Without the expected record the page cannot
// be left either.
bool FabuDueassiPage00::eingabeOk()
{
    if (!FabuAssiPage::eingabeOk())
        return false;
    auto* record = dynamic_cast<FabuDueassiDialog_*>(GetEditDaten());
    QString why;
    if (record && !record->pruefeQuelle(&why)) {
        kltMessageHinweis(this, KltServices::literalText(why), false, QStringLiteral("Hinweis"));
        return false;
    }
    return record != nullptr;
}

// Reacts to the link "programmwahl" only and ends the wizard with the result 128, which whoever
// opened the wizard has to know. Other links are ignored.
void FabuDueassiPage00::slot_doLink(const QString& link)
{
    // The user wants another part of the program instead of a takeover.
    if (link == QLatin1String("programmwahl"))
        if (auto* frame = dynamic_cast<kxWizzardDialog*>(wizzard()))
            frame->endWith(128);
}

// Checks the source again each time the page is shown, so the texts fit the current state of the
// files. A refusal is displayed in place of the source information and kept in m_error, which
// eingabeOk() uses to block the way forward. m_error is cleared first so that an earlier refusal
// does not linger.
void FabuDueassiPage01::initBeforeShow()
{
    m_error.clear();
    if (auto* record = dynamic_cast<FabuDueassiDialog_*>(GetEditDaten()))
        if (!record->pruefeQuelle(&m_error))
            record->setText("fd_QuelleInfo", QStringLiteral("<p><b>%1</b></p>").arg(shown(m_error)));
    FabuAssiPage::initBeforeShow();
}

bool FabuDueassiPage01::eingabeOk()
{
    if (!FabuAssiPage::eingabeOk())
        return false;
    if (!m_error.isEmpty()) {
        kltMessageHinweis(this, KltServices::literalText(m_error), false, QStringLiteral("Hinweis"));
        return false;
    }
    return true;
}

// Writes a preview of the ticked parts into fd_Zusammenfassung, the variable that uebernahme()
// later overwrites with the outcome. It is rebuilt on each showing, as the user may have gone back
// and changed the ticks.
void FabuDueassiPage03::initBeforeShow()
{
    if (auto* record = dynamic_cast<FabuDueassiDialog_*>(GetEditDaten())) {
        QStringList parts;
        // Pairs each tick variable with its wording in the preview. A further part needs its
        // variable in the record's constructor too, because flag() gives false for an unknown name
        // and the part would silently be left out.
        const char* const names[][2] = {{"fd_Fahrzeuge", "die Fahrzeuge mit ihrem letzten Kilometerstand"},
                                        {"fd_Fahrer", "die Fahrer"},
                                        {"fd_Orte", "die Orte"},
                                        {"fd_Routen", "die Routen"},
                                        {"fd_Zwecke", "die Fahrtzwecke"}};
        for (const auto& n : names)
            if (record->flag(n[0]))
                parts << QString::fromUtf8(n[1]);
        record->setText("fd_Zusammenfassung",
                        parts.isEmpty() ? QStringLiteral("<p>Es wird ein leeres Fahrtenbuch angelegt.</p>")
                                        : QStringLiteral("<p>In das neue Fahrtenbuch werden übernommen: %1.</p>")
                                              .arg(parts.join(QStringLiteral(", "))));
    }
    FabuAssiPage::initBeforeShow();
}
