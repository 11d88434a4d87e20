#include "fabuxml.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace FabuXml {

namespace {

struct Reader {
    QXmlStreamReader& xml;
    QString error;

    bool fail(const QString& why)
    {
        if (error.isEmpty())
            error = QStringLiteral("Zeile %1: %2").arg(xml.lineNumber()).arg(why);
        return false;
    }
    QString attr(const char* name) const { return xml.attributes().value(QLatin1String(name)).toString().trimmed(); }
    bool has(const char* name) const { return xml.attributes().hasAttribute(QLatin1String(name)); }
    // A whole number from min to max; an absent attribute answers fallback.
    bool number(const char* name, qint64 min, qint64 max, qint64 fallback, qint64* out)
    {
        if (!has(name)) {
            *out = fallback;
            return true;
        }
        bool ok = false;
        const qint64 v = attr(name).toLongLong(&ok);
        if (!ok || v < min || v > max)
            return fail(QStringLiteral("\"%1\" ist keine gültige Zahl: %2").arg(QLatin1String(name), attr(name)));
        *out = v;
        return true;
    }
    bool moment(const char* name, QDateTime* out)
    {
        const QDateTime t = QDateTime::fromString(attr(name), QStringLiteral("yyyy-MM-dd'T'HH:mm"));
        if (!t.isValid())
            return fail(QStringLiteral("\"%1\" ist kein Zeitpunkt der Form JJJJ-MM-TTTHH:MM: %2")
                            .arg(QLatin1String(name), attr(name)));
        *out = t;
        return true;
    }
    bool ref(const char* name, QString* out)
    {
        *out = attr(name);
        static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
        if (!valid.match(*out).hasMatch())
            return fail(QStringLiteral("\"%1\" ist keine gültige Kennung: %2").arg(QLatin1String(name), *out));
        return true;
    }
    // Texts of the file are kept to a sensible length.
    QString text(const char* name, int max = 200) const { return attr(name).left(max); }
};

// "45.10", "45,1", "45": cents; negative or malformed amounts are refused.
bool cents(const QString& text, qint64* out)
{
    static const QRegularExpression amount(QStringLiteral("^(\\d{1,9})(?:[.,](\\d{1,2}))?$"));
    const QRegularExpressionMatch m = amount.match(text);
    if (!m.hasMatch())
        return false;
    QString fraction = m.captured(2);
    while (fraction.size() < 2)
        fraction += QLatin1Char('0');
    *out = m.captured(1).toLongLong() * 100 + fraction.toLongLong();
    return true;
}

} // namespace

QString plateKey(const QString& kennzeichen)
{
    QString key = kennzeichen.toUpper();
    key.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    return key;
}

bool parse(const QByteArray& bytes, Inhalt* out, QString* error)
{
    Inhalt content;
    QXmlStreamReader xml(bytes);
    Reader r{xml, QString()};
    QHash<QString, int> vehicles;
    QHash<QString, int> drivers;
    int entries = 0;
    bool root = false;
    const auto done = [&](bool ok) {
        if (!ok) {
            if (error)
                *error = r.error.isEmpty() ? QStringLiteral("Die Datei ist kein Fahrtenbuch.") : r.error;
            if (out)
                *out = Inhalt();
            return false;
        }
        if (out)
            *out = content;
        return true;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isDTD())
            return done(r.fail(QStringLiteral("Dokumenttypen werden nicht gelesen.")));
        if (!xml.isStartElement())
            continue;
        const QStringRef name = xml.name();
        if (!root) {
            if (name != QLatin1String("fahrtenbuch"))
                return done(r.fail(QStringLiteral("Die Datei ist kein Fahrtenbuch (Element \"fahrtenbuch\" fehlt).")));
            if (r.attr("version") != QLatin1String("1"))
                return done(r.fail(QStringLiteral("Version %1 des Fahrtenbuchs wird nicht gelesen.").arg(r.attr("version"))));
            root = true;
            continue;
        }
        if (++entries > MaxEntries)
            return done(r.fail(QStringLiteral("Die Datei enthält zu viele Einträge.")));
        if (name == QLatin1String("fahrzeug")) {
            Fahrzeug v;
            qint64 art = 0;
            if (!r.ref("id", &v.ref) || !r.number("art", 0, 5, 0, &art)
                || !r.number("kilometerstand", 0, 9999999, 0, &v.daten.anfangskilometerstand))
                return done(false);
            v.daten.kennzeichen = r.text("kennzeichen", 20);
            if (v.daten.kennzeichen.isEmpty())
                return done(r.fail(QStringLiteral("Ein Fahrzeug ohne Kennzeichen.")));
            v.daten.art = int(art);
            v.daten.marke = r.text("marke");
            if (vehicles.contains(v.ref))
                return done(r.fail(QStringLiteral("Das Fahrzeug \"%1\" ist doppelt.").arg(v.ref)));
            vehicles.insert(v.ref, content.fahrzeuge.size());
            content.fahrzeuge << v;
        } else if (name == QLatin1String("fahrer")) {
            Fahrer d;
            if (!r.ref("id", &d.ref))
                return done(false);
            d.daten.name = r.text("name");
            d.daten.vorname = r.text("vorname");
            d.daten.strasse = r.text("strasse");
            d.daten.plz = r.text("plz", 10);
            d.daten.ort = r.text("ort");
            if (d.daten.name.isEmpty())
                return done(r.fail(QStringLiteral("Ein Fahrer ohne Namen.")));
            if (drivers.contains(d.ref))
                return done(r.fail(QStringLiteral("Der Fahrer \"%1\" ist doppelt.").arg(d.ref)));
            drivers.insert(d.ref, content.fahrer.size());
            content.fahrer << d;
        } else if (name == QLatin1String("fahrt")) {
            Fahrt t;
            qint64 art = 0;
            if (!r.ref("fahrzeug", &t.fahrzeugRef) || !r.number("art", 0, 8, 0, &art)
                || !r.moment("abfahrt", &t.daten.abfahrt) || !r.moment("ankunft", &t.daten.ankunft)
                || !r.number("kmabfahrt", 0, 9999999, -1, &t.daten.kmAbfahrt)
                || !r.number("kmankunft", 0, 9999999, -1, &t.daten.kmAnkunft))
                return done(false);
            if (!vehicles.contains(t.fahrzeugRef))
                return done(r.fail(QStringLiteral("Die Fahrt nennt das unbekannte Fahrzeug \"%1\".").arg(t.fahrzeugRef)));
            if (r.has("fahrer")) {
                if (!r.ref("fahrer", &t.fahrerRef))
                    return done(false);
                if (!drivers.contains(t.fahrerRef))
                    return done(r.fail(QStringLiteral("Die Fahrt nennt den unbekannten Fahrer \"%1\".").arg(t.fahrerRef)));
            }
            if (t.daten.kmAbfahrt < 0 || t.daten.kmAnkunft < 0)
                return done(r.fail(QStringLiteral("Eine Fahrt ohne Kilometerstand.")));
            if (t.daten.kmAnkunft < t.daten.kmAbfahrt)
                return done(r.fail(QStringLiteral("Der Kilometerstand bei Ankunft liegt unter dem bei Abfahrt.")));
            if (t.daten.ankunft < t.daten.abfahrt)
                return done(r.fail(QStringLiteral("Die Ankunft liegt vor der Abfahrt.")));
            t.daten.art = int(art);
            t.start = r.text("start");
            t.ziel = r.text("ziel");
            t.daten.ueber = r.text("ueber");
            t.daten.zweck = r.text("zweck");
            content.fahrten << t;
        } else if (name == QLatin1String("beleg")) {
            Beleg b;
            if (!r.ref("fahrzeug", &b.fahrzeugRef))
                return done(false);
            if (!vehicles.contains(b.fahrzeugRef))
                return done(r.fail(QStringLiteral("Der Beleg nennt das unbekannte Fahrzeug \"%1\".").arg(b.fahrzeugRef)));
            b.datum = QDate::fromString(r.attr("datum"), Qt::ISODate);
            if (!b.datum.isValid())
                return done(r.fail(QStringLiteral("\"datum\" ist kein Datum der Form JJJJ-MM-TT: %1").arg(r.attr("datum"))));
            if (!cents(r.attr("betrag"), &b.cents))
                return done(r.fail(QStringLiteral("\"betrag\" ist kein Betrag: %1").arg(r.attr("betrag"))));
            b.bezeichnung = r.text("bezeichnung");
            content.belege << b;
        } else {
            return done(r.fail(QStringLiteral("Unbekanntes Element \"%1\".").arg(name.toString())));
        }
        xml.skipCurrentElement();
    }
    if (xml.hasError())
        return done(r.fail(QStringLiteral("Die Datei ist kein gültiges XML: %1").arg(xml.errorString())));
    if (!root)
        return done(r.fail(QStringLiteral("Die Datei ist leer.")));
    return done(true);
}

bool read(const QString& path, Inhalt* out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Die Datei lässt sich nicht öffnen: %1").arg(f.errorString());
        if (out)
            *out = Inhalt();
        return false;
    }
    if (f.size() > MaxFileSize) {
        if (error)
            *error = QStringLiteral("Die Datei ist zu groß für ein Fahrtenbuch.");
        if (out)
            *out = Inhalt();
        return false;
    }
    return parse(f.readAll(), out, error);
}

} // namespace FabuXml
