// The entry check's lists beyond the form set's checks: the notes of the
// certificates taken over, the topics chosen but not worked on, the topics
// the theme choice left out, the entries taken over from last year, and what
// the tax office refused in the last transmission.
#include <mainapp/filing/plausisources.h>

#include <platform/core/formpaths.h>
#include <platform/core/globalinst.h>
#include <platform/core/kxformfield.h>
#include <platform/core/projektindex.h>
#include <platform/elster/belegabruf.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/forms/formschema.h>
#include <platform/forms/plausiliste.h>

#include <QLocale>

namespace QuonPlausiSources {

namespace {

using kxPlausi::Message;

// A main filter the theme choice made carries these bits; any other word
// hides no topic.
constexpr quint32 ChosenFilter = 0xFE000000u;

// All seven top bits must be set, not just one: 0xFE000005 counts as a choice, 0x7E000005 does
// not. KeinThemenfilter is ruled out by name first, so the bit test cannot take it for a choice
// whatever its value. Both topic lists return empty when this is false.
bool filterChosen(quint32 word)
{
    return word != Steuer::KeinThemenfilter && (word & ChosenFilter) == ChosenFilter;
}

// Persons are numbers here: 1 for paths with [M], 2 for paths with [F], 3 for both or neither in
// particular. A non-zero owner on the node wins over the path marker.
int personOfNode(const FormNode& node)
{
    if (node.owner)
        return node.owner;
    if (node.path.contains(QLatin1String("[F]")))
        return 2;
    if (node.path.contains(QLatin1String("[M]")))
        return 1;
    return 3;
}

// 3 matches from either side: a request for 3 gets every message, and a message for 3 reaches both
// persons. Only 1 against 2 fails.
bool forPerson(int messagePerson, int person)
{
    return person == 3 || messagePerson == 3 || messagePerson == person;
}

// The instances of the record kinds a node shows that hold an entry.
QList<DatenBase*> filledRecordsOf(const FormSchema& schema, Steuer* steuer, const QString& node)
{
    QList<DatenBase*> out;
    for (const auto& record : schema.records()) {
        if (record->node != node)
            continue;
        // The repeat mode goes along so that a repeated record yields each of its instances; null
        // and wholly empty ones are dropped, so an empty result means nothing was entered on this
        // node.
        for (DatenBase* instance : kxFormPaths::instancesOf(steuer, record->path, record->repeat))
            if (instance && !instance->isAllEmpty())
                out << instance;
    }
    return out;
}

// The nodes of a topic, in the form set's order.
QList<const FormNode*> nodesOf(const FormSchema& schema, const QString& theme)
{
    // The pointers lead into the container schema.nodes() hands out, so they must not be kept
    // beyond the schema.
    QList<const FormNode*> out;
    for (const FormNode& n : schema.nodes())
        if (n.theme == theme)
            out << &n;
    return out;
}

// Leaves field and recordPath unset; the callers that know them fill them in afterwards. An empty
// dlgPath means the message has no page to open.
Message hint(const QString& text, const QString& dlgPath, int person = 3, FormCheck::Kind kind = FormCheck::Hint)
{
    Message m;
    m.kind = kind;
    m.text = text;
    m.dlgPath = dlgPath;
    m.person = person;
    return m;
}

QList<Message> certificateNotes(int person)
{
    QList<Message> out;
    const FormSchema* schema = FormSchema::instance();
    for (const kltVaStDaten& d : Prt_(ProjektIndex::activeIndex()).getVaStDaten()) {
        // Only certificates whose values were taken over into the case have their notes listed.
        if (!d.uebernommen)
            continue;
        // Everything but BESITZER_EHEGATTE falls to person 1, so a certificate is never treated as
        // shared: a request for person 1 leaves out the spouse's notes, one for 3 lists both.
        const int owner = d.besitzer == BESITZER_EHEGATTE ? 2 : 1;
        if (!forPerson(owner, person))
            continue;
        // The message opens the employer's page the certificate's values went to.
        const kxRecordSchema* record = schema ? schema->recordFor(
                                           QStringLiteral("Ad_[%1]\\Sts0000_\\Sts0003_").arg(owner == 2 ? 'F' : 'M'))
                                              : nullptr;
        // One message per note. If the schema or the record is not found, the note is still
        // listed, just without a page.
        for (const QString& text : d.hinweise)
            out << hint(text, record ? record->node : QString(), owner);
    }
    return out;
}

QList<Message> topicsNotWorkedOn(int person)
{
    const FormSchema* schema = FormSchema::instance();
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!schema || !steuer)
        return {};
    const quint32 word = steuer->getThemenfilter();
    // Without a topic choice every topic is shown: nothing is left out or
    // waits to be chosen (the full entry check asks this list too).
    if (!filterChosen(word))
        return {};
    QList<Message> out;
    for (const FormTheme& theme : schema->themes()) {
        // One bit shared between word and mask is enough. topicsNotMarked tests the opposite, so
        // for the same word a topic can appear in only one of the two lists.
        if (!(word & theme.mask))
            continue;
        const QList<const FormNode*> nodes = nodesOf(*schema, theme.key);
        bool worked = false;
        const FormNode* first = nullptr;
        for (const FormNode* n : nodes) {
            if (!forPerson(personOfNode(*n), person))
                continue;
            // The first page that concerns this person becomes the message's target. It is set
            // before the search for entries can break off the loop, and stays null if the topic
            // has no page for this person.
            if (!first)
                first = n;
            if (!filledRecordsOf(*schema, steuer, n->path).isEmpty()) {
                worked = true;
                break;
            }
        }
        // With person 1, a topic with one [M] page and one [F] page is reported when the [M] page
        // is empty, even if the [F] page is filled. A topic without a page for the person gives no
        // message.
        if (first && !worked)
            out << hint(QStringLiteral("Zum Thema „%1“ haben Sie noch keine Angaben gemacht.").arg(theme.title),
                        first->path, personOfNode(*first));
    }
    return out;
}

QList<Message> topicsNotMarked(int person)
{
    const FormSchema* schema = FormSchema::instance();
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!schema || !steuer)
        return {};
    const quint32 word = steuer->getThemenfilter();
    // Without a topic choice every topic is shown: nothing is left out or
    // waits to be chosen (the full entry check asks this list too).
    if (!filterChosen(word))
        return {};
    QList<Message> out;
    for (const FormTheme& theme : schema->themes()) {
        if (word & theme.mask)
            continue;
        const QList<const FormNode*> nodes = nodesOf(*schema, theme.key);
        const FormNode* first = nullptr;
        for (const FormNode* n : nodes)
            if (!first && forPerson(personOfNode(*n), person))
                first = n;
        if (!first)
            continue;
        // Entries on a topic left out still count: the user should know.
        bool filled = false;
        for (const FormNode* n : nodes)
            filled = filled || !filledRecordsOf(*schema, steuer, n->path).isEmpty();
        // Entries decide both wording and weight: a left-out topic with entries is a Hint, one
        // without is only a Tip.
        out << hint(filled ? QStringLiteral("Das Thema „%1“ ist nicht ausgewählt, enthält aber Angaben. Sie "
                                            "zählen für die Steuererklärung weiter.")
                                 .arg(theme.title)
                           : QStringLiteral("Das Thema „%1“ ist nicht ausgewählt; seine Seiten sind ausgeblendet.")
                                 .arg(theme.title),
                    first->path, personOfNode(*first), filled ? FormCheck::Hint : FormCheck::Tip);
    }
    return out;
}

QList<Message> previousYearData(int person)
{
    const FormSchema* schema = FormSchema::instance();
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!schema || !steuer)
        return {};
    // The year the data was taken over from; zero or less means there was no takeover and so
    // nothing to check.
    const int from = steuer->getDatenuebernahmeVeranlagungsjahr();
    if (from <= 0)
        return {};
    // A case without a tax year of its own (0) falls back to the program-wide one.
    const int to = steuer->getSteuerjahr() ? steuer->getSteuerjahr() : GlobalInst::instance().getSteuerjahr();
    QList<Message> out;
    for (const auto& record : schema->records()) {
        if (record->node.isEmpty())
            continue;
        // Counts from 1 and includes null and empty instances, so the number stays the instance's
        // real place: if the first is empty and the second filled, the page gets "{2}".
        int position = 0;
        for (DatenBase* instance : kxFormPaths::instancesOf(steuer, record->path, record->repeat)) {
            ++position;
            if (!instance || instance->isAllEmpty())
                continue;
            const QString path = instance->GetPath();
            // The owner comes from the instance's own path, not from the node as in personOfNode.
            const int owner = path.contains(QLatin1String("[F]")) ? 2 : path.contains(QLatin1String("[M]")) ? 1 : 3;
            if (!forPerson(owner, person))
                continue;
            QString dlg = record->node;
            if (record->repeat != kxRepeat::None)
                dlg += QStringLiteral("{%1}").arg(position);
            Message m = hint(QStringLiteral("„%1“: Die Angaben stammen aus %2. Bitte prüfen Sie, ob sie für %3 noch "
                                            "zutreffen.")
                                 .arg(record->title)
                                 .arg(from)
                                 .arg(to),
                             dlg, owner);
            // dlgPath names the page; this names the exact instance the message is about.
            m.recordPath = path;
            out << m;
        }
    }
    return out;
}

// The person is ignored, since a transmission concerns the whole case; the messages carry 3. The
// parameter stays because all sources share one signature.
QList<Message> lastTransmission(int)
{
    const kltElsterTaxCore::LastTransmission& last = kltElsterTaxCore::lastTransmission();
    if (!last.zeitpunkt.isValid())
        return {hint(QStringLiteral("In dieser Sitzung wurde noch nichts per ELSTER übermittelt."), QString(), 3,
                     FormCheck::Tip)};
    const QString when = QLocale(QLocale::German).toString(last.zeitpunkt, QStringLiteral("dd.MM.yyyy HH:mm"));
    if (last.accepted)
        return {hint(QStringLiteral("%1: am %2 übermittelt, das Finanzamt hat die Daten angenommen.").arg(last.titel, when),
                     QString(), 3, FormCheck::Tip)};
    QList<Message> out;
    const FormSchema* schema = FormSchema::instance();
    for (const ElsterErrorZeile& e : last.errors) {
        QString text = e.getFehlertext();
        if (!e.getTitleText().isEmpty())
            text = e.getTitleText() + QStringLiteral(": ") + text;
        Message m = hint(text, QString(), 3, FormCheck::Elster);
        // A row naming a field of the case opens its page.
        if (!e.getFeld().isEmpty() && schema) {
            QString record = e.getFeld();
            // The part after the last backslash is the field, the rest the record: "A\B\C" gives
            // record "A\B" and field "C". Without a backslash, or with only a leading one, the
            // whole string is looked up as a record and field stays empty.
            const int cut = record.lastIndexOf(QLatin1Char('\\'));
            if (cut > 0) {
                m.field = record.mid(cut + 1);
                record = record.left(cut);
            }
            if (const kxRecordSchema* r = schema->recordFor(record))
                m.dlgPath = r->node;
        }
        out << m;
    }
    // A refusal that brought no error rows still has to show up, or the list would look as if
    // nothing had gone wrong.
    if (out.isEmpty())
        out << hint(QStringLiteral("%1: die Übermittlung am %2 ist nicht gelungen.").arg(last.titel, when), QString(), 3,
                    FormCheck::Elster);
    return out;
}

} // namespace

// Ties each list's bit to the function that fills it. A source added here needs its bit in
// uninstall() too.
void install()
{
    kxPlausi::setSource(kxPlausi::CertificateNotes, certificateNotes);
    kxPlausi::setSource(kxPlausi::TopicsNotWorkedOn, topicsNotWorkedOn);
    kxPlausi::setSource(kxPlausi::PreviousYearData, previousYearData);
    kxPlausi::setSource(kxPlausi::LastTransmission, lastTransmission);
    kxPlausi::setSource(kxPlausi::TopicsNotMarked, topicsNotMarked);
}

void uninstall()
{
    // An empty Source replaces each function that install() registered.
    for (quint32 bit : {kxPlausi::CertificateNotes, kxPlausi::TopicsNotWorkedOn, kxPlausi::PreviousYearData,
                        kxPlausi::LastTransmission, kxPlausi::TopicsNotMarked})
        kxPlausi::setSource(bit, kxPlausi::Source());
}

} // namespace QuonPlausiSources
