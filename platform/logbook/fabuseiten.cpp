#include "fabuseiten.h"

#include "fabuglobal.h"

#include <platform/core/datenbase.h>
#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>

#include <QHash>

namespace FabuSeiten {

namespace {

const char* const Root = "Fabu_[M]";

struct Seite {
    int dialog;
    const char* path;
};
const Seite Seiten[] = {
    {0x3610, "FABU[M]\\FZG0001"},   {0x3620, "FABU[M]\\FAHRT0001"}, {0x3630, "FABU[M]\\KOST0001"},
    {0x3640, "FABU[M]\\ORT0001"},   {0x3650, "FABU[M]\\FAHRER0001"},
};

QString fahrzeugart(int art)
{
    // The kinds between car and bicycle are shown by their number.
    return art == 0 ? QStringLiteral("Pkw") : art == 5 ? QStringLiteral("Fahrrad") : QStringLiteral("Art %1").arg(art);
}

QString ortsart(int art)
{
    switch (art) {
    case 1:
        return QStringLiteral("Arbeitsstätte");
    case 2:
        return QStringLiteral("Wohnort");
    default:
        return QStringLiteral("Sonstige");
    }
}

QString km(qint64 v)
{
    return QStringLiteral("%1 km").arg(v);
}

// A new instance below the root with its values in order.
class Writer
{
public:
    Writer(DatenBase* root) : m_root(root) {}
    void add(const char* kind, const QList<QPair<const char*, DatenTyp>>& values)
    {
        const int n = ++m_count[QLatin1String(kind)];
        DatenBase* record = m_root->GetDB(QStringLiteral("%1{%2}").arg(QLatin1String(kind)).arg(n), true);
        if (!record)
            return;
        for (const auto& v : values)
            record->getVar(QLatin1String(v.first), QString(), true)->setValue(v.second);
        ++m_rows;
    }
    int rows() const { return m_rows; }

private:
    DatenBase* m_root;
    QHash<QString, int> m_count;
    int m_rows = 0;
};

} // namespace

QString dialogPath(int dialogId)
{
    for (const Seite& s : Seiten)
        if (s.dialog == dialogId)
            return QString::fromLatin1(s.path);
    return QString();
}

int fuellen(Steuer* steuer, FabuGlobal* fabu)
{
    if (!steuer)
        return -1;
    DatenBase* root = steuer->GetDB(QLatin1String(Root), true);
    if (!root)
        return -1;
    root->removeAllChildren();
    Writer w(root);
    if (!fabu) {
        root->SetSichernNoetig();
        return 0;
    }
    QHash<int, QString> ortName, fahrerName, kennzeichen;
    for (const FabuGlobal::Ort& o : fabu->orte())
        ortName.insert(o.id, o.bezeichnung);
    for (const FabuGlobal::Fahrer& f : fabu->fahrer())
        fahrerName.insert(f.id, (f.vorname + QLatin1Char(' ') + f.name).trimmed());
    for (const FabuGlobal::Fahrzeug& v : fabu->fahrzeuge()) {
        kennzeichen.insert(v.id, v.kennzeichen);
        w.add("Fzg0001_", {{"Kennzeichen", DatenTyp(v.kennzeichen)},
                           {"Fahrzeugart", DatenTyp(fahrzeugart(v.art))},
                           {"Marke", DatenTyp(v.marke)},
                           {"Anfangskilometerstand", DatenTyp(km(v.anfangskilometerstand))},
                           {"Kilometerstand", DatenTyp(km(fabu->letzterKilometerstand(v)))},
                           {"Standardfahrer", DatenTyp(fahrerName.value(v.standardFahrer))}});
    }
    for (const FabuGlobal::Fahrt& t : fabu->fahrten()) {
        const QString ziel = ortName.value(t.ziel);
        w.add("Fahrt0001_", {{"Abfahrt", DatenTyp(t.abfahrt.toString(QStringLiteral("dd.MM.yyyy HH:mm")))},
                             {"Ankunft", DatenTyp(t.ankunft.toString(QStringLiteral("dd.MM.yyyy HH:mm")))},
                             {"Fahrzeug", DatenTyp(kennzeichen.value(t.fahrzeug))},
                             {"Fahrer", DatenTyp(fahrerName.value(t.fahrer))},
                             {"Start", DatenTyp(ortName.value(t.start))},
                             {"Ziel", DatenTyp(t.ueber.isEmpty() ? ziel : ziel + QStringLiteral(" über ") + t.ueber)},
                             {"Zweck", DatenTyp(t.zweck)},
                             {"Kilometerstand", DatenTyp(QStringLiteral("%1 – %2").arg(t.kmAbfahrt).arg(t.kmAnkunft))},
                             {"Strecke", DatenTyp(km(t.kmAnkunft - t.kmAbfahrt))}});
    }
    for (const FabuGlobal::Kosten& k : fabu->kosten())
        w.add("Kost0001_", {{"Datum", DatenTyp(k.datum)},
                            {"Bezeichnung", DatenTyp(k.bezeichnung)},
                            {"Betrag", DatenTyp(EuroType::fromCents(k.cents))},
                            {"Regelmaessig", DatenTyp(QString::fromLatin1(k.vorlage > 0 ? "ja" : "nein"))}});
    for (const FabuGlobal::Ort& o : fabu->orte())
        w.add("Ort0001_", {{"Bezeichnung", DatenTyp(o.bezeichnung)}, {"Ortsart", DatenTyp(ortsart(o.art))}});
    for (const FabuGlobal::Route& r : fabu->routen())
        w.add("Strecke0001_", {{"Von", DatenTyp(ortName.value(r.start))},
                               {"Nach", DatenTyp(ortName.value(r.ziel))},
                               {"Ueber", DatenTyp(r.ueber)},
                               {"Entfernung", DatenTyp(km(r.entfernung))}});
    for (const FabuGlobal::Fahrer& f : fabu->fahrer())
        w.add("Fahrer0001_", {{"Name", DatenTyp(fahrerName.value(f.id))},
                              {"Anschrift", DatenTyp(QStringLiteral("%1, %2 %3").arg(f.strasse, f.plz, f.ort))}});
    root->SetSichernNoetig();
    return w.rows();
}

} // namespace FabuSeiten
