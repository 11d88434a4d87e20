/*
 * Converts assessment data sets to and from text and JSON, holds a certificate's PIN in memory,
 * words error lines and decides whether a filing can be made. A data set's text is read by
 * fromString, which explains a refusal in its error string. The JSON form nests the data in an
 * outer object that also carries that error and the refused text. Both readers answer an empty
 * value on failure, so a half-read assessment does not reach the caller. The readiness check asks
 * for data kind and year, then the block, then the spool, and stops at the first reason.
 */
#include "elsterapi.h"

#include "elsterspool.h"

#include <platform/core/globalinst.h>
#include <platform/core/jsonreader.h>
#include <platform/expressions/parserreplace.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QJsonArray>
#include <QUrl>

namespace ElsterAPI {

QString datenartName(int datenart)
{
    switch (datenart) {
    case DatenartESt: return QStringLiteral("ESt");
    case DatenartUStVA: return QStringLiteral("UStVA");
    case DatenartUSt: return QStringLiteral("USt");
    case DatenartGewSt: return QStringLiteral("GewSt");
    case DatenartLStA: return QStringLiteral("LStA");
    case DatenartZM: return QStringLiteral("ZM");
    case DatenartEinspruch: return QStringLiteral("Einspruch");
    case DatenartBescheidabruf: return QStringLiteral("Bescheidabruf");
    case DatenartBelegabruf: return QStringLiteral("Belegabruf");
    default: return QString();
    }
}

CertificateConfiguration::CertificateConfiguration(const CertificateMedium& medium, const QString& pin)
    : m_medium(medium)
{
    setPin(pin);
}

// QByteArray shares its buffer between copies until one is written. Detaching gives this
// configuration bytes of its own, so that wiping one object overwrites the PIN it holds and leaves
// the other's usable.
CertificateConfiguration::CertificateConfiguration(const CertificateConfiguration& o)
    : m_medium(o.m_medium), m_pin(o.m_pin)
{
    m_pin.detach();
}

CertificateConfiguration& CertificateConfiguration::operator=(const CertificateConfiguration& o)
{
    // Without this test a self-assignment would wipe the PIN before copying it from itself.
    if (this != &o) {
        wipePin();
        m_medium = o.m_medium;
        m_pin = o.m_pin;
        m_pin.detach();
    }
    return *this;
}

CertificateConfiguration::~CertificateConfiguration()
{
    wipePin();
}

void CertificateConfiguration::setPin(const QString& pin)
{
    // The old PIN is overwritten first, because the assignment below would release its buffer with
    // the bytes still in it.
    wipePin();
    m_pin = pin.toUtf8();
}

void CertificateConfiguration::wipePin()
{
    if (!m_pin.isEmpty() && !m_pin.isDetached())
        m_pin.detach();
    // fill keeps the length and overwrites each byte. It has to come before clear, which only lets
    // go of the buffer.
    m_pin.fill('\0');
    m_pin.clear();
}

// Searches in stored order, so the first of several records with the same key wins. A missing key
// and a record with an empty value both look empty to the caller.
QString SteuerbescheidData::wert(const QString& schluessel) const
{
    for (const auto& w : werte)
        if (w.first == schluessel)
            return w.second;
    return QString();
}

namespace {
const char* const DatensatzKopf = "ELSTER-BESCHEIDDATENSATZ 1";

// The encoded text is pure ASCII, so Latin-1 loses nothing. "=" and line breaks are encoded too
// and cannot disturb the line format: key "a=b" with value "c", line break, "d" becomes
// "W:a%3Db=c%0Ad".
QString enc(const QString& v)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(v));
}
// Values are percent-encoded UTF-8; a character written as it is (a file
// made by hand) stays what it is. Kept whole: an encoded zero byte does not
// end the value.
QString dec(const QString& v)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(v.toUtf8());
    return QString::fromUtf8(bytes.constData(), bytes.size());
}
} // namespace

// Writes the header, the fixed fields and then the records in their order. An invalid date gives
// an empty value, which fromString accepts. The native text is not part of this form.
QString SteuerbescheidData::toString() const
{
    QStringList lines{QString::fromLatin1(DatensatzKopf)};
    lines << QStringLiteral("Steuernummer=") + enc(steuernummer) << QStringLiteral("Finanzamt=") + enc(finanzamt)
          << QStringLiteral("Jahr=%1").arg(jahr)
          << QStringLiteral("Bescheiddatum=") + bescheiddatum.toString(Qt::ISODate)
          << QStringLiteral("Ticket=") + enc(ticket) << QStringLiteral("Festgesetzt=%1").arg(festgesetzt);
    for (const auto& w : werte)
        lines << QStringLiteral("W:") + enc(w.first) + QLatin1Char('=') + enc(w.second);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The header must come first, while the fields may follow in any order or be absent and then keep
// their defaults. A repeated fixed field overwrites the earlier one, a repeated "W:" key adds
// another record, and an unknown key refuses the whole text.
SteuerbescheidData SteuerbescheidData::fromString(const QString& text, QString& error)
{
    error.clear();
    SteuerbescheidData d;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.first().trimmed() != QLatin1String(DatensatzKopf)) {
        error = QStringLiteral("Kein ELSTER-Bescheiddatensatz.");
        return d;
    }
    // A text read in the wrong encoding holds replacement characters.
    if (text.contains(QChar::ReplacementCharacter)) {
        error = QStringLiteral("Der Bescheiddatensatz enthält ungültige Zeichen.");
        return d;
    }
    for (int i = 1; i < lines.size(); ++i) {
        // Trimming also removes the carriage return that a file with Windows line ends leaves
        // after the split.
        const QString line = lines.at(i).trimmed();
        // The first "=" separates key and value, so a handwritten value may contain more of them.
        // The test below refuses a line without "=" (-1) as well as one with an empty key (0).
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            error = QStringLiteral("Zeile %1 des Bescheiddatensatzes ist ungültig.").arg(i + 1);
            return SteuerbescheidData();
        }
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        // Stays true for the text fields, which take any value. The number fields clear it when
        // parsing fails, so "Jahr=" is refused, whereas "Bescheiddatum=" passes as an assessment
        // without a date.
        bool ok = true;
        if (key == QLatin1String("Steuernummer"))
            d.steuernummer = dec(value);
        else if (key == QLatin1String("Finanzamt"))
            d.finanzamt = dec(value);
        else if (key == QLatin1String("Jahr"))
            d.jahr = value.toInt(&ok);
        else if (key == QLatin1String("Bescheiddatum"))
            ok = (d.bescheiddatum = QDate::fromString(value, Qt::ISODate)).isValid() || value.isEmpty();
        else if (key == QLatin1String("Ticket"))
            d.ticket = dec(value);
        else if (key == QLatin1String("Festgesetzt"))
            d.festgesetzt = value.toLongLong(&ok);
        else if (key.startsWith(QLatin1String("W:")))
            d.werte.append({dec(key.mid(2)), dec(value)});
        else
            ok = false;
        if (!ok) {
            error = QStringLiteral("Zeile %1 des Bescheiddatensatzes ist ungültig.").arg(i + 1);
            // A fresh object is answered instead of d, which already holds the fields of the lines
            // before.
            return SteuerbescheidData();
        }
    }
    return d;
}

// The amount is written as text because many JSON readers hold numbers as doubles, which are exact
// only up to 2^53. The records form an array, which keeps their order and repeated keys; an object
// keyed by them would not.
QJsonObject SteuerbescheidData::toJsonObject() const
{
    QJsonArray list;
    for (const auto& w : werte)
        list.append(QJsonObject{{QStringLiteral("schluessel"), w.first}, {QStringLiteral("wert"), w.second}});
    return QJsonObject{{QStringLiteral("steuernummer"), steuernummer},
                       {QStringLiteral("finanzamt"), finanzamt},
                       {QStringLiteral("jahr"), jahr},
                       {QStringLiteral("bescheiddatum"), bescheiddatum.toString(Qt::ISODate)},
                       {QStringLiteral("ticket"), ticket},
                       {QStringLiteral("festgesetzt"), QString::number(festgesetzt)},
                       {QStringLiteral("werte"), list}};
}

// Reads all fields first and collects the verdict in good. The list of records and a numeric year
// are required; a missing text field just becomes empty. Callers that need to tell a refusal from
// an empty assessment must pass ok.
SteuerbescheidData SteuerbescheidData::fromJsonObject(const QJsonObject& o, bool* ok)
{
    SteuerbescheidData d;
    bool good = o.value(QStringLiteral("werte")).isArray() && o.value(QStringLiteral("jahr")).isDouble();
    d.steuernummer = o.value(QStringLiteral("steuernummer")).toString();
    d.finanzamt = o.value(QStringLiteral("finanzamt")).toString();
    d.jahr = o.value(QStringLiteral("jahr")).toInt();
    const QString date = o.value(QStringLiteral("bescheiddatum")).toString();
    d.bescheiddatum = QDate::fromString(date, Qt::ISODate);
    good = good && (date.isEmpty() || d.bescheiddatum.isValid());
    d.ticket = o.value(QStringLiteral("ticket")).toString();
    bool okBetrag = true;
    // An absent amount counts as "0" and passes, while a text that is no whole number, such as
    // "12,50", fails the object.
    d.festgesetzt = o.value(QStringLiteral("festgesetzt")).toString(QStringLiteral("0")).toLongLong(&okBetrag);
    good = good && okBetrag;
    for (const QJsonValue& v : o.value(QStringLiteral("werte")).toArray()) {
        const QJsonObject w = v.toObject();
        // An element that is no object turns into an empty one and fails here as well. A missing
        // value is tolerated and read as empty.
        if (!w.value(QStringLiteral("schluessel")).isString())
            good = false;
        d.werte.append({w.value(QStringLiteral("schluessel")).toString(), w.value(QStringLiteral("wert")).toString()});
    }
    if (ok)
        *ok = good;
    return good ? d : SteuerbescheidData();
}

// Leaves out the native text, so two data sets with equal fields are equal whatever text they came
// from. The order of the records counts.
bool SteuerbescheidData::operator==(const SteuerbescheidData& o) const
{
    return steuernummer == o.steuernummer && finanzamt == o.finanzamt && jahr == o.jahr
        && bescheiddatum == o.bescheiddatum && ticket == o.ticket && festgesetzt == o.festgesetzt && werte == o.werte;
}

// The error and the native text are written only when there is one, beside the data object and not
// inside it; fromJson looks for them in the same place.
QByteArray Steuerbescheid::toJson(QJsonDocument::JsonFormat format) const
{
    QJsonObject o{{QStringLiteral("Steuerbescheid"), m_data.toJsonObject()}};
    if (!m_error.isEmpty())
        o.insert(QStringLiteral("fehler"), m_error);
    // The text of a data set the parser refused travels along unchanged.
    if (!m_data.nativeDataString().isEmpty())
        o.insert(QStringLiteral("datensatz"), m_data.nativeDataString());
    return QJsonDocument(o).toJson(format);
}

Steuerbescheid Steuerbescheid::fromJson(const QByteArray& json, QJsonParseError* error)
{
    QJsonParseError local;
    // The caller may pass no error object. Binding e to a local one then lets the code below read
    // and set the error without further tests.
    QJsonParseError& e = error ? *error : local;
    const QJsonDocument doc = KLT::JsonReader::document(json, &e);
    if (e.error != QJsonParseError::NoError)
        return Steuerbescheid();
    const QJsonValue inner = doc.object().value(QStringLiteral("Steuerbescheid"));
    bool ok = false;
    const SteuerbescheidData data = SteuerbescheidData::fromJsonObject(inner.toObject(), &ok);
    // Valid JSON of another shape gets here without a syntax error, so the error is set by hand
    // for the caller to notice.
    if (!doc.isObject() || !inner.isObject() || !ok) {
        e.error = QJsonParseError::IllegalValue;
        e.offset = 0;
        return Steuerbescheid();
    }
    // fromJsonObject does not see the outer object, so the native text is put back into a copy of
    // the data here.
    SteuerbescheidData withText = data;
    withText.setNativeDataString(doc.object().value(QStringLiteral("datensatz")).toString());
    return Steuerbescheid(withText, doc.object().value(QStringLiteral("fehler")).toString());
}

ErrorInfo ErrorHelper::getInfo(const QString& error)
{
    return ErrorInfo{error.isEmpty() ? QString() : QStringLiteral("Der Bescheiddatensatz ist fehlerhaft: %1").arg(error)};
}

namespace Service {
// Both year limits are included: an annual return for 2030 is accepted, one for 2031 is not. The
// year 0 that kxElsterCheckOptions has by default is refused, so callers must set a year.
bool isDataTypeSupported(int datenart, int jahr)
{
    // The local transport takes the annual return, objections, the
    // assessment retrieval, the VAT advance return, the recapitulative
    // statement and the wage-tax registration of the years it has a tariff for.
    const bool art = datenart == DatenartESt || datenart == DatenartEinspruch || datenart == DatenartBescheidabruf
                     || datenart == DatenartUStVA || datenart == DatenartZM || datenart == DatenartLStA;
    return art && jahr >= 2015 && jahr <= 2030;
}
} // namespace Service

} // namespace ElsterAPI

// ---- error lines

ElsterErrorZeile::ElsterErrorZeile(int code, const QString& text, const QString& feld, const QString& titel)
    : m_code(code), m_text(text), m_feld(feld), m_titel(titel.isEmpty() ? QStringLiteral("ELSTER") : titel)
{
}

// Two codes have their own wording and title. Any other code is reported with its number and the
// process kind: code -5 with process kind 3 gives "Interner Fehler -5 (Vorgang 3)." under the
// title "ELSTER", which the constructor puts in for an empty one.
ElsterErrorZeile ElsterErrorZeile::fromInternalError(int code, const ElsterErrorSourceInfo& source)
{
    switch (code) {
    case -9977:
        return ElsterErrorZeile(code,
                                QStringLiteral("Ihre Steuererklärung wird noch übermittelt. Bitte warten Sie, bis die "
                                               "Übermittlung abgeschlossen ist."),
                                QString(), QStringLiteral("Übermittlung läuft"));
    case -9978:
        return ElsterErrorZeile(code,
                                QStringLiteral("Ihr Einspruch wird noch übermittelt. Bitte warten Sie, bis die "
                                               "Übermittlung abgeschlossen ist."),
                                QString(), QStringLiteral("Übermittlung läuft"));
    default:
        return ElsterErrorZeile(code, QStringLiteral("Interner Fehler %1 (Vorgang %2).").arg(code).arg(source.prozessart));
    }
}

QString ElsterErrorZeile::toHtml() const
{
    // The office's texts are inserted literally: a "$" in them starts no macro.
    QString html = kx_macroLiteral(m_text.toHtmlEscaped());
    if (!m_feld.isEmpty())
        html = QStringLiteral("<b>%1</b>: %2").arg(kx_macroLiteral(m_feld.toHtmlEscaped()), html);
    return html;
}

// toHtml has already escaped the texts, so they must not be escaped again here. An empty list
// gives an empty "ul" element.
QString kx_elsterErrorListHtml(const ElsterErrorList& errors)
{
    QStringList items;
    for (const ElsterErrorZeile& e : errors)
        items << QStringLiteral("<li>%1</li>").arg(e.toHtml());
    return QStringLiteral("<ul>%1</ul>").arg(items.join(QString()));
}

// The code is filled in first, then field and text together, so a "%" with a digit in the office's
// text stays as it is. Code 12 with field "Name" is logged as "ELSTER 12 [Name]: " and the text.
int kx_logElsterErrorList(const ElsterErrorList& errors)
{
    for (const ElsterErrorZeile& e : errors)
        kx_logError(QStringLiteral("ELSTER %1%2: %3")
                        .arg(e.getCode())
                        .arg(e.getFeld().isEmpty() ? QString() : QStringLiteral(" [%1]").arg(e.getFeld()),
                             e.getFehlertext()));
    return int(errors.size());
}

// ---- readiness

kxElsterCheckOptions::kxElsterCheckOptions(bool versand, int datenart, int jahr, QWidget* parent)
    : m_versand(versand), m_datenart(datenart), m_jahr(jahr), m_parent(parent)
{
}

// Presets the annual income-tax return of the program's current tax year. No parent widget is set;
// a caller that shows messages can add one afterwards.
kxElsterCheckOptions kxElsterCheckOptions::getDefaultValuesFromOtherData(bool versand)
{
    return kxElsterCheckOptions(versand, ElsterAPI::DatenartESt, GlobalInst::instance().getSteuerjahr());
}

// Judges data kind and year alone. Whether the intake is blocked or the spool is usable is left to
// checkElster.
bool kxElsterCheckOptions::isAbgabeMoglich() const
{
    return ElsterAPI::Service::isDataTypeSupported(m_datenart, m_jahr);
}

// The verdict rests on why alone: the result of isUsable is not read, so a reason has to be a text
// that is not empty. The spool's usability is asked about only for a real sending; a check without
// one can pass while the spool is unusable.
int kltElsterVersion::checkElster(const kxElsterCheckOptions& options, QString* errorText)
{
    QString why;
    if (!options.isAbgabeMoglich())
        why = QStringLiteral("Die Datenart %1 des Jahres %2 kann nicht per ELSTER übermittelt werden.")
                  .arg(ElsterAPI::datenartName(options.getDatenart()))
                  .arg(options.getJahr());
    else if (isElsterBlocked(options))
        why = QStringLiteral("Die ELSTER-Annahme ist zurzeit gesperrt. Bitte versuchen Sie es später noch einmal.");
    else if (options.isVersand())
        ElsterSpool::current().isUsable(&why);
    if (errorText)
        *errorText = why;
    return why.isEmpty() ? 1 : 0;
}

// The options are ignored: a block applies to all data kinds and years alike.
bool kltElsterVersion::isElsterBlocked(const kxElsterCheckOptions&)
{
    return ElsterSpool::current().isBlocked();
}

int kltElsterVersion::checkUpdate(const kxElsterCheckOptions&)
{
    // The transport is part of this program: it is as current as the program.
    return 1;
}

// Runs the check again instead of taking an earlier reason, so the message tells the state at this
// moment. That state may have changed since the caller's own check, hence the wording for a filing
// that is possible.
void kltElsterVersion::showAbgabeNochNichtMoeglich(const kxElsterCheckOptions& options)
{
    QString why;
    checkElster(options, &why);
    kltMessageHinweis(options.getParentWidgetToShowMessage(),
                      why.isEmpty() ? QStringLiteral("Die Abgabe per ELSTER ist möglich.") : KltServices::literalText(why), false,
                      QStringLiteral("ELSTER"));
}
