/*
 * Holds one tax computation as a set of named variables, together with its assessment alternatives
 * and the computation of the next year, which are TSteuer objects themselves. TaxCalc::berechne
 * works on the object, and the getters afterwards read results back by name, taking a missing
 * variable as zero. The same tree can be copied deeply, written as XML, read back and compared
 * with another one. Reading and comparing build a separate object first, so a failed import leaves
 * this one as it was.
 */
#include "tsteuer.h"

#include "berechnung.h"
#include "tarif.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

#include <algorithm>

TSteuer::TSteuer() : Varlist(QStringLiteral("TSteuer")) {}

TSteuer::~TSteuer()
{
    clearMulti();
}

void TSteuer::clearMulti()
{
    // The array owns its raw pointers. Setting each to null after the delete lets copyFrom refill
    // the slots and the destructor call this again without a double delete.
    for (TSteuer*& alt : MultiSteuerPtr) {
        delete alt;
        alt = nullptr;
    }
}

// Replaces the whole content. Variables are rebuilt with this object as their owner instead of
// being shared, so each Variable pointer fetched from this object earlier is dangling afterwards.
// The source must not be this object itself, since its variables would be cleared before they are
// read; operator= checks for that.
void TSteuer::copyFrom(const TSteuer& other, bool mitMulti)
{
    m_vars.clear();
    for (const auto& [name, var] : other.m_vars)
        m_vars[name] = std::make_unique<Variable>(this, name, 0, var->value());
    m_grunddaten = other.m_grunddaten;
    // The old alternatives and next year go even when mitMulti is false, as they belong to the
    // values just replaced.
    clearMulti();
    m_naechstesJahr.reset();
    if (!mitMulti)
        return;
    for (std::size_t i = 0; i < MultiSteuerPtr.size(); ++i)
        if (other.MultiSteuerPtr[i])
            MultiSteuerPtr[i] = other.MultiSteuerPtr[i]->deepCopy().release();
    if (other.m_naechstesJahr)
        m_naechstesJahr = other.m_naechstesJahr->deepCopy();
}

TSteuer& TSteuer::operator=(const TSteuer& other)
{
    // The flag of the target decides whether alternatives and the next year come along, not that
    // of the source, and copyFrom leaves the flag unchanged. deepCopy takes them regardless of it.
    if (this != &other)
        copyFrom(other, m_copyMitMannFrau);
    return *this;
}

std::unique_ptr<TSteuer> TSteuer::deepCopy() const
{
    auto copy = std::make_unique<TSteuer>();
    copy->copyFrom(*this, true);
    return copy;
}

QString TSteuer::normalizeName(const QString& name, const QString& path)
{
    // Most names are dotted already: no copy for them.
    if (path.isEmpty() && !name.contains(QLatin1Char('\\')) && !name.endsWith(QLatin1Char('.')))
        return name;
    // Example: name "Eingabe\Betrag\" with path "Sonderausgaben" becomes
    // "Sonderausgaben.Eingabe.Betrag". A name made of separators alone ends up empty, which getVar
    // answers with null.
    QString full = path.isEmpty() ? name : path + QLatin1Char('.') + name;
    full.replace(QLatin1Char('\\'), QLatin1Char('.'));
    while (full.endsWith(QLatin1Char('.')))
        full.chop(1);
    return full;
}

Variable* TSteuer::getVar(const QString& name, const QString& path, bool create)
{
    const QString key = normalizeName(name, path);
    if (key.isEmpty())
        return nullptr;
    auto it = m_vars.find(key);
    if (it != m_vars.end())
        return it->second.get();
    // A plain lookup must not add an entry, because each entry of m_vars is written to the XML
    // tree and would show up as a difference in comparisons.
    if (!create)
        return nullptr;
    auto& slot = m_vars[key];
    // The map keeps ownership; callers get a borrowed pointer that lasts until the variables are
    // cleared by copyFrom or the object ends.
    slot = std::make_unique<Variable>(this, key, 0, DatenTyp());
    return slot.get();
}

void TSteuer::setWert(const QString& name, const DatenTyp& value)
{
    // The name must hold more than separators, as getVar returns null for an empty key even with
    // create set.
    getVar(name, QString(), true)->setValue(value);
}

EuroType TSteuer::euro(const QString& name) const
{
    auto it = m_vars.find(normalizeName(name));
    if (it == m_vars.end())
        return EuroType::fromCents(0);
    const EuroType e = it->second->toEuro();
    // Missing and null both become 0 cents, so callers can calculate without checks but can't tell
    // an absent variable from a zero one.
    return e.isNull() ? EuroType::fromCents(0) : e;
}

QStringList TSteuer::variablenNamen() const
{
    QStringList names;
    for (const auto& entry : m_vars)
        names.append(entry.first);
    return names;
}

void TSteuer::Steuerberechnung()
{
    TaxCalc::berechne(*this);
}

void TSteuer::SteuerberechnungAlleVeranlagungsarten(bool)
{
    TaxCalc::berechne(*this);
}

double TSteuer::ZahlungErstattungAbschlusszahlung() const
{
    return euro(QStringLiteral("ZahlungErstattungAbschlusszahlung")).toDouble();
}

QPair<double, double> TSteuer::getTeilbetraege() const
{
    return {euro(QStringLiteral("Teilbetrag.Einkommensteuer")).toDouble(),
            euro(QStringLiteral("Teilbetrag.Solidaritaetszuschlag")).toDouble()};
}

int TSteuer::getKirchensteuerKennzeichen() const
{
    auto it = m_vars.find(QStringLiteral("KirchensteuerKennzeichen"));
    return it == m_vars.end() ? 0 : it->second->toInt();
}

// Starts from fixed defaults per code, lets values stored by the computation replace them, and
// last adds flag 16. A code without default or stored values gets thresholds of 0.
int TSteuer::get_delta_Schwellwert(int deltaCode, int person, double& schwelle1, double& schwelle2) const
{
    int flags = 0;
    schwelle1 = schwelle2 = 0.0;
    switch (deltaCode) {
    case 1:
        schwelle1 = schwelle2 = 1000.0;  // §9a Satz 1 Nr. 1a
        flags = 1;
        break;
    case 51:
        schwelle1 = schwelle2 = 6000.0;  // §35a(3): 20 % up to 1,200 €
        flags = 2;
        break;
    case 50:
        schwelle1 = schwelle2 = 20000.0;  // §35a(2): 20 % up to 4,000 €
        flags = 2;
        break;
    default:
        break;
    }
    // The computation writes where each category's change starts or stops
    // to count (platform/taxcalc/berechnung.cpp).
    const QString pre = QStringLiteral("Schieber.Code%1[%2].").arg(deltaCode).arg(person);
    // The Flags entry decides for all three values: when it exists, the defaults are dropped, and
    // a threshold stored without a value reads as 0 instead of the default. For code 51 and person
    // 0 the key is "Schieber.Code51[0].Flags".
    const auto gespeichert = m_vars.find(pre + QStringLiteral("Flags"));
    if (gespeichert != m_vars.end()) {
        flags = gespeichert->second->toInt();
        schwelle1 = euro(pre + QStringLiteral("Schwelle1")).toDouble();
        schwelle2 = euro(pre + QStringLiteral("Schwelle2")).toDouble();
    }
    // Deductions and reductions save nothing without a tariff tax; more
    // wages or other income can raise it from nothing.
    const bool einkunft = deltaCode == 0 || deltaCode == 3 || deltaCode == 4 || (deltaCode >= 30 && deltaCode <= 33);
    // Comes after the stored flags so that it applies to them too: code 51 with flags 2 and no
    // tariff tax returns 18. A missing tax variable reads as zero and sets the flag as well.
    if (!einkunft && euro(QStringLiteral("TariflicheEinkommensteuer")).cents() == 0)
        flags |= 16;
    return flags;
}

QStringList TSteuer::nichtBeruecksichtigt() const
{
    QStringList out;
    for (const auto& [name, var] : m_vars)
        if (name.startsWith(QLatin1String("NichtBeruecksichtigt.")))
            out.append(var->toQString());
    return out;
}

namespace {

// Writes into the element the caller has just opened; the attributes must come before the first
// child element, or the stream writer can't attach them to it.
void writeSteuer(QXmlStreamWriter& w, const TSteuer& t, bool mitAlternativen, bool mitNaechstemJahr)
{
    w.writeAttribute(QStringLiteral("jahr"), QString::number(t.Grunddaten().getJahr()));
    w.writeAttribute(QStringLiteral("veranlagungsart"), QString::number(t.Grunddaten().getVeranlagungsart()));
    w.writeAttribute(QStringLiteral("wahlrecht"), t.Grunddaten().getBesondereVeranlagungMoeglich() ? "1" : "0");
    w.writeAttribute(QStringLiteral("leer"), t.Grunddaten().IstLeer() ? "1" : "0");
    // getVar isn't const, but the names come from the object itself and create stays false, so
    // nothing is added or changed.
    auto& mt = const_cast<TSteuer&>(t);
    for (const QString& name : t.variablenNamen()) {
        w.writeStartElement(QStringLiteral("v"));
        w.writeAttribute(QStringLiteral("n"), name);
        w.writeAttribute(QStringLiteral("w"), mt.getVar(name)->toStorageText());
        w.writeEndElement();
    }
    if (mitAlternativen) {
        for (std::size_t i = 0; i < t.MultiSteuerPtr.size(); ++i) {
            if (!t.MultiSteuerPtr[i])
                continue;
            w.writeStartElement(QStringLiteral("multi"));
            // Empty slots are skipped, so the index is needed to put each alternative back into
            // its own slot on reading.
            w.writeAttribute(QStringLiteral("i"), QString::number(i));
            // Both switches are off here, which limits the tree to one level: alternatives and
            // next years nested inside an alternative aren't written.
            writeSteuer(w, *t.MultiSteuerPtr[i], false, false);
            w.writeEndElement();
        }
    }
    if (mitNaechstemJahr && t.naechstesJahr()) {
        w.writeStartElement(QStringLiteral("naechstesjahr"));
        writeSteuer(w, *t.naechstesJahr(), false, false);
        w.writeEndElement();
    }
}

// Counterpart of writeSteuer, calling itself for nested computations and adding their variables to
// the same count. On false, t may be half filled, so callers pass a temporary object. Elements
// with other tag names are skipped.
bool readSteuer(const QDomElement& e, TSteuer& t, int* count)
{
    t.Grunddaten().setJahr(e.attribute(QStringLiteral("jahr")).toInt());
    t.Grunddaten().setVeranlagungsart(e.attribute(QStringLiteral("veranlagungsart"), QStringLiteral("1")).toInt());
    t.Grunddaten().setBesondereVeranlagungMoeglich(e.attribute(QStringLiteral("wahlrecht")) == QLatin1String("1"));
    t.Grunddaten().setLeer(e.attribute(QStringLiteral("leer")) == QLatin1String("1"));
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == QLatin1String("v")) {
            bool ok = false;
            const DatenTyp value = DatenTyp::fromStorageText(c.attribute(QStringLiteral("w")), &ok);
            Variable* v = t.getVar(c.attribute(QStringLiteral("n")), QString(), true);
            // Refuses an unreadable value and also an empty name, for which getVar returns null.
            if (!ok || !v)
                return false;
            v->setValue(value);
            ++*count;
        } else if (c.tagName() == QLatin1String("multi")) {
            const int i = c.attribute(QStringLiteral("i")).toInt();
            // The index comes from the text and must be checked before it addresses the array; a
            // missing or non-numeric one reads as 0.
            if (i < 0 || i >= int(t.MultiSteuerPtr.size()))
                return false;
            auto alt = std::make_unique<TSteuer>();
            if (!readSteuer(c, *alt, count))
                return false;
            // A repeated index replaces the earlier alternative, which has to be freed first.
            // Until release the unique_ptr holds the new one, so a failed read leaks nothing.
            delete t.MultiSteuerPtr[std::size_t(i)];
            t.MultiSteuerPtr[std::size_t(i)] = alt.release();
        } else if (c.tagName() == QLatin1String("naechstesjahr")) {
            auto next = std::make_unique<TSteuer>();
            if (!readSteuer(c, *next, count))
                return false;
            t.setNaechstesJahr(std::move(next));
        }
    }
    return true;
}

} // namespace

QString TSteuer::writeDOMTree(bool mitAlternativen, bool mitNaechstemJahr) const
{
    QString out;
    QXmlStreamWriter w(&out);
    // Formatting puts every element on a line of its own, which compareDOMTree needs to report
    // differences line by line.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("tsteuer"));
    // importXMLData accepts exactly this root name and format number, so a change here has to be
    // made there too.
    w.writeAttribute(QStringLiteral("format"), QStringLiteral("1"));
    writeSteuer(w, *this, mitAlternativen, mitNaechstemJahr);
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool TSteuer::compareDOMTree(const QString& xml, QStringList* differences) const
{
    TSteuer other;
    QString info;
    if (!other.importXMLData(XmlQuon, xml, &info)) {
        if (differences)
            differences->append(info);
        return false;
    }
    // The given text is imported and written again rather than compared directly, so blanks, line
    // breaks and attribute order in it don't count as differences.
    const QString mine = writeDOMTree();
    const QString theirs = other.writeDOMTree();
    if (mine == theirs)
        return true;
    if (differences) {
        const QStringList a = mine.split(QLatin1Char('\n'));
        const QStringList b = theirs.split(QLatin1Char('\n'));
        // Lines are matched by presence, not position: a changed variable appears twice, once as
        // "aktuell" with this object's value and once as "Referenz" with the other. Lines that
        // merely moved give false with nothing listed.
        for (const QString& line : a)
            if (!b.contains(line))
                differences->append(QStringLiteral("aktuell: ") + line.trimmed());
        for (const QString& line : b)
            if (!a.contains(line))
                differences->append(QStringLiteral("Referenz: ") + line.trimmed());
    }
    return false;
}

bool TSteuer::importXMLData(int kind, const QString& text, QString* info)
{
    auto say = [info](const QString& s) {
        if (info)
            *info = s;
    };
    if (kind != XmlQuon) {
        say(QStringLiteral("Dieses XML-Format kann nicht eingelesen werden."));
        return false;
    }
    QDomDocument doc;
    QString error;
    int line = 0;
    if (!doc.setContent(text, &error, &line)) {
        say(QStringLiteral("Die Datei ist kein gültiges XML (Zeile %1: %2).").arg(line).arg(error));
        return false;
    }
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("tsteuer") || root.attribute(QStringLiteral("format")) != QLatin1String("1")) {
        say(QStringLiteral("Die Datei enthält keine Steuerberechnung."));
        return false;
    }
    // Reads into a temporary and copies only after complete success, so a bad value deep in the
    // tree leaves this object untouched.
    TSteuer read;
    int count = 0;
    if (!readSteuer(root, read, &count)) {
        say(QStringLiteral("Die Steuerberechnung enthält einen ungültigen Wert."));
        return false;
    }
    copyFrom(read, true);
    // A valid tree without variables still succeeds and replaces the content, but leaves the
    // message empty.
    say(count ? QStringLiteral("%1 Steuervariablen gelesen.").arg(count) : QString());
    return true;
}

EuroType TSteuer::SonderausgabenVerbleibenderVorwegabzug(EuroType& vorwegabzug, EuroType& kuerzung,
                                                         EuroType& verbleibend, EuroType& abziehbar) const
{
    // §10(4a) Satz 1 EStG: the pre-deduction of the old law per year, for
    // one person (twice that for a joint assessment); none from 2020.
    const bool gemeinsam = m_grunddaten.IstVeranlagungsartAbgabe(2);
    // Example in cents for a couple in 2018: 600 * 100 * 2 = 120000. With counted wages of 5,000 €
    // the reduction is 80000 and 40000 remain; contributions of 300 € then make 30000 deductible,
    // while the return value is the remaining 40000.
    const qint64 vorweg = Tarif::vorwegabzug(m_grunddaten.getJahr()) * 100 * (gemeinsam ? 2 : 1);
    // Reduced by 16 % of the wages of everyone whose employer paid towards
    // their old-age provision (§10(3) Satz 2 a.F., §3 Nr. 62).
    qint64 loehne = 0, vorsorge = 0;
    for (int i = 0; i < 2; ++i) {  // the second card is empty unless a couple is computed
        const QString karte = QStringLiteral("Lohnsteuerkarte[%1].").arg(i);
        // The employer's share decides only whether the wage counts towards the reduction; the
        // employee's share below counts as a contribution either way. Negative entries are taken
        // as zero throughout, so they can't offset other amounts.
        if (euro(karte + QStringLiteral("RV_Arbeitgeberanteil")).cents() > 0)
            loehne += std::max<qint64>(0, euro(karte + QStringLiteral("Bruttolohn")).cents());
        vorsorge += std::max<qint64>(0, euro(karte + QStringLiteral("RV_Arbeitnehmeranteil")).cents());
    }
    vorsorge += std::max<qint64>(0, euro(QStringLiteral("Sonderausgaben.Eingabe.Krankenversicherung")).cents())
        + std::max<qint64>(0, euro(QStringLiteral("Sonderausgaben.Eingabe.WeitereVersicherungen")).cents())
        + std::max<qint64>(0, euro(QStringLiteral("Sonderausgaben.Eingabe.Altersvorsorgebeitraege")).cents());
    for (const char* vs : {"Rentenversicherung", "Ruerup", "Pflegeversicherung", "Arbeitslosenversicherung",
                           "Haftpflichtversicherung", "Unfallversicherung", "Lebensversicherung"})
        vorsorge += std::max<qint64>(0, euro(QStringLiteral("Vorsorge.Eingabe.") + QLatin1String(vs)).cents());
    // Capped at the pre-deduction, so the rest can't fall below zero; from 2020 vorweg is 0 and
    // all four results are 0.
    const qint64 kurz = std::min(vorweg, loehne * 16 / 100);
    const qint64 rest = vorweg - kurz;
    vorwegabzug = EuroType::fromCents(vorweg);
    kuerzung = EuroType::fromCents(kurz);
    verbleibend = EuroType::fromCents(rest);
    abziehbar = EuroType::fromCents(std::min(rest, vorsorge));
    return verbleibend;
}
