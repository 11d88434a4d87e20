/*
 * Answers the assistant functions that read the tax computation of the case, its assessment
 * notices, the length and repetition limits of ELSTER fields and a few program settings.
 * AssiSteuer::body maps an id to its implementation, which splits the comma-separated argument and
 * writes result and type into the AssiCall. Functions that read a tax variable first choose a
 * computation by year, then possibly one of its partial computations in MultiSteuerPtr, and
 * finally look the variable up by name. Unexpected arguments are logged, and the call goes on with
 * a default where there is one. The computations stay with the case; only pointers to them are
 * passed around here.
 */
#include "assfunc_steuer.h"

#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/elsterfelder.h>
#include <platform/expressions/parserstringhelper.h>
#include <platform/expressions/parserstruct.h>
#include <platform/system/log.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>

#include <QRegularExpression>

namespace {

const char* const kSource = "steuer/assfunc";

void logAssert(int line, const QString& text)
{
    klt_logAssert(kSource, line, text);
}

// The program-wide tax year, against which "current", "previous" and "next" year are measured
// throughout.
int steuerjahr()
{
    return GlobalInst::instance().getSteuerjahr_4(0);
}

// Pads the list with empty strings so that callers can read positions 0 to count - 1 without a
// size check. With count 3, "x, ,GV" gives "x", "" and "GV", and "x" gives "x", "" and "". Further
// fields stay in the list and are ignored by the callers.
QStringList fields(const QString& args, int count)
{
    QStringList out = args.split(QLatin1Char(','));
    for (QString& f : out)
        f = f.trimmed();
    while (out.size() < count)
        out.append(QString());
    return out;
}

// Only logs; the caller goes on with the year as it is. For tax year 2018 the accepted range is
// 1989 to 2019, as the next year can be computed too.
void checkYear(int year, int line)
{
    if (year < 1989 || year > steuerjahr() + 1)
        logAssert(line, QStringLiteral("Jahr %1 außerhalb von 1989 bis %2.").arg(year).arg(steuerjahr() + 1));
}

// Null when the case has no computation object or that object yields no computation; callers have
// to test for it.
TSteuer* current(const ProjektIndex& index)
{
    ZeigeSteuer* zs = index.getSteuerberechnungPtr();
    return zs ? zs->SteuerBerechnung(true) : nullptr;
}

// The common last step of getSteuer, getSteuerberechnung and getVorjahr. A missing computation
// answers 0 without a log entry here, while a name the computation does not know goes to
// unknownVariable with the caller's message.
int answerVariable(AssiCall& c, TSteuer* t, const QString& name, const QString& unknownMessage)
{
    if (!t)
        return c.answer0();
    Variable* v = t->getVar(name, QString(), false);
    if (!v)
        return c.unknownVariable(unknownMessage);
    getVariableValue(v, c.result, c.resultType, 6);
    return 1;
}

// existSteuer (0)
int existSteuerBody(AssiCall& c)
{
    bool ok = false;
    const int year = c.args.trimmed().toInt(&ok, 10);
    // The current tax year counts as present without looking for a computation.
    if (ok && year == steuerjahr())
        return c.answer1();
    // An argument that is no number arrives here as year 0, for which there is no computation, and
    // answers 0.
    return AssiSteuer::computationOfYear(c.index, year) ? c.answer1() : c.answer0();
}

// getSteuer (1), getNeujahrSteuer (12), getGemerkteSteuer (13)
int getSteuerBody(AssiCall& c)
{
    // The argument is "variable,person,assessment kind", where the last two may be empty.
    const QStringList f = fields(c.args, 3);
    const QString& name = f.at(0);
    const QString& person = f.at(1);
    const QString& kindText = f.at(2);
    if (name.isEmpty())
        logAssert(__LINE__, QStringLiteral("getSteuer: kein Variablenname."));
    if (!person.isEmpty() && person != QLatin1String("M") && person != QLatin1String("F"))
        logAssert(__LINE__, QStringLiteral("getSteuer: Person %1 ist weder M noch F.").arg(person));
    int year = 0;
    // The next-year function has a fixed year. The others take the year of the expression context
    // if one is set, else the program's tax year.
    if (c.id == ParserFunctionNames::getNeujahrSteuer)
        year = steuerjahr() + 1;
    else
        year = c.ps && c.ps->getSteuerJahr() ? c.ps->getSteuerJahr() : steuerjahr();
    checkYear(year, __LINE__);
    // For the remembered computation the year above is checked but plays no part in the choice.
    TSteuer* t = c.id == ParserFunctionNames::getGemerkteSteuer ? AssiSteuer::rememberedOrCurrent(c.index)
                                                                 : AssiSteuer::computationOfYear(c.index, year);
    int kind = 0;
    if (!kindText.isEmpty()) {
        // A keyword given in the argument overrides the kind stored in the computation. An unknown
        // one is logged and treated as 1, the same as "GRV".
        kind = AssiSteuer::assessmentKind(kindText);
        if (!kind) {
            logAssert(__LINE__, QStringLiteral("Parameter falsch: %1 Nur GV / BV / ZV /GRV möglich.").arg(kindText));
            kind = 1;
        }
    } else {
        kind = t ? t->Grunddaten().getVeranlagungsart() : 0;
        if (!kind)
            logAssert(__LINE__, QStringLiteral("getSteuer: keine Veranlagungsart."));
    }
    // -1 stands for the computation as a whole, without going into a partial one.
    int index = -1;
    if (person.isEmpty()) {
        index = c.ps ? c.ps->getSteuerKontext() : -1;
    } else {
        const int p = person == QLatin1String("F") ? 1 : 0;
        // Separate computations for the two persons are used only if the base data allow the
        // special assessment; otherwise kinds 8 and 4 leave the index at -1.
        const bool wahl = t && t->Grunddaten().getBesondereVeranlagungMoeglich();
        // Kind 2 has one shared computation at 0. Kind 8 uses 1 for M and 2 for F, kind 4 uses 3
        // for M and 4 for F, so "x,F,BV" leads to 1 + 3 = 4. With kind 1 the index stays at -1.
        if (kind == 2)
            index = 0;
        else if (kind == 8 && wahl)
            index = p + 1;
        else if (kind == 4 && wahl)
            index = p + 3;
    }
    if (index < -1 || index > 4)
        logAssert(__LINE__, QStringLiteral("index == -1 || ( index >= 0 && index < 5 )"));
    if (index >= 0 && index < 5) {
        // If the partial computation does not exist, this is logged and the variable is read from
        // the whole computation instead.
        if (t && t->MultiSteuerPtr[std::size_t(index)])
            t = t->MultiSteuerPtr[std::size_t(index)];
        else
            logAssert(__LINE__, QStringLiteral("getSteuer: Berechnung %1 fehlt.").arg(index));
    }
    return answerVariable(c, t, name, QStringLiteral("Steuervariable (%1) ist unbekannt.").arg(name));
}

// isDBAllEmpty (5)
int isDBAllEmptyBody(AssiCall& c)
{
    // Looks at the record of the expression context first and falls back to the tax data of the
    // case.
    DatenBase* db = c.ps ? c.ps->getDBPtr() : nullptr;
    if (!db)
        db = GetSteuerPtr(c.index);
    // Having no record at all counts as empty.
    return !db || db->isAllEmpty() ? c.answer1() : c.answer0();
}

// getSteuerberechnung and its siblings (6 to 11)
int getSteuerberechnungBody(AssiCall& c)
{
    using namespace ParserFunctionNames;
    // The argument is "variable,index,year". The index names the partial computation directly
    // instead of deriving it from person and kind.
    const QStringList f = fields(c.args, 3);
    const QString& name = f.at(0);
    int index = -1;
    if (!f.at(1).isEmpty())
        index = f.at(1).toInt();
    else if (c.ps)
        index = c.ps->getSteuerKontext();
    if (index < -1 || index > 4)
        logAssert(__LINE__, QStringLiteral("index == -1 || ( index >= 0 && index < 5 )"));
    // Unlike in getSteuer, a missing index means partial computation 0 here, not the whole
    // computation.
    if (index == -1)
        index = 0;
    int year = 0;
    switch (c.id) {
    case getVorjahresberechnung: year = steuerjahr() - 1; break;
    case getVorVorjahresberechnung: year = steuerjahr() - 2; break;
    case getNeujahrberechnung: year = steuerjahr() + 1; break;
    default:
        // The year argument is read only for ids without a fixed year; it goes before the year of
        // the context, which goes before the program's tax year.
        if (!f.at(2).isEmpty())
            year = f.at(2).toInt();
        else
            year = c.ps && c.ps->getSteuerJahr() ? c.ps->getSteuerJahr() : steuerjahr();
        checkYear(year, __LINE__);
        break;
    }
    TSteuer* t = c.id == getGemerkteSteuerberechnung ? AssiSteuer::rememberedOrCurrent(c.index)
                                                      : AssiSteuer::computationOfYear(c.index, year);
    if (t && index >= 0 && index < 5) {
        // When the partial computation is missing, the whole one is used. That is normal for index
        // 0 and therefore not logged; for another index it is logged if there is no context or its
        // status has the bit 0x400.
        if (t->MultiSteuerPtr[std::size_t(index)])
            t = t->MultiSteuerPtr[std::size_t(index)];
        else if (index != 0 && (!c.ps || (c.ps->getStatus() & 0x400)))
            logAssert(__LINE__, QStringLiteral("st->MultiSteuerPtr[index] || ( index == 0 )"));
    }
    if (!t) {
        // A missing computation is logged for the current tax year only; for any other year the
        // plain answer 0 is enough.
        if (year == steuerjahr())
            logAssert(__LINE__, QStringLiteral("getSteuerberechnung: keine Steuerberechnung."));
        return c.answer0();
    }
    return answerVariable(c, t, name, QStringLiteral("getSteuerberechnung (%1) nicht gefunden.").arg(name));
}

// The list of assessments a tax context reads: the contexts 2 and 4 the
// spouse's, every other the first (the taxpayer's, or both).
int bescheidPerson(const parseStruct* ps)
{
    const int kontext = ps ? ps->getSteuerKontext() : -1;
    // A missing context is logged as well and then leads to the first list.
    if (!ps || kontext < -1 || kontext > 4)
        logAssert(__LINE__, QStringLiteral("index == -1 || ( index >= 0 && index < 5 )"));
    // These are the numbers getSteuerKontext returns for the spouse: 1 + 1 = 2 for kind 8 and 1 +
    // 3 = 4 for kind 4.
    return kontext == 2 || kontext == 4 ? 1 : 0;
}

// existBescheid (14): an assessment of the owner is in the case.
int existBescheidBody(AssiCall& c)
{
    if (!GetSteuerPtr(c.index))
        return c.answer0();
    // The owner named in the argument is used, with the default delivery owner of the person list
    // as the fallback.
    const BesitzerType owner = Besitzer::fromString(c.args, AssiSteuer::defaultOwner(c.index));
    // Only the spouse has list 1; a joint owner is looked up in list 0 like the taxpayer.
    const ElsterBDSListe_ liste(c.index, owner == BESITZER_EHEGATTE ? 1 : 0, false);
    return liste.isValid() && liste.count() > 0 ? c.answer1() : c.answer0();
}

// existBescheidErlaeuterungen (16)
int existBescheidErlaeuterungenBody(AssiCall& c)
{
    // Set first, so that a missing or empty assessment and one without explanations all answer 0
    // by simply returning 1.
    c.answer0();
    ElsterBDS bds;
    if (!AssiSteuer::currentBescheid(c.index, bescheidPerson(c.ps), bds) || bds.isEmpty())
        return 1;
    return bds.getErlaeuterungen().isEmpty() ? 1 : c.answer1();
}

// Only for the log text. An invalid QVariant has no type name, and "leer" stands in for it.
QString typeName(const QVariant& v)
{
    return QString::fromLatin1(v.typeName() ? v.typeName() : "leer");
}

// getBescheid (15): one record of the current assessment.
int getBescheidBody(AssiCall& c)
{
    // The argument is "record,BesVal,format", the last two optional. The format is compared in
    // lower case, so "Datum" and "datum" are the same, whereas "BesVal" must match exactly.
    const QStringList f = fields(c.args, 3);
    const QString& record = f.at(0);
    const QString& schalter = f.at(1);
    const QString format = f.at(2).toLower();
    if (record.isEmpty())
        logAssert(__LINE__, QStringLiteral("getBescheid: kein Bescheidfeld."));
    if (!schalter.isEmpty() && schalter != QLatin1String("BesVal"))
        logAssert(__LINE__, QStringLiteral("getBescheid: Schalter %1 ist nicht BesVal.").arg(schalter));
    const bool datum = format == QLatin1String("datum");
    // The answer if no assessment or no value is found: an empty date when a date was asked for,
    // otherwise 0.
    if (datum) {
        c.result.clear();
        c.resultType = ERG_DATUM;
    } else {
        c.result = kxParserfunction::numericResult_0;
    }
    ElsterBDS bds;
    const int person = bescheidPerson(c.ps);
    if (AssiSteuer::currentBescheid(c.index, person, bds)) {
        const QVariant value = bds.getRecordValue(record);
        const QString text = value.toString();
        // With this switch the call tells whether the record has a value, as 1 or 0, and not what
        // the value is.
        if (schalter.contains(QLatin1String("BesVal"))) {
            value.isValid() ? c.answer1() : c.answer0();
        } else if (value.isValid()) {
            const auto mismatch = [&](const char* what) {
                logAssert(__LINE__, QStringLiteral("getBescheid - Bescheidnummer %1 - Wert \"%2\" %3 \"%4\"")
                                        .arg(record, text, QLatin1String(what), datum ? f.at(2) : typeName(value)));
            };
            // A date value is returned as a date even when the format was not given. A value of
            // another type under the date format is logged and answered with an empty date.
            if (datum || value.type() == QVariant::Date) {
                if (value.type() == QVariant::Date) {
                    c.result = value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
                } else {
                    mismatch("passt nicht zum Format");
                    c.result.clear();
                }
                c.resultType = ERG_DATUM;
            } else if (value.type() == QVariant::Double) {
                // The amount in the parser's number form.
                c.result = StringHelper::getNumWithFlags(value.toDouble(), 2);
                c.resultType = ERG_ZAHL;
            } else if (value.type() == QVariant::Int || value.type() == QVariant::LongLong) {
                c.result = QString::number(value.toLongLong());
                c.resultType = ERG_ZAHL;
            } else if (value.type() == QVariant::String) {
                c.result = text;
                c.resultType = ERG_TEXT;
            } else {
                // For a type not handled above the trimmed text is returned, and it counts as a
                // number only if it can be read as one.
                mismatch("unbekanntes Format");
                c.result = text.trimmed();
                bool number = false;
                c.result.toDouble(&number);
                c.resultType = number ? ERG_ZAHL : ERG_TEXT;
            }
        }
    }
    // Comes last on purpose of order: while this option is on, the result is 0 whatever was found
    // above, including the answer to "BesVal". The result type is left as it was set.
    if (kxOptionsGlobal::getBoolOption(QStringLiteral("BescheidpruefungManuell"), QStringLiteral("Private")))
        c.result = kxParserfunction::numericResult_0;
    return 1;
}

// formatBescheidStr (17)
int formatBescheidStrBody(AssiCall& c)
{
    // Only the part before the first comma is formatted, since the argument is split like any
    // other.
    c.result = AssiSteuer::formatBescheidText(fields(c.args, 1).at(0));
    c.resultType = ERG_TEXT;
    return 1;
}

// getEricFeldkennungMaxLength (18), getEricFeldkennungMaxMZI (19)
int ericFieldBody(AssiCall& c)
{
    const bool length = c.id == ParserFunctionNames::getEricFeldkennungMaxLength;
    QString key = c.args;
    while (key.startsWith(QLatin1Char('0')))
        key.remove(0, 1);
    // These defaults are the answer for an unknown field key, which is logged but still counts as
    // handled.
    c.result = length ? QStringLiteral("999") : QStringLiteral("1");
    c.resultType = ERG_ZAHL;
    const ElsterFeldInfo info = AssiSteuer::ericFeld(key);
    if (!info.isValid()) {
        klt_logAssert(kSource, __LINE__,
                      QStringLiteral("AssiUserFunc: %1 Feldkennung %2 nicht gefunden.").arg(c.name, key));
        return 1;
    }
    // A field without a length limit keeps the large default.
    if (!length)
        c.result = QString::number(info.maxWiederholungen);
    else if (info.maxLaenge > 0)
        c.result = QString::number(info.maxLaenge);
    return 1;
}

// getVorjahr (20): the list's computation of the year before.
int getVorjahrBody(AssiCall& c)
{
    const QStringList f = fields(c.args, 3);
    const QString& name = f.at(0);
    const QString& person = f.at(1);
    const QString& kindText = f.at(2);
    if (!person.isEmpty() && person != QLatin1String("M") && person != QLatin1String("F"))
        logAssert(__LINE__, QStringLiteral("getVorjahr: Person %1 ist weder M noch F.").arg(person));
    TSteuer* t = AssiSteuer::computationOfYear(c.index, steuerjahr() - 1);
    if (!t) {
        logAssert(__LINE__, QStringLiteral("getVorjahr: keine Steuerberechnung des Vorjahres."));
        return c.answer0();
    }
    // The kind stored in the computation applies unless the argument names one; an unknown keyword
    // is logged and becomes 1, as in getSteuer.
    int kind = t->Grunddaten().getVeranlagungsart();
    if (!kindText.isEmpty()) {
        kind = AssiSteuer::assessmentKind(kindText);
        if (!kind) {
            logAssert(__LINE__, QStringLiteral("Parameter falsch: %1 Nur GV / BV / ZV /GRV möglich.").arg(kindText));
            kind = 1;
        }
    }
    int index = -1;
    if (person.isEmpty()) {
        index = c.ps ? c.ps->getSteuerKontext() : -1;
    } else {
        const int p = person == QLatin1String("F") ? 1 : 0;
        // The index follows the same numbers as in getSteuer, but the condition for kinds 8 and 4
        // is that both persons file returns.
        const bool beide = t->Grunddaten().GetBeideErklaerungen();
        if (kind == 2)
            index = 0;
        else if (kind == 8 && beide)
            index = p + 1;
        else if (kind == 4 && beide)
            index = p + 3;
    }
    // A partial computation that is missing, or an index out of range, leaves the whole
    // computation in use without a log entry.
    if (index >= 0 && index < 5 && t->MultiSteuerPtr[std::size_t(index)])
        t = t->MultiSteuerPtr[std::size_t(index)];
    return answerVariable(c, t, name, QStringLiteral("Steuervariable (%1) ist unbekannt.").arg(name));
}

// isKassenbuchRechnungsbuchChanged (21): the cash and invoice books are not
// part of this program, so they never changed.
int kassenbuchChangedBody(AssiCall& c)
{
    return c.answer0();
}

// stAGB (23)
int stAGBBody(AssiCall& c)
{
    // The argument is the last part of the variable's path and is appended as it stands, without
    // trimming.
    const QString name = QStringLiteral("AussergewoehnlicheBelastungen\\Aktuell\\") + c.args;
    TSteuer* t = current(c.index);
    Variable* v = t ? t->getVar(name, QString(), false) : nullptr;
    if (!v) {
        logAssert(__LINE__, QStringLiteral("stAGB: %1 nicht gefunden.").arg(name));
        kx_logError(QStringLiteral("Steuervariable unbekannt:%1").arg(name));
        return c.answer0();
    }
    getVariableValue(v, c.result, c.resultType, 6);
    return 1;
}

// getKmPkwPauschal (24)
int getKmPkwPauschalBody(AssiCall& c)
{
    c.result = StringHelper::getNumWithFlags(AssiSteuer::kmPauschale(steuerjahr()), 2);
    c.resultType = ERG_ZAHL;
    return 1;
}

// isFreibetrag (71)
int isFreibetragBody(AssiCall& c)
{
    // The order carries the meaning: the position minus 1 is the value of WelcherFreibetrag.
    // "KEIN_SUBMODUS" at position 0 matches -1, "GROSSER_FREIBETRAG" matches 0 and
    // "GESONDERTE_FESTSTELLUNG" matches 3. A new key must keep this offset.
    static const char* const keys[] = {"KEIN_SUBMODUS", "GROSSER_FREIBETRAG", "KLEINER_FREIBETRAG",
                                       "GESONDERTE_UND_EINHEITLICHE_FESTSTELLUNG", "GESONDERTE_FESTSTELLUNG"};
    const int kind = GlobalInst::instance().WelcherFreibetrag();
    const QString key = c.args.trimmed();
    for (int i = 0; i < 5; ++i)
        if (key == QLatin1String(keys[i]))
            return kind == i - 1 ? c.answer1() : c.answer0();
    // An unknown key answers 0 and is not logged.
    return c.answer0();
}

// getSteuerberechnungFlag (72)
int getSteuerberechnungFlagBody(AssiCall& c)
{
    const QString key = c.args.trimmed();
    const unsigned flags = GlobalInst::instance().GetSteuerberechnungFlag();
    // Stays false for an unknown key. Comments and legal notice are read from the printer options,
    // the three middle keys from bits of the global flag word, and the details are on in any case.
    bool on = false;
    if (key == QLatin1String("PRINTMODUS_KOMMENTAR"))
        on = kxOptionsGlobal::getBoolOption(QStringLiteral("Steuerbescheid_Kommentar"), QStringLiteral("Printer"));
    else if (key == QLatin1String("PRINTMODUS_ALLES"))
        on = flags & 0x4;
    else if (key == QLatin1String("PRINTMODUS_STPR"))
        on = flags & 0x8;
    else if (key == QLatin1String("PRINTMODUS_NAECHSTES_JAHR"))
        on = flags & 0x10;
    else if (key == QLatin1String("PRINTMODUS_DETAILS"))
        on = true;
    else if (key == QLatin1String("PRINTMODUS_BELEHRUNG"))
        on = kxOptionsGlobal::getBoolOption(QStringLiteral("Steuerbescheid_Belehrung"), QStringLiteral("Printer"));
    return on ? c.answer1() : c.answer0();
}

} // namespace

namespace AssiSteuer {

TSteuer* computationOfYear(const ProjektIndex& index, int year)
{
    TSteuer* t = current(index);
    if (year == steuerjahr())
        return t;
    // The next year is derived from the current computation, so without that one there is none for
    // the next year either.
    if (year == steuerjahr() + 1)
        return t ? t->naechstesJahr() : nullptr;
    // Earlier years' computations come with a data takeover; until then
    // the case carries none.
    return nullptr;
}

// The remembered computation is looked up for the active case; `index` matters only for the
// fallback to the current computation.
TSteuer* rememberedOrCurrent(const ProjektIndex& index)
{
    if (TSteuer* g = kx_getGemerkteSteuerberechnung(ProjektIndex::activeIndex()))
        return g;
    return current(index);
}

// Yields the same numbers as getVeranlagungsart, so callers can use either source for the kind.
// The keywords are case-sensitive, and 0 means unknown.
int assessmentKind(const QString& keyword)
{
    if (keyword == QLatin1String("GV"))
        return 8;
    if (keyword == QLatin1String("BV"))
        return 4;
    if (keyword == QLatin1String("ZV"))
        return 2;
    if (keyword == QLatin1String("GRV"))
        return 1;
    return 0;
}

// Fills `bds` with the assessment that the list of this person marks as current. False means that
// there is no case, no assessment or no usable number.
bool currentBescheid(const ProjektIndex& index, int person, ElsterBDS& bds)
{
    // Emptied first, so that on false the caller does not keep an assessment from an earlier call.
    bds = ElsterBDS();
    if (!GetSteuerPtr(index))
        return false;
    const ElsterBDSListe_ liste(index, person, false);
    if (!liste.isValid() || liste.count() == 0)
        return false;
    const int nr = liste.GetAktuellerBescheidNr();
    // The number is used as an index into the list, so it must lie between 0 and count - 1;
    // anything else is logged.
    if (nr < 0 || nr >= liste.count()) {
        logAssert(__LINE__, QStringLiteral("bds != nullptr"));
        return false;
    }
    bds = liste.getBescheid(nr);
    return true;
}

// Without a person list the taxpayer is the owner.
BesitzerType defaultOwner(const ProjektIndex& index)
{
    PersonenList* pn = PN(index, 0);
    return pn ? pn->getDefaultAbgabeBesitzer() : BESITZER_STPFL;
}

// Compares keys without leading zeros on both sides, so "0123" finds a table entry "123" and the
// other way round. The first match in table order is returned; without one the info is invalid,
// which callers test with isValid.
ElsterFeldInfo ericFeld(const QString& key)
{
    const auto stripped = [](QString k) {
        k = k.trimmed();
        while (k.startsWith(QLatin1Char('0')))
            k.remove(0, 1);
        return k;
    };
    const QString wanted = stripped(key);
    // A key that is empty or made only of zeros has nothing left to compare and must not match an
    // entry whose key is empty as well.
    if (wanted.isEmpty())
        return ElsterFeldInfo();
    for (const ElsterFeldInfo& info : kltElsterCore::feldTabelle())
        if (stripped(info.kennzahl) == wanted)
            return info;
    return ElsterFeldInfo();
}

// Removes everything except ASCII letters and digits, umlauts included, and then the leading
// zeros. The order matters: "-00/12" becomes "0012" and then "12"; with the zeros taken first, the
// hyphen would protect them and "0012" would remain.
QString formatBescheidText(const QString& text)
{
    static const QRegularExpression nonAlnum(QStringLiteral("[^A-Za-z0-9]"));
    QString out = text;
    out.remove(nonAlnum);
    while (out.startsWith(QLatin1Char('0')))
        out.remove(0, 1);
    return out;
}

double kmPauschale(int)
{
    // §9(1) Nr. 4a EStG: 0.30 € per kilometre driven with one's own car
    // (Bundesreisekostengesetz §5(2)), unchanged in 2018 to 2020.
    return 0.30;
}

// Gives the number of the partial computation for a person, in the numbering getSteuer uses. It is
// 0 without a case or computation, for both persons together, and when the special assessment is
// not possible.
int getSteuerKontext(const ProjektIndex& index, BesitzerType person)
{
    const TSteuer* t = GetSteuerPtr(index) ? computationOfYear(index, steuerjahr()) : nullptr;
    if (!t || person == BESITZER_BEIDE || !t->Grunddaten().getBesondereVeranlagungMoeglich())
        return 0;
    const int p = person == BESITZER_EHEGATTE ? 1 : 0;
    // Kind 8 gives 1 for the taxpayer and 2 for the spouse, kind 4 gives 3 and 4. bescheidPerson
    // relies on 2 and 4 being the spouse's.
    switch (t->Grunddaten().getVeranlagungsart()) {
    case 8: return p + 1;
    case 4: return p + 3;
    default: return 0;
    }
}

// Ids that share an implementation are told apart inside it by c.id; getSteuerberechnungNK6 gets
// no special treatment there and behaves like getSteuerberechnung. An id not listed gives null, so
// a new function must be entered here to be reachable.
AssiFunctionBody body(int id)
{
    using namespace ParserFunctionNames;
    switch (id) {
    case existSteuer: return &existSteuerBody;
    case getSteuer:
    case getNeujahrSteuer:
    case getGemerkteSteuer: return &getSteuerBody;
    case isDBAllEmpty: return &isDBAllEmptyBody;
    case getSteuerberechnung:
    case getSteuerberechnungNK6:
    case getVorjahresberechnung:
    case getVorVorjahresberechnung:
    case getNeujahrberechnung:
    case getGemerkteSteuerberechnung: return &getSteuerberechnungBody;
    case existBescheid: return &existBescheidBody;
    case existBescheidErlaeuterungen: return &existBescheidErlaeuterungenBody;
    case getBescheid: return &getBescheidBody;
    case formatBescheidStr: return &formatBescheidStrBody;
    case getEricFeldkennungMaxLength:
    case getEricFeldkennungMaxMZI: return &ericFieldBody;
    case getVorjahr: return &getVorjahrBody;
    case isKassenbuchRechnungsbuchChanged: return &kassenbuchChangedBody;
    case stAGB: return &stAGBBody;
    case getKmPkwPauschal: return &getKmPkwPauschalBody;
    case isFreibetrag: return &isFreibetragBody;
    case getSteuerberechnungFlag: return &getSteuerberechnungFlagBody;
    default: return nullptr;
    }
}

} // namespace AssiSteuer
