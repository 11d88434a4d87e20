// The objection letter of the assessment check: its blocks, senders,
// letterhead, introduction, closing, the suspension sentence, the sample
// letters' text modules, the placeholders left for the user and the PDF's
// name; and the filling of the letter's placeholders.
#include "bescheidpruefungwizarddata.h"

#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstruct.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/appcontext.h>
#include <platform/system/log.h>
#include <platform/widgets/kltresources.h>
#include <services/musterbriefe/musterbriefdb.h>

#include <QDir>
#include <QRegExp>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTextDocumentFragment>
#include <QVariant>

namespace {
// Passed to klt_logAssert together with the line number. bescheidpruefungeinspruch.cpp passes the
// same string, so a logged line can belong to either file.
const char* const SourceFile = "services/bescheidpruefung/wizards/bescheidpruefungwizarddata";
// Divides the single objection text of a point into its separate reasons. getElsterEinspruchData
// splits by the same literal written out again, so both spellings have to stay identical.
const QString Separator = QStringLiteral("<EINSPRUCHSEPERATOR>");

// The letter's parts are put together as HTML, where a bare line feed would show as a blank. The
// text is taken by value because replace works in place.
QString brZeilen(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// A name for a file: no separators, reserved or control characters (NUL
// included), no leading points or blanks.
QString dateiname(const QString& name)
{
    // As an example, "..Muster/Max: GmbH." loses the slash and the colon first, then the leading
    // and the trailing points, and ends as "MusterMax GmbH".
    QString out;
    for (const QChar c : name) {
        // A tab or line feed is a control character too and goes without a blank in its place, so
        // words parted only by a tab run together.
        if (c.category() == QChar::Other_Control || c.unicode() == 0 || QStringLiteral("\\/:*?\"<>|").contains(c))
            continue;
        out += c;
    }
    // Dropping a character can leave two blanks side by side: "Muster / Max" has to become "Muster
    // Max".
    out = out.simplified();
    // Points and blanks can alternate, as in ". .Muster", so one loop peels both until another
    // character leads.
    while (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char(' ')))
        out.remove(0, 1);
    // Windows drops points and blanks at the end of a file name, so they go here as well. A name
    // made of nothing but removed characters comes back empty.
    while (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}
} // namespace

namespace KLT {

// ---------------------------------------------------------------- composition

QVector<EinspruchTextblock> BescheidpruefungWizardData::getEinspruchTextblocks(const QString& variable,
                                                                               const QString& text,
                                                                               TBescheidWerte** werte)
{
    // The blocks are appended in the order of the printed letter: letterhead, opening, suspension
    // sentence, reasons, closing. The order of the calls below is therefore the order of the
    // letter.
    QVector<EinspruchTextblock> blocks;
    // The table's sender has to be in m_absender before the first letterhead is built, because
    // replaceBriefPlatzhalter picks the sender's details by it.
    Bds003_* table = getBds003();
    if (table)
        m_absender = table->getAbsender();

    // This one block is refilled for the standard paragraphs and the suspension sentence. A field
    // that a step does not set keeps the value of the step before.
    EinspruchTextblock block;
    // Built without storing. A letterhead put into the table would be returned by getBriefkopf
    // from then on, whichever sender is chosen later.
    block.text = getBriefkopf(false, false);
    const QHash<int, EinspruchAbsender> absender = getAbsenderListe(false);
    // A choice is offered only if at least two senders have a name; otherwise the letterhead is a
    // fixed block.
    if (absender.size() > 1) {
        block.type = EinspruchTextblock::Absenderwahl;
        block.absender = absender;
        block.absenderId = m_absender;
    } else {
        block.type = EinspruchTextblock::Fest;
    }
    blocks.append(block);

    // The opening and the closing: standard paragraphs with their text modules.
    using Text = QString (BescheidpruefungWizardData::*)(QVector<QPair<QString, QString>>*);
    // The getter does two things in one call: it returns the paragraph and fills block.templates
    // with the modules. It clears that list first, so the closing does not inherit the opening's
    // modules.
    const auto standard = [this, &blocks, &block](const QString& key, const QString& editorTitle, Text text) {
        block.key = key;
        block.text = (this->*text)(&block.templates);
        block.type = EinspruchTextblock::Standard;
        block.editorTitle = editorTitle;
        block.templateTitle = QStringLiteral("Textbausteine");
        blocks.append(block);
    };
    standard(QStringLiteral("Begin"), QStringLiteral("Betreff und Anrede"), &BescheidpruefungWizardData::getEinleitung);

    // Empty unless the suspension was requested. The opening ends with one break less when this
    // block follows, see getStandardEinleitung.
    const QString adv = getAdVText();
    if (!adv.isEmpty()) {
        block.text = adv;
        block.type = EinspruchTextblock::Fest;
        blocks.append(block);
    }

    // A reason paragraph of a point; without text a new reason to write.
    const auto grundBlock = [this](const QString& key, const QString& title, const QString& teil) {
        // A blank text makes a NeuerGrund block whose text stays empty; the text modules are
        // loaded in both cases, so the user can start from one.
        EinspruchTextblock grund;
        grund.key = key;
        grund.title = title;
        grund.templates = getMusterbriefBausteine(key);
        grund.type = teil.simplified().isEmpty() ? EinspruchTextblock::NeuerGrund : EinspruchTextblock::Grund;
        if (grund.type == EinspruchTextblock::Grund)
            grund.text = teil;
        return grund;
    };
    // Tells whether the point being edited is already among the filed objections. Its reasons are
    // then in the letter, and the step after the loop must not add it a second time.
    bool gefunden = false;
    // Cleared up front, so that the caller does not keep an old pointer when the point is not
    // found.
    if (werte)
        *werte = nullptr;
    for (const auto& pair : getSortierteEinsprueche()) {
        if (!table)
            break;
        TBescheidWerte* w = table->getWerte(pair.first);
        if (!w) {
            klt_logAssert(SourceFile, __LINE__, variableNichtGefunden(pair.first));
            continue;
        }
        // A point with two reasons gives two blocks with the same key and title. Blank parts, such
        // as the one after a trailing separator, give none.
        for (const QString& teil : w->einspruchText().split(Separator))
            if (!teil.simplified().isEmpty())
                blocks.append(grundBlock(pair.first, pair.second, teil));
        // The values are handed out even if the point has no written reason and so added no block.
        if (!variable.isEmpty() && pair.first == variable) {
            if (werte)
                *werte = w;
            gefunden = true;
        }
    }
    // Only a caller that asks for the values gets a block for a point not yet filed; without werte
    // the letter holds just the filed points.
    if (!gefunden && !variable.isEmpty() && werte && table) {
        TBescheidWerte* w = table->getWerte(variable);
        if (!w)
            klt_logAssert(SourceFile, __LINE__, variableNichtGefunden(variable));
        *werte = w;
        // The point being edited, with its first reason or as a new one.
        // A value changed since filing comes with its reason proposed.
        if (w) {
            // Only the first reason is taken. If it is blank, the text from aenderungsBegruendung
            // steps in, and if that is blank too, grundBlock makes a new reason of it.
            const QString erster = w->einspruchText().split(Separator).value(0);
            blocks.append(grundBlock(variable, text, erster.simplified().isEmpty() ? aenderungsBegruendung(w) : erster));
        }
    }

    standard(QStringLiteral("End"), QStringLiteral("Grußformel"), &BescheidpruefungWizardData::getGrussformel);
    return blocks;
}

QHash<int, EinspruchAbsender> BescheidpruefungWizardData::getAbsenderListe(bool plain)
{
    // Tries one sender after the other by setting m_absender and having the letterhead built for
    // it. The key of an entry is the sender's number, which the caller matches with the current
    // sender.
    QHash<int, EinspruchAbsender> out;
    // The member is only borrowed for the loop. It has to be put back before returning, or the
    // letter would go on with the last sender tried.
    const int gemerkt = m_absender;
    const QString prefix = KltServices::AppContext::instance().isFenkoVersion() ? QStringLiteral("ICON_") : QStringLiteral("ICON_NAVI_");
    // Counts through the enum, so the senders' values have to be consecutive, with AbsenderSelbst
    // first and AbsenderMitwirkender last.
    for (int nr = AbsenderSelbst; nr <= AbsenderMitwirkender; ++nr) {
        m_absender = nr;
        QString name, anschrift;
        // The name is empty when the sender has neither a first nor a family name; such a sender
        // is not offered. Nothing is stored, since these are trial letterheads.
        const QString kopf = getBriefkopf(plain, false, &name, &anschrift);
        if (name.isEmpty())
            continue;
        EinspruchAbsender a;
        a.setName(name + (nr == AbsenderEmpfangsbevollmaechtigter ? QStringLiteral(" (Empfangsbevollmächtigter)")
                          : nr == AbsenderMitwirkender             ? QStringLiteral(" (Mitwirkender)")
                                                                   : QString()));
        a.setAnschrift(anschrift);
        a.setBriefkopf(kopf);
        // The taxpayers' own icon follows the owner of the assessment, with the person's part of
        // its name resolved by a macro. The other senders share one icon.
        if (nr == AbsenderSelbst) {
            const QString person = m_besitzer == BESITZER_BEIDE    ? QStringLiteral("$PERSONICONNAME(BEIDE)")
                                   : m_besitzer == BESITZER_EHEGATTE ? QStringLiteral("$PERSONICONNAME(FRAU)")
                                                                     : QStringLiteral("$PERSONICONNAME(MANN)");
            a.setIcon(prefix + kx_replaceMacroText(person, nullptr, nullptr));
        } else {
            a.setIcon(prefix + QStringLiteral("MANDANTEN"));
        }
        out.insert(nr, a);
    }
    m_absender = gemerkt;
    return out;
}

QString BescheidpruefungWizardData::getBriefkopf(bool plain, bool store, QString* name, QString* anschrift)
{
    // A letterhead held by the table wins over the template; plain and m_absender then have no
    // effect on the result, and store has nothing to do.
    Bds003_* table = getBds003();
    QString result = table ? table->getBriefkopf() : QString();
    if (result.isEmpty()) {
        const QString vorlage =
            plain ? QStringLiteral("{ABSENDER_VORNAMEUNDTITEL}\n{ABSENDER_NAME}\n{ABSENDER_STRASSE}\n"
                                   "{ABSENDER_PLZ} {ABSENDER_ORT}\n\n\n")
                  : QStringLiteral("<h1>{ABSENDER_VORNAMEUNDTITEL} {ABSENDER_NAME}</h1><hr>"
                                   "{ABSENDER_STRASSE}&nbsp;&bull;&nbsp;{ABSENDER_PLZ} {ABSENDER_ORT}&nbsp;&nbsp;{ABSENDER_TEL}\n"
                                   "\n\n\n"
                                   "<font size=\"-2\">{ABSENDER_VORNAMEUNDTITEL} {ABSENDER_NAME} &bull; {ABSENDER_STRASSE} "
                                   "&bull; {ABSENDER_PLZ} {ABSENDER_ORT}</font>\n"
                                   "{EMPFAENGER_NAME}\n{EMPFAENGER_STRASSE}\n{EMPFAENGER_PLZ} {EMPFAENGER_ORT}\n"
                                   "\n\n\n\n\n{ABSENDER_ORT}, {Datum}\n\n");
        // The placeholders are filled before the line feeds become breaks, so a line feed inside a
        // value turns into a break too. This holds for the plain template as well.
        result = brZeilen(replaceBriefPlatzhalter(vorlage, false));
        if (store && table)
            table->setBriefkopf(result);
    }
    // Fills a one-line template and gives an empty string if only blanks and commas are left.
    // Without street, postcode and town the address template leaves just a comma and blanks, which
    // must not pass for an address.
    auto zeile = [this](const QString& vorlage) {
        QString t = replaceBriefPlatzhalter(vorlage, false);
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QString rest = t;
        rest.remove(QLatin1Char(' ')).remove(QLatin1Char(','));
        return rest.isEmpty() ? QString() : t;
    };
    // Name and address are filled from the person's data and not cut out of the letterhead, so
    // they fit the current sender even if the table holds its own letterhead.
    if (name)
        *name = zeile(QStringLiteral("{ABSENDER_VORNAMEUNDTITEL} {ABSENDER_NAME}"));
    if (anschrift)
        *anschrift = zeile(QStringLiteral("{ABSENDER_STRASSE}, {ABSENDER_PLZ} {ABSENDER_ORT}"));
    return result;
}

QString BescheidpruefungWizardData::getEinleitung(QVector<QPair<QString, QString>>* alternativen)
{
    // The list is refilled from scratch, so a caller can reuse one list for several paragraphs.
    if (alternativen)
        alternativen->clear();
    Bds003_* table = getBds003();
    // A text in the table is returned as it stands, with no placeholders filled again. Only an
    // empty one leads to the standard opening, which is then handed to the table.
    QString text = table ? table->getEinleitung() : QString();
    if (text.isEmpty()) {
        text = getStandardEinleitung();
        if (table)
            table->setEinleitung(text);
    }
    if (!alternativen)
        return text;
    // Works on a copy, because replace changes the string in place and the method still has to
    // return the text with its HTML breaks.
    QString einleitung = text;
    alternativen->append({QStringLiteral("Einleitungstext"), einleitung.replace(QStringLiteral("<br>"), QStringLiteral("\n"))});
    const PersonInfo stpfl = getPersonInfo(ArtSteuerpflichtiger);
    const PersonInfo ehegatte = getPersonInfo(ArtEhegatte);
    const bool zusammen = isZusammenveranlagung();
    // The modules follow the persons concerned. With both spouses as owner of a joint assessment
    // there are five: the opening, two tax numbers and two identification numbers. For a single
    // taxpayer there are three.
    if (m_besitzer != BESITZER_EHEGATTE)
        alternativen->append({kx_replaceMacroText(QStringLiteral("Steuernummer $PERSON(0)"), nullptr, nullptr),
                              stpfl.steuernummer});
    if (zusammen)
        alternativen->append({kx_replaceMacroText(QStringLiteral("Steuernummer $PERSON(1)"), nullptr, nullptr),
                              ehegatte.steuernummer});
    if (m_besitzer != BESITZER_EHEGATTE)
        alternativen->append(
            {kx_replaceMacroText(QStringLiteral("Steuer-Identifikationsnummer $PERSON(0)"), nullptr, nullptr), stpfl.idnr});
    if (zusammen)
        alternativen->append(
            {kx_replaceMacroText(QStringLiteral("Steuer-Identifikationsnummer $PERSON(1)"), nullptr, nullptr),
             ehegatte.idnr});
    return text;
}

QString BescheidpruefungWizardData::getStandardEinleitung()
{
    // The upper-case {DATUM} is the date of the assessment, not of the letter. {ZUSAMMENEINZELN}
    // brings the verb along, "legen wir" or "lege ich", so the sentence must not hold one of its
    // own.
    QString vorlage = QStringLiteral(
        "{STEUERNUMMER}\n{STEUERIDENTIFIKATIONSNUMMER}\n\n{EMPFAENGER_ANREDE}\n\n"
        "gegen den Einkommensteuerbescheid und den Bescheid über den Solidaritätszuschlag für {BESCHEIDJAHR} vom "
        "{DATUM} {ZUSAMMENEINZELN} Einspruch ein.\n");
    // Without a suspension request the opening ends with two breaks and leaves a blank line before
    // the reasons. With one it ends with a single break, and getAdVText supplies the blank line
    // after its own sentence.
    if (!m_adv)
        vorlage += QLatin1Char('\n');
    // The breaks have to come after the filling: for both spouses the identification numbers are
    // one value with a line feed in it.
    return brZeilen(replaceBriefPlatzhalter(vorlage, false));
}

QString BescheidpruefungWizardData::getGrussformel(QVector<QPair<QString, QString>>* alternativen)
{
    if (alternativen)
        alternativen->clear();
    Bds003_* table = getBds003();
    // Works like getEinleitung: the table's closing as it stands, or else the standard one, which
    // is then handed to the table.
    QString text = table ? table->getGrussformel() : QString();
    if (text.isEmpty()) {
        text = getStandardGrussformel();
        if (table)
            table->setGrussformel(text);
    }
    // Title and text of these modules are the same words. They replace the greeting only and carry
    // no signature.
    if (alternativen)
        for (const char* g : {"Mit freundlichen Grüßen", "Mit freundlichem Gruß", "Hochachtungsvoll"})
            alternativen->append({QString::fromUtf8(g), QString::fromUtf8(g)});
    return text;
}

QString BescheidpruefungWizardData::getStandardGrussformel()
{
    // Signed by whoever the letter speaks for.
    return replaceBriefPlatzhalter(brZeilen(QStringLiteral("\n\nMit freundlichen Grüßen\n\n\n{UNTERSCHRIFT}\n")), false);
}

QString BescheidpruefungWizardData::getAdVText() const
{
    if (!m_adv)
        return QString();
    // The wording depends on the owner alone: "beantragen wir" for both spouses, "beantrage ich"
    // for one of them.
    const QString satz = m_besitzer == BESITZER_BEIDE
                             ? QStringLiteral("Gleichzeitig beantragen wir die Aussetzung der Vollziehung des "
                                              "angefochtenen Steuerbescheides in Höhe des strittigen Betrages.\n")
                             : QStringLiteral("Gleichzeitig beantrage ich die Aussetzung der Vollziehung des "
                                              "angefochtenen Steuerbescheides in Höhe des strittigen Betrages.\n");
    // The sentence already ends with a line feed; the second one makes the blank line before the
    // first reason.
    return brZeilen(satz + QLatin1Char('\n'));
}

QVector<QPair<QString, QString>> BescheidpruefungWizardData::getMusterbriefBausteine(const QString& variable)
{
    QVector<QPair<QString, QString>> out;
    // Resolves each id to a pair of title and text, with the letter's placeholders already filled,
    // so a chosen module can go into the letter as it is.
    for (const QString& id : getMusterbriefIds(variable)) {
        if (id.simplified().isEmpty())
            continue;
        QString beschreibung;
        const QString brief = replaceBriefPlatzhalter(getMusterbrief(id, beschreibung), false);
        // Both are needed: getMusterbrief can fill the description and still return no text, if
        // there is no row for the wanted number.
        if (!beschreibung.isEmpty() && !brief.isEmpty())
            out.append({beschreibung, brief});
    }
    return out;
}

QStringList BescheidpruefungWizardData::getMusterbriefIds(const QString& variable)
{
    // getBescheidpruefungstext requires this argument; its value is not used here.
    QString schlagwort;
    QStringList standard, eigene;
    getBescheidpruefungstext(QStringLiteral("Default_Musterbriefe"), schlagwort, standard, true);
    getBescheidpruefungstext(variable, schlagwort, eigene, true);
    QStringList out;
    // The point's own letters come before the general ones, and a repeated id keeps its first
    // place. Own ids 12 and 7 with standard ids 7 and 3 give 12, 7, 3.
    for (const QString& id : eigene + standard)
        if (!out.contains(id))
            out << id;
    return out;
}

QString BescheidpruefungWizardData::getMusterbrief(const QString& id, QString& beschreibung)
{
    // Emptied first, so that a failed lookup does not leave the description of the letter before
    // in the caller's variable.
    beschreibung.clear();
    Bds003_* table = getBds003();
    if (!table)
        return QString();
    // The macros in the description and the text are resolved against this case's table and tax
    // calculation, hence the context object for both calls below.
    parseStruct context(table);
    context.setSteuerKontext(getSteuerberechnungIndex());
    QSqlDatabase db = Musterbriefe::database();
    if (!db.isOpen())
        return QString();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Beschreibung FROM MBriefe WHERE Id = ?"));
    q.addBindValue(id.trimmed());
    if (q.exec() && q.next())
        beschreibung = kx_replaceMacroText(q.value(0).toString(), &context, nullptr);
    // A module without a title cannot be offered, so the text is not even queried.
    if (beschreibung.isEmpty())
        return QString();
    // Row 160 is read only if both spouses object to a joint assessment. One spouse objecting
    // alone to a joint assessment still gets row 150.
    const int nr = m_besitzer == BESITZER_BEIDE && isZusammenveranlagung() ? 160 : 150;
    QSqlQuery brief(db);
    brief.prepare(QStringLiteral("SELECT Brief FROM Musterbriefe WHERE ID = ? AND Nr = ?"));
    brief.addBindValue(id.trimmed());
    brief.addBindValue(nr);
    if (brief.exec() && brief.next())
        return kx_replaceMacroText(brief.value(0).toString(), &context, nullptr);
    return QString();
}

QStringList BescheidpruefungWizardData::getPlatzhalterInBegruendung(int width)
{
    // The shortest match ends a placeholder at the first closing bracket, so "[A] und [B]" gives
    // two entries and not one long one.
    static const QRegularExpression platzhalter(QStringLiteral("(\\[.*?\\])"));
    static const QRegularExpression tag(QStringLiteral("<.*?>"));
    const QString grau = KLT::Palette::color(QStringLiteral("COLOR_TEXT_GRAY")).name();
    const QString blau = KLT::Palette::color(QStringLiteral("COLOR_TEXT_BLUE")).name();
    // Collects one entry per occurrence; a placeholder used twice is listed twice. The entries
    // follow the order of the letter.
    QStringList out;
    Bds003_* table = getBds003();
    for (const auto& pair : getSortierteEinsprueche()) {
        TBescheidWerte* w = table ? table->getWerte(pair.first) : nullptr;
        if (!w) {
            klt_logAssert(SourceFile, __LINE__, variableNichtGefunden(pair.first));
            continue;
        }
        for (const QString& teil : w->einspruchText().split(Separator)) {
            if (teil.simplified().isEmpty())
                continue;
            QString text = teil;
            // A dot in the patterns does not match a line feed, so tags and placeholders running
            // over a line end would be missed without this step.
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            // A blank takes the tag's place, so that words parted only by a break or a paragraph
            // tag do not run together. The surplus blanks go with simplified.
            text.replace(tag, QStringLiteral(" "));
            text = text.simplified();
            const int half = width / 2;
            auto it = platzhalter.globalMatch(text);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                const QString p = m.captured(1);
                QString entry;
                // Without a width the bare placeholder is returned, with no markup and no
                // surrounding text.
                if (width <= 0) {
                    // Longer than the width: the middle is cut out. With width 10 a placeholder of
                    // 14 characters shows its first 5, three points and its last 5.
                    entry = p;
                } else if (p.size() > width) {
                    entry = QStringLiteral("<font color=\"%1\">").arg(blau) + p.left(half) + QStringLiteral("...")
                            + p.right(half) + QStringLiteral("</font>");
                } else if (p.size() < width) {
                    // Shorter than the width: the room left is shared between the text before and
                    // after. With width 20 and a placeholder of 8 characters, c is 6, so up to 6
                    // characters show on either side.
                    const int c = (width - p.size()) / 2;
                    const int start = m.capturedStart(1);
                    // Near the beginning of the text there are fewer characters than c. Without
                    // the limit start - vor would be negative. At the end mid stops by itself.
                    const int vor = qMin(c, start);
                    entry = QStringLiteral("<font color=\"%1\">...").arg(grau) + text.mid(start - vor, vor)
                            + QStringLiteral("</font><font color=\"%1\">").arg(blau) + p
                            + QStringLiteral("</font><font color=\"%1\">").arg(grau)
                            + text.mid(m.capturedEnd(1), c) + QStringLiteral("...") + QStringLiteral("</font>");
                } else {
                    entry = QStringLiteral("<font color=\"%1\">").arg(blau) + p + QStringLiteral("</font>");
                }
                out << entry;
            }
        }
    }
    return out;
}

QString BescheidpruefungWizardData::getEinspruchPdfDateiname(bool nameOnly, int number) const
{
    const PersonInfo stpfl = getPersonInfo(ArtSteuerpflichtiger);
    const PersonInfo ehegatte = getPersonInfo(ArtEhegatte);
    // Builds the persons' part first: "Muster, Max" for one, "Muster, Max und Erika" for spouses
    // sharing the family name, "Muster, Max und Beispiel, Erika" for different names.
    QString name = stpfl.name;
    if (!stpfl.vorname.isEmpty())
        name += (name.isEmpty() ? QString() : QStringLiteral(", ")) + stpfl.vorname;
    if (!ehegatte.isEmpty()) {
        const QString zweiter = ehegatte.name == stpfl.name || ehegatte.name.isEmpty()
                                    ? ehegatte.vorname
                                    : ehegatte.name + QStringLiteral(", ") + ehegatte.vorname;
        if (!zweiter.isEmpty())
            name += QStringLiteral(" und ") + zweiter;
    }
    // Only the persons' part comes from user data and needs the cleaning. It has to happen before
    // the rest is added, and before the directory, whose separators would be removed.
    name = dateiname(name);
    // The points of the date become hyphens, so 05.03.2021 appears as 05-03-2021 and the only
    // point added after the cleaned name is that of the extension.
    name += QStringLiteral(" - ") + QStringLiteral("Einspruch gegen den Bescheid vom %1")
                                        .arg(m_bescheiddatum.getString(QString()).replace(QLatin1Char('.'), QLatin1Char('-')));
    // Numbers from 1 on are appended, as in "-2"; zero or less leaves the name without a suffix.
    if (number > 0)
        name += QStringLiteral("-%1").arg(number);
    name += QStringLiteral(".pdf");
    if (nameOnly)
        return name;
    // The home directory is used only if the option SaveDir does not exist.
    kxOption* option = kxOptionsGlobal::getOption(QStringLiteral("SaveDir"), QString());
    const QString dir = option ? kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir")).toQString()
                               : QDir::homePath();
    return KLT::global::kx_toNativeSeparators(dir + QDir::separator() + name);
}

// ---------------------------------------------------------------- placeholders

QString BescheidpruefungWizardData::replaceBriefPlatzhalter(const QString& vorlage, bool keepRtf)
{
    QString text = vorlage;
    static const QRegExp par(QStringLiteral("\\\\par[^\\s]"));
    // Puts a line feed after a paragraph mark that is directly followed by text. The mark itself
    // is removed further down, and without the line feed the two paragraphs would then join. The
    // search resumes behind the four replaced characters.
    for (int at = par.indexIn(text, 0); at >= 0; at = par.indexIn(text, at + 4)) {
        text.replace(at, 4, QStringLiteral("\\par\n"));
    }
    text.remove(QStringLiteral("<span style=\"white-space:nowrap\">"));
    text.remove(QStringLiteral("</span>"));

    QMap<QString, QString> map;
    // {Datum} is today's date, while {DATUM} from getBriefPlatzhalter is the assessment's. The
    // keys differ only in case, so the lookup has to stay case-sensitive.
    map.insert(QStringLiteral("{Datum}"), DateHelper::today().toQDate().toString(QStringLiteral("dd.MM.yyyy")));
    // The sender's details depend on who sends and whose assessment it is;
    // a letter of nobody's assessment has no sender to fill in.
    const int b = m_besitzer;
    // Without an owner the map holds {Datum} alone, and the other placeholders stay in the text
    // with their braces.
    const bool hatBesitzer = b == BESITZER_STPFL || b == BESITZER_EHEGATTE || b == BESITZER_BEIDE;
    // Stays at -1 for an unknown sender, which then counts like a missing owner: no personal
    // details are filled in.
    int absenderArt = -1;
    if (hatBesitzer) {
        switch (m_absender) {
        case AbsenderSelbst:
            // The taxpayers writing for themselves: one spouse alone, or both together as
            // ArtEhegattenGemeinsam, for which getBriefPlatzhalter combines the names.
            absenderArt = b == BESITZER_STPFL ? ArtSteuerpflichtiger : b == BESITZER_EHEGATTE ? ArtEhegatte : ArtEhegattenGemeinsam;
            break;
        case AbsenderEmpfangsbevollmaechtigter:
            absenderArt = b == BESITZER_EHEGATTE ? ArtEmpfangsbevollmaechtigterEhegatte : ArtEmpfangsbevollmaechtigter;
            break;
        case AbsenderMitwirkender:
            absenderArt = ArtMitwirkender;
            break;
        default:
            break;
        }
    }
    if (absenderArt >= 0) {
        // The person whose tax number and identification number appear, whoever sends the letter.
        // For both spouses this is the first taxpayer; the spouse's number is added separately.
        const int stpflArt = b == BESITZER_EHEGATTE ? ArtEhegatte : ArtSteuerpflichtiger;
        map = getBriefPlatzhalter(absenderArt, stpflArt, map);
    }
    // One pass over the text: a value is inserted as literal text, so that a
    // name holding "$TR(" or a placeholder in braces is neither replaced nor
    // expanded again.
    static const QRegularExpression feld(QStringLiteral("\\{[A-Za-z_]+\\}"));
    QString gefuellt;
    int last = 0;
    // Only letters and underscores between the braces count as a placeholder, so an RTF group that
    // starts with a backslash is passed over.
    auto it = feld.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        gefuellt += text.mid(last, m.capturedStart() - last);
        // A name the map does not know is put back unchanged. Values go through kx_macroLiteral
        // because the macro replacement at the end runs over the filled text, values included.
        gefuellt += map.contains(m.captured()) ? kx_macroLiteral(map.value(m.captured())) : m.captured();
        last = m.capturedEnd();
    }
    // Adds what follows the last placeholder; if there was none, last is 0 and this is the whole
    // text.
    text = gefuellt + text.mid(last);
    if (!keepRtf) {
        text.remove(QStringLiteral("\\par"));
        text.remove(QStringLiteral("\\cf0"));
        text.remove(QStringLiteral("\\cf1"));
        // The forms with a blank have to come first. In RTF the blank after a control word belongs
        // to the word, and replacing the short form first would leave it at the start of the new
        // line.
        text.replace(QStringLiteral("\\line "), QStringLiteral("\n"));
        text.replace(QStringLiteral("\\tab "), QStringLiteral("\t"));
        text.replace(QStringLiteral("\\line"), QStringLiteral("\n"));
        text.replace(QStringLiteral("\\tab"), QStringLiteral("\t"));
    }
    text.replace(QStringLiteral("&euro;"), QStringLiteral("€"));
    return kx_macroPlain(kx_replaceMacroText(text, nullptr, nullptr));
}

QMap<QString, QString> BescheidpruefungWizardData::getBriefPlatzhalter(int absenderArt, int stpflArt,
                                                                       const QMap<QString, QString>& vorher)
{
    // Starts from the entries passed in, so {Datum} survives next to the ones set here.
    QMap<QString, QString> map = vorher;
    // Spouses writing together have no record of their own: address, telephone and the other
    // contact details are the first taxpayer's.
    const PersonInfo absender = getPersonInfo(absenderArt == ArtEhegattenGemeinsam ? ArtSteuerpflichtiger : absenderArt);
    const PersonInfo ehegatte = getPersonInfo(ArtEhegatte);
    const PersonInfo stpfl = getPersonInfo(stpflArt);
    const FinanzamtInfo amt = getFinanzamtInfo();
    auto mitTitel = [](const PersonInfo& p) {
        return p.titel.isEmpty() ? p.vorname : p.titel + QLatin1Char(' ') + p.vorname;
    };
    QString vorname, vornameTitel, name;
    // The combined names are needed only if both spouses own the assessment and write it
    // themselves. A representative or helper appears under his own name even then.
    if (m_besitzer != BESITZER_BEIDE || absenderArt != ArtEhegattenGemeinsam) {
        vorname = absender.vorname;
        vornameTitel = mitTitel(absender);
        name = absender.name;
    } else if (stpfl.name == ehegatte.name) {
        // With a shared family name the first names are joined, which gives "Max und Erika" and
        // "Muster".
        vorname = stpfl.vorname + QStringLiteral(" und ") + ehegatte.vorname;
        vornameTitel = mitTitel(stpfl) + QStringLiteral(" und ") + mitTitel(ehegatte);
        name = stpfl.name;
    } else {
        // With different names the first person goes entirely into the first-name value and the
        // spouse into the family name. The letterhead, which prints both in a row, then reads "Max
        // Muster * Erika Beispiel".
        vorname = stpfl.vorname + QLatin1Char(' ') + stpfl.name;
        vornameTitel = mitTitel(stpfl) + QLatin1Char(' ') + stpfl.name;
        name = QStringLiteral("* ") + mitTitel(ehegatte) + QLatin1Char(' ') + ehegatte.name;
    }
    const bool zusammen = isZusammenveranlagung();
    auto set = [&map](const char* key, const QString& value) { map.insert(QString::fromLatin1(key), value); };
    // Trimmed because a missing first name would leave a leading blank, and a person without data
    // would not count as empty in the test below.
    const auto voll = [&mitTitel](const PersonInfo& p) { return (mitTitel(p) + QLatin1Char(' ') + p.name).trimmed(); };
    QString unterschrift;
    if (absenderArt == ArtSteuerpflichtiger || absenderArt == ArtEhegatte || absenderArt == ArtEhegattenGemeinsam) {
        // The taxpayers themselves: both sign a joint objection.
        unterschrift = m_besitzer == BESITZER_EHEGATTE ? voll(ehegatte) : voll(getPersonInfo(ArtSteuerpflichtiger));
        if (m_besitzer != BESITZER_EHEGATTE && zusammen && !voll(ehegatte).isEmpty())
            unterschrift += QStringLiteral(" und ") + voll(ehegatte);
    } else {
        // A representative or helper signs in his own name, not in that of the taxpayers.
        unterschrift = voll(absender);
    }
    set("{UNTERSCHRIFT}", unterschrift.trimmed());
    set("{ABSENDER_TITEL}", absender.titel);
    set("{ABSENDER_VORNAME}", vorname);
    set("{ABSENDER_VORNAMEUNDTITEL}", vornameTitel);
    set("{ABSENDER_NAME}", name);
    set("{ABSENDER_NAME2}", QString());
    set("{ABSENDER_STRASSE}", absender.strasse);
    set("{ABSENDER_PLZ}", absender.plz);
    set("{ABSENDER_ORT}", absender.ort);
    set("{ABSENDER_TEL}", absender.telefon);
    set("{ABSENDER_FAX}", absender.fax);
    set("{ABSENDER_MOBIL}", absender.mobil);
    set("{ABSENDER_EMAIL}", absender.email);
    set("{ABSENDER_INTERNET}", absender.internet);
    set("{EMPFAENGER_NAME}", Musterbriefe::finanzamtName(amt.name));
    set("{EMPFAENGER_NAME2}", QString());
    set("{EMPFAENGER_STRASSE}", amt.strasse);
    set("{EMPFAENGER_PLZ}", amt.plz);
    set("{EMPFAENGER_ORT}", amt.ort);
    set("{EMPFAENGER_TEL}", amt.telefon);
    set("{EMPFAENGER_FAX}", amt.fax);
    set("{EMPFAENGER_EMAIL}", amt.email);
    set("{EMPFAENGER_INTERNET}", amt.internet);
    set("{EMPFAENGER_ZUSTELLVERMERK}", absender.zustellvermerk);
    set("{STEUERPFLICHTIGER}", !stpfl.vorname.isEmpty() && !stpfl.name.isEmpty()
                                   ? stpfl.vorname + QLatin1Char(' ') + stpfl.name
                                   : absender.vorname + QLatin1Char(' ') + absender.name);
    // The three salutation placeholders get the same neutral wording, as the letter goes to an
    // office and not to a known person.
    for (const char* key : {"{SEHR_GEEHRTE}", "{EMPFAENGER_ANREDE}", "{EMPFAENGER_ANREDE_NAME}"})
        set(key, QStringLiteral("Sehr geehrte Damen und Herren,"));
    set("{STEUERNUMMER}", stpfl.steuernummer.isEmpty() ? QString() : QStringLiteral("Steuernummer: ") + stpfl.steuernummer);
    // For both spouses this is one value of two lines, each with its own label. Without a number
    // of the first person it stays empty, label included.
    QString idnr;
    if (!stpfl.idnr.isEmpty()) {
        idnr = m_besitzer == BESITZER_BEIDE
                   ? kx_macroPlain(kx_replaceMacroText(QStringLiteral("IdNr. $STEUERPFLICHTIGER: "), nullptr, nullptr))
                         + stpfl.idnr + QLatin1Char('\n')
                         + kx_macroPlain(kx_replaceMacroText(QStringLiteral("IdNr. $EHEPARTNER: "), nullptr, nullptr))
                         + ehegatte.idnr
                   : QStringLiteral("IdNr.: ") + stpfl.idnr;
    }
    set("{STEUERIDENTIFIKATIONSNUMMER}", idnr);
    set("{STEUERIDENTIFIKATIONSNUMMEROHNETEXT}", stpfl.idnr);
    set("{TIN}", QString());
    set("{MANDANTENNUMMER}",
        stpfl.mandantennummer.isEmpty() ? QString() : QStringLiteral("Mandantennummer: ") + stpfl.mandantennummer);
    set("{M_NUMMER}", stpfl.mandantennummer);
    set("{Mandant_Nummer}", stpfl.mandantennummer);
    set("{ZUSAMMENEINZELN}", zusammen ? QStringLiteral("legen wir") : QStringLiteral("lege ich"));
    set("{BEANTRAGEN}", zusammen ? QStringLiteral("beantragen") : QStringLiteral("beantrage"));
    set("{DANKEN}", zusammen ? QStringLiteral("danken wir") : QStringLiteral("danke ich"));
    // Without a valid date the letter shows a name in square brackets. That is the form
    // getPlatzhalterInBegruendung looks for, so it is listed if it gets into a reason through a
    // text module.
    const bool datum = m_bescheiddatum.isValid();
    set("{DATUM}", datum ? DateHelper::getString(m_bescheiddatum) : QStringLiteral("[DATUM]"));
    set("{D_BESCHEID}", datum ? DateHelper::getString(m_bescheiddatum) : QStringLiteral("[D_BESCHEID]"));
    set("{TAGESDATUM}", DateHelper::getString(DateHelper::today(), QStringLiteral("d. nnnn yyyy")));
    // The assessed year of the case, not the program's running tax year.
    const QString jahr = QString::number(getBescheidjahr());
    set("{BESCHEIDJAHR}", jahr);
    set("{J_BESCHEID}", jahr);
    return map;
}

std::optional<Musterbriefe::BriefAngaben> BescheidpruefungWizardData::briefAngabenDesFalls()
{
    // Without a tax case behind the active project there is nothing to fill in, and the caller
    // gets no value instead of an empty letter.
    if (!GetSteuerPtr(ProjektIndex::activeIndex()))
        return std::nullopt;
    // Uses a wizard data object of its own, so it works without a running wizard. The owner
    // follows from the kind of assessment: both spouses for a joint one, otherwise the taxpayer.
    BescheidpruefungWizardData data{QStringLiteral("Musterbrief")};
    data.setBesitzer(data.isZusammenveranlagung() ? BESITZER_BEIDE : BESITZER_STPFL);
    data.loadElsterBescheid();
    return data.getBriefAngaben();
}

Musterbriefe::BriefAngaben BescheidpruefungWizardData::getBriefAngaben() const
{
    // Gives the details as separate fields, not as placeholder text. Missing details stay empty
    // here, with no labels and no bracketed names.
    Musterbriefe::BriefAngaben a;
    const PersonInfo stpfl = getPersonInfo(ArtSteuerpflichtiger);
    const PersonInfo ehegatte = getPersonInfo(ArtEhegatte);
    a.zusammen = isZusammenveranlagung();
    // Unlike the names in the objection letter, these leave out the title.
    const auto voll = [](const PersonInfo& p) { return (p.vorname + QLatin1Char(' ') + p.name).trimmed(); };
    // Only persons with a name are listed, so the list has two entries at most, and the spouse
    // appears only for a joint assessment.
    if (!voll(stpfl).isEmpty())
        a.namen << voll(stpfl);
    if (a.zusammen && !voll(ehegatte).isEmpty())
        a.namen << voll(ehegatte);
    a.strasse = stpfl.strasse;
    a.plzOrt = (stpfl.plz + QLatin1Char(' ') + stpfl.ort).trimmed();
    a.ort = stpfl.ort;
    a.datum = DateHelper::getString(DateHelper::today());
    const FinanzamtInfo amt = getFinanzamtInfo();
    a.finanzamt = amt.name;
    a.finanzamtStrasse = amt.strasse;
    a.finanzamtPlzOrt = (amt.plz + QLatin1Char(' ') + amt.ort).trimmed();
    a.steuernummer = stpfl.steuernummer;
    if (!stpfl.idnr.isEmpty())
        a.idnr << stpfl.idnr;
    if (a.zusammen && !ehegatte.idnr.isEmpty())
        a.idnr << ehegatte.idnr;
    a.jahr = QString::number(getBescheidjahr());
    // An invalid date gives an empty string here, not the "[DATUM]" of the objection letter.
    a.bescheiddatum = m_bescheiddatum.isValid() ? DateHelper::getString(m_bescheiddatum) : QString();
    // Each point with the reasons the user wrote for it, as plain text.
    Bds003_* table = getBds003();
    // punkte and gruende are read side by side: both get exactly one entry per point, so the same
    // index belongs to the same point.
    for (const auto& point : getSortierteEinsprueche()) {
        a.punkte << point.second;
        QStringList paragraphs;
        if (const TBescheidWerte* w = table ? table->getWerte(point.first) : nullptr)
            for (const QString& teil : w->einspruchText().split(Separator)) {
                // Converted before the test, since a part made only of tags or breaks is not blank
                // as HTML but has no words.
                const QString plain = QTextDocumentFragment::fromHtml(teil).toPlainText().trimmed();
                if (!plain.isEmpty())
                    paragraphs << plain;
            }
        // Appended even if there are no reasons. Skipping the empty string would shift the reasons
        // of the later points to the wrong ones.
        a.gruende << paragraphs.join(QLatin1Char('\n'));
    }
    return a;
}

} // namespace KLT
