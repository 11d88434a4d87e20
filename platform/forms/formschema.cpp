#include "formschema.h"

#include <platform/core/datapath.h>
#include <platform/core/datenbase.h>
#include <platform/core/formpaths.h>
#include <platform/core/project.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserstruct.h>
#include <platform/gui/kxnaviview.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Fault {
    QString text;
};

const QHash<QString, kxFieldType>& typeNames()
{
    static const QHash<QString, kxFieldType> names = {
        {QStringLiteral("text"), kxFieldType::Text},       {QStringLiteral("amount"), kxFieldType::Amount},
        {QStringLiteral("date"), kxFieldType::Date},       {QStringLiteral("integer"), kxFieldType::Integer},
        {QStringLiteral("number"), kxFieldType::Number},   {QStringLiteral("choice"), kxFieldType::Choice},
        {QStringLiteral("yesno"), kxFieldType::YesNo},     {QStringLiteral("iban"), kxFieldType::Iban},
        {QStringLiteral("taxid"), kxFieldType::TaxId},
        {QStringLiteral("taxnumber"), kxFieldType::TaxNumber}, {QStringLiteral("bic"), kxFieldType::Bic},
    };
    return names;
}

QString text(const QJsonObject& o, const char* key, const QString& where, bool required)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() && !required)
        return QString();
    if (!v.isString() || (required && v.toString().isEmpty()))
        throw Fault{QStringLiteral("%1: \"%2\" fehlt oder ist kein Text").arg(where, QLatin1String(key))};
    return v.toString();
}

kxFieldSchema readField(const QJsonValue& value, const QString& where)
{
    if (!value.isObject())
        throw Fault{QStringLiteral("%1: kein Objekt").arg(where)};
    const QJsonObject o = value.toObject();
    kxFieldSchema f;
    f.name = text(o, "name", where, true);
    if (!DataPath::isValidName(f.name))
        throw Fault{QStringLiteral("%1: ungültiger Feldname \"%2\"").arg(where, f.name)};
    const QString type = text(o, "type", where, true);
    if (!typeNames().contains(type))
        throw Fault{QStringLiteral("%1: unbekannte Feldart \"%2\"").arg(where, type)};
    f.type = typeNames().value(type);
    f.label = text(o, "label", where, true);
    f.help = text(o, "help", where, false);
    f.decimals = o.value(QLatin1String("decimals")).toInt(0);
    if (o.contains(QLatin1String("min")))
        f.minimum = o.value(QLatin1String("min")).toInt();
    if (o.contains(QLatin1String("max")))
        f.maximum = o.value(QLatin1String("max")).toInt();
    f.stateField = o.value(QLatin1String("stateField")).toString();
    f.notAbove = o.value(QLatin1String("notAbove")).toString();
    if (!f.notAbove.isEmpty() && f.type != kxFieldType::Amount)
        throw Fault{QStringLiteral("%1: \"notAbove\" nur bei Beträgen").arg(where)};
    f.section = text(o, "section", where, false);
    f.line = text(o, "line", where, false);
    f.unit = text(o, "unit", where, false);
    f.shownFrom = text(o, "shownFrom", where, false);
    if (f.shownFrom == f.name)
        throw Fault{QStringLiteral("%1: \"shownFrom\" nennt das Feld selbst").arg(where)};
    for (const QJsonValue& c : o.value(QLatin1String("choices")).toArray()) {
        const QJsonObject co = c.toObject();
        f.choices << kxFieldChoice{co.value(QLatin1String("value")).toString(), co.value(QLatin1String("text")).toString()};
    }
    if (f.type == kxFieldType::Choice && f.choices.isEmpty())
        throw Fault{QStringLiteral("%1: Auswahlfeld \"%2\" ohne Werte").arg(where, f.name)};
    return f;
}

// The path with the person of its first segment replaced.
QString forPerson(const QString& path, QChar person)
{
    QVector<DataPathSegment> segs;
    if (!DataPath::parse(path, &segs) || segs.isEmpty())
        return QString();
    segs.first().person = person;
    return DataPath::join(segs);
}

QString nodeForPerson(QString node, QChar person)
{
    node.replace(QStringLiteral("[M]"), QStringLiteral("[%1]").arg(person));
    return node;
}

std::unique_ptr<FormSchema>* installed()
{
    static std::unique_ptr<FormSchema> schema;
    return &schema;
}

const QHash<QString, FormCheck::Kind>& checkKinds()
{
    static const QHash<QString, FormCheck::Kind> kinds = {
        {QStringLiteral("error"), FormCheck::Error},
        {QStringLiteral("hint"), FormCheck::Hint},
        {QStringLiteral("tip"), FormCheck::Tip},
        {QStringLiteral("elster"), FormCheck::Elster},
    };
    return kinds;
}

FormCheck readCheck(const FormSchema& schema, const QJsonValue& value, const QString& where)
{
    if (!value.isObject())
        throw Fault{QStringLiteral("%1: kein Objekt").arg(where)};
    const QJsonObject o = value.toObject();
    FormCheck c;
    c.id = text(o, "id", where, true);
    for (const FormCheck& other : schema.checks())
        if (other.id == c.id)
            throw Fault{QStringLiteral("%1: Prüfung \"%2\" doppelt").arg(where, c.id)};
    const QString kind = text(o, "kind", where, true);
    if (!checkKinds().contains(kind))
        throw Fault{QStringLiteral("%1: unbekannte Meldungsart \"%2\"").arg(where, kind)};
    c.kind = checkKinds().value(kind);
    c.record = text(o, "record", where, false);
    c.field = text(o, "field", where, false);
    c.node = text(o, "node", where, false);
    c.condition = text(o, "condition", where, true);
    c.text = text(o, "text", where, true);
    c.missing = o.value(QLatin1String("missing")).toBool(false);
    const kxRecordSchema* record = nullptr;
    if (!c.record.isEmpty()) {
        record = schema.recordFor(c.record);
        if (!record || record->path != c.record)
            throw Fault{QStringLiteral("%1: unbekannter Datensatz \"%2\"").arg(where, c.record)};
        if (!c.field.isEmpty() && !record->field(c.field))
            throw Fault{QStringLiteral("%1: Feld \"%2\" fehlt im Datensatz").arg(where, c.field)};
    } else if (!c.field.isEmpty() || c.missing) {
        throw Fault{QStringLiteral("%1: Feld oder \"missing\" ohne Datensatz").arg(where)};
    }
    if (c.node.isEmpty() && record)
        c.node = record->node;
    if (c.node.isEmpty())
        throw Fault{QStringLiteral("%1: die Meldung öffnet keinen Dialog").arg(where)};
    if (!schema.node(c.node))
        throw Fault{QStringLiteral("%1: unbekannter Knoten \"%2\"").arg(where, c.node)};
    return c;
}

} // namespace

QString FormSchema::kindOf(const QString& dataPath)
{
    QVector<DataPathSegment> segs;
    if (dataPath.isEmpty() || !DataPath::parse(dataPath, &segs))
        return QString();
    for (DataPathSegment& s : segs) {
        s.index = 0;
        s.nummer = -1;
        s.variante = 0;
    }
    return DataPath::join(segs);
}

FormSchema::Result FormSchema::fromJson(const QByteArray& json)
{
    Result result;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull()) {
        result.error = QStringLiteral("Formularbeschreibung: kein gültiges JSON (%1 bei Zeichen %2)")
                           .arg(parseError.errorString())
                           .arg(parseError.offset);
        return result;
    }
    const QJsonObject root = doc.object();
    auto schema = std::make_unique<FormSchema>();
    try {
        if (root.value(QLatin1String("format")).toString() != QLatin1String("quon-formulare")
            || root.value(QLatin1String("version")).toInt() != 1)
            throw Fault{QStringLiteral("Formularbeschreibung: Format oder Version unbekannt")};
        int i = 0;
        for (const QJsonValue& v : root.value(QLatin1String("themes")).toArray()) {
            const QString where = QStringLiteral("themes[%1]").arg(i++);
            const QJsonObject o = v.toObject();
            FormTheme t;
            t.key = text(o, "key", where, true);
            t.name = text(o, "name", where, true);
            bool ok = false;
            t.mask = text(o, "mask", where, true).toUInt(&ok, 0);
            if (!ok)
                throw Fault{QStringLiteral("%1: Maske ist keine Zahl").arg(where)};
            t.title = text(o, "title", where, true);
            schema->m_themes << t;
        }
        i = 0;
        for (const QJsonValue& v : root.value(QLatin1String("nodes")).toArray()) {
            const QString where = QStringLiteral("nodes[%1]").arg(i++);
            const QJsonObject o = v.toObject();
            FormNode n{text(o, "path", where, true), text(o, "title", where, true), text(o, "theme", where, false), {}};
            int a = 0;
            for (const QJsonValue& av : o.value(QLatin1String("actions")).toArray()) {
                const QString aw = QStringLiteral("%1.actions[%2]").arg(where).arg(a++);
                const QJsonObject ao = av.toObject();
                n.actions << FormNodeAction{text(ao, "text", aw, true), text(ao, "action", aw, true)};
            }
            if (!n.theme.isEmpty() && !schema->theme(n.theme))
                throw Fault{QStringLiteral("%1: unbekanntes Thema \"%2\"").arg(where, n.theme)};
            // The page kind, a number such as "0x1110".
            const QString kind = text(o, "id", where, false);
            if (!kind.isEmpty()) {
                bool ok = false;
                n.id = kind.toInt(&ok, 0);
                if (!ok || n.id <= 0)
                    throw Fault{QStringLiteral("%1: Knotenkennung \"%2\" ist keine Zahl").arg(where, kind)};
            }
            if (text(o, "owner", where, false) == QLatin1String("F"))
                n.owner = 2;
            // The program modes the node belongs to, a mask such as "0x20080".
            const QString modes = text(o, "modes", where, false);
            if (o.contains(QLatin1String("modes"))) {
                bool ok = false;
                n.modes = modes.toUInt(&ok, 0);
                if (!ok || n.modes == 0)
                    throw Fault{QStringLiteral("%1: Programmodi \"%2\" sind keine Maske").arg(where, modes)};
            }
            if (o.contains(QLatin1String("hiddenIf"))) {
                const QJsonObject h = o.value(QLatin1String("hiddenIf")).toObject();
                const QString hw = where + QStringLiteral(".hiddenIf");
                n.hiddenRecord = text(h, "record", hw, true);
                n.hiddenCondition = text(h, "condition", hw, true);
            }
            if (schema->m_nodeIndex.contains(n.path))
                throw Fault{QStringLiteral("%1: Knoten \"%2\" doppelt").arg(where, n.path)};
            schema->m_nodeIndex.insert(n.path, schema->m_nodes.size());
            schema->m_nodes << n;
        }
        i = 0;
        for (const QJsonValue& v : root.value(QLatin1String("records")).toArray()) {
            const QString where = QStringLiteral("records[%1]").arg(i++);
            const QJsonObject o = v.toObject();
            kxRecordSchema r;
            r.path = text(o, "path", where, true);
            if (kindOf(r.path) != r.path)
                throw Fault{QStringLiteral("%1: \"%2\" ist kein Datenpfad ohne Index").arg(where, r.path)};
            r.className = text(o, "class", where, true);
            r.title = text(o, "title", where, true);
            r.formNr = o.value(QLatin1String("form")).toInt(0);
            r.node = text(o, "node", where, false);
            r.theme = text(o, "theme", where, false);
            if (!r.theme.isEmpty() && !schema->theme(r.theme))
                throw Fault{QStringLiteral("%1: unbekanntes Thema \"%2\"").arg(where, r.theme)};
            const QString repeat = text(o, "repeat", where, false);
            if (repeat == QLatin1String("instance"))
                r.repeat = kxRepeat::Instance;
            else if (repeat == QLatin1String("index"))
                r.repeat = kxRepeat::Index;
            else if (!repeat.isEmpty() && repeat != QLatin1String("none"))
                throw Fault{QStringLiteral("%1: unbekannte Wiederholung \"%2\"").arg(where, repeat)};
            r.repeatLabel = text(o, "repeatLabel", where, false);
            r.computed = o.value(QLatin1String("computed")).toBool(false);
            int j = 0;
            for (const QJsonValue& f : o.value(QLatin1String("fields")).toArray()) {
                r.fields << readField(f, QStringLiteral("%1.fields[%2]").arg(where).arg(j++));
                for (int k = 0; k + 1 < r.fields.size(); ++k)
                    if (r.fields.at(k).name == r.fields.last().name)
                        throw Fault{QStringLiteral("%1: Feld \"%2\" doppelt").arg(where, r.fields.last().name)};
            }
            for (const kxFieldSchema& f : r.fields) {
                if (!f.shownFrom.isEmpty() && r.field(f.shownFrom))
                    throw Fault{QStringLiteral("%1: \"shownFrom\" von \"%2\" nennt ein Feld der Seite").arg(where, f.name)};
                const kxFieldSchema* bound = f.notAbove.isEmpty() ? nullptr : r.field(f.notAbove);
                if (!f.notAbove.isEmpty() && (!bound || bound->type != kxFieldType::Amount))
                    throw Fault{QStringLiteral("%1: \"notAbove\" von \"%2\" nennt kein Betragsfeld").arg(where, f.name)};
            }
            QList<kxRecordSchema> kinds{r};
            if (text(o, "persons", where, false) == QLatin1String("MF")) {
                kxRecordSchema spouse = r;
                spouse.path = forPerson(r.path, QLatin1Char('F'));
                spouse.formNr = o.value(QLatin1String("formSpouse")).toInt(0);
                // The spouse's node where the schema has one, else the taxpayer's.
                const QString node = nodeForPerson(r.node, QLatin1Char('F'));
                spouse.node = schema->node(node) ? node : r.node;
                spouse.title = r.title + QStringLiteral(" – Ehegatte / Lebenspartner");
                kinds << spouse;
            }
            for (const kxRecordSchema& kind : kinds) {
                if (!kind.node.isEmpty() && !schema->node(kind.node))
                    throw Fault{QStringLiteral("%1: unbekannter Knoten \"%2\"").arg(where, kind.node)};
                if (schema->m_byKind.contains(kind.path))
                    throw Fault{QStringLiteral("%1: Datensatz \"%2\" doppelt").arg(where, kind.path)};
                if (kind.formNr && schema->m_byForm.contains(kind.formNr))
                    throw Fault{QStringLiteral("%1: Formular %2 doppelt").arg(where).arg(kind.formNr)};
                schema->m_records.push_back(std::make_unique<kxRecordSchema>(kind));
                const kxRecordSchema* stored = schema->m_records.back().get();
                schema->m_byKind.insert(stored->path, stored);
                // The records above it are known groups ("Ki_[M]\Ki0000_").
                for (int cut = stored->path.lastIndexOf(QLatin1Char('\\')); cut > 0;
                     cut = stored->path.lastIndexOf(QLatin1Char('\\'), cut - 1))
                    schema->m_groups.insert(stored->path.left(cut));
                if (stored->formNr)
                    schema->m_byForm.insert(stored->formNr, stored);
            }
        }
        for (const QJsonValue& v : root.value(QLatin1String("forms")).toArray()) {
            const QJsonObject o = v.toObject();
            schema->m_forms << FormNumber{o.value(QLatin1String("form")).toInt(), o.value(QLatin1String("title")).toString()};
        }
        for (const QJsonValue& v : root.value(QLatin1String("classes")).toArray())
            schema->m_classes << v.toString();
        i = 0;
        for (const QJsonValue& v : root.value(QLatin1String("checks")).toArray())
            schema->m_checks << readCheck(*schema, v, QStringLiteral("checks[%1]").arg(i++));
        i = 0;
        for (const QJsonValue& v : root.value(QLatin1String("tools")).toArray()) {
            const QString where = QStringLiteral("tools[%1]").arg(i++);
            const QJsonObject o = v.toObject();
            FormTool t;
            t.id = o.value(QLatin1String("id")).toInt(0);
            if (t.id <= 0 || t.id > 0xFFFF)
                throw Fault{QStringLiteral("%1: keine Befehlsnummer").arg(where)};
            if (schema->tool(t.id))
                throw Fault{QStringLiteral("%1: Werkzeug %2 doppelt").arg(where).arg(t.id)};
            t.title = text(o, "title", where, true);
            t.node = text(o, "node", where, true);
            t.nodeSpouse = text(o, "nodeSpouse", where, false);
            for (const QString& n : {t.node, t.nodeSpouse})
                if (!n.isEmpty() && !schema->node(n))
                    throw Fault{QStringLiteral("%1: unbekannter Knoten \"%2\"").arg(where, n)};
            schema->m_tools << t;
        }
    } catch (const Fault& fault) {
        result.error = QStringLiteral("Formularbeschreibung, %1").arg(fault.text);
        return result;
    }
    result.schema = std::move(schema);
    return result;
}

const kxRecordSchema* FormSchema::recordFor(const QString& dataPath) const
{
    return m_byKind.value(kindOf(dataPath), nullptr);
}

const kxRecordSchema* FormSchema::recordOfForm(int formNr) const
{
    return m_byForm.value(formNr, nullptr);
}

const FormTool* FormSchema::tool(int id) const
{
    for (const FormTool& t : m_tools)
        if (t.id == id)
            return &t;
    return nullptr;
}

const FormNode* FormSchema::node(const QString& path) const
{
    const auto it = m_nodeIndex.constFind(path);
    return it == m_nodeIndex.constEnd() ? nullptr : &m_nodes.at(*it);
}

const FormTheme* FormSchema::theme(const QString& key) const
{
    for (const FormTheme& t : m_themes)
        if (t.key == key)
            return &t;
    return nullptr;
}

bool FormSchema::knowsPath(const QString& dataPath) const
{
    if (recordFor(dataPath) || m_groups.contains(kindOf(dataPath)))
        return true;
    QString record, field;
    if (!Varlist::SeparatePath(dataPath, record, field, QLatin1Char('\\'), true))
        return false;
    const kxRecordSchema* schemaEntry = recordFor(record);
    if (!schemaEntry)
        return false;
    QString name;
    int index = 0;
    return DataPath::parseVariable(field, &name, &index) && schemaEntry->field(name);
}

QString FormSchema::formTitle(int formNr) const
{
    if (const kxRecordSchema* r = recordOfForm(formNr))
        return r->title;
    for (const FormNumber& f : m_forms)
        if (f.formNr == formNr)
            return f.title;
    return QString();
}

namespace {
// A node the case's data leave out ("hiddenIf"): the case holds the record
// and the condition is true on it.
bool hiddenInCase(const FormNode& n, DatenBase* root)
{
    if (!root || n.hiddenRecord.isEmpty())
        return false;
    auto* record = const_cast<DatenBase*>(static_cast<const DatenBase*>(root)->findDB(n.hiddenRecord));
    if (!record)
        return false;
    parseStruct ps(record);
    return kx_execute(n.hiddenCondition, &ps) != 0;
}
} // namespace

void FormSchema::buildNaviTree(kxNaviTree_* tree, DatenBase* root) const
{
    if (!tree)
        return;
    QHash<QString, const kxRecordSchema*> recordOfNode;
    for (const auto& r : m_records)
        // A node both persons' kinds share shows the taxpayer's (the first).
        if (!r->node.isEmpty() && !recordOfNode.contains(r->node))
            recordOfNode.insert(r->node, r.get());
    QHash<QString, int> indexOf;
    // The nodes of other modes are left out, and with them every node below
    // them: none becomes a top-level node of its own.
    const bool anyMode = KLT::Project::getCurrentModi() == KEIN_MODUS;
    QSet<QString> leftOut;
    const auto belowLeftOut = [&leftOut](const QString& path) {
        for (int at = path.lastIndexOf(QLatin1Char('\\')); at > 0; at = path.lastIndexOf(QLatin1Char('\\'), at - 1))
            if (leftOut.contains(path.left(at)))
                return true;
        return false;
    };
    int nextId = 1;
    for (const FormNode& n : m_nodes) {
        if ((n.modes && !anyMode && !KLT::Project::isModiActive(n.modes)) || belowLeftOut(n.path)
            || hiddenInCase(n, root)) {
            leftOut.insert(n.path);
            continue;
        }
        const int cut = n.path.lastIndexOf(QLatin1Char('\\'));
        kxNaviNode node;
        node.id = nextId++;
        node.path = n.path;
        node.title = n.title;
        node.theme = n.theme;
        node.baseId = n.id;
        node.parent = cut > 0 ? indexOf.value(n.path.left(cut), -1) : -1;
        node.owner = n.owner ? n.owner
                   : n.path.contains(QLatin1String("[F]")) ? 2
                   : n.path.contains(QLatin1String("[B]")) ? 3
                                                           : 1;
        const kxRecordSchema* record = recordOfNode.value(n.path, nullptr);
        if (record) {
            node.formNr = record->formNr;
            node.dataPath = record->path;
        }
        const int at = tree->addNode(node);
        indexOf.insert(n.path, at);
        if (!record || record->repeat == kxRepeat::None || !root)
            continue;
        // One node per instance the case has, titled by its first text.
        int count = 0;
        for (DatenBase* instance : kxFormPaths::instancesOf(root, record->path, record->repeat)) {
            kxNaviNode child;
            child.id = nextId++;
            child.parent = at;
            child.formNr = record->formNr;
            child.dataPath = instance->GetPath();
            // The first entry of an indexed kind has the kind's own path: its
            // node names the index, so that it opens the entry's own page,
            // not the list of all entries.
            if (record->repeat == kxRepeat::Index && child.dataPath == record->path)
                child.dataPath += QStringLiteral("[0]");
            child.path = n.path + QStringLiteral("{%1}").arg(++count);
            child.theme = n.theme;
            child.baseId = n.id;
            child.owner = node.owner;
            // Titled by its first text or choice entered (a return by its period).
            QString name;
            for (const kxFieldSchema& f : record->fields) {
                const bool named = f.type == kxFieldType::Text || f.type == kxFieldType::Choice;
                const Variable* v = named ? instance->getVar(f.name) : nullptr;
                if (v && v->isNotEmptyValue()) {
                    name = v->value().toQString();
                    for (const kxFieldChoice& c : f.choices)
                        if (f.type == kxFieldType::Choice && c.value == name)
                            name = c.text;
                    break;
                }
            }
            const QString label = record->repeatLabel.isEmpty() ? record->title : record->repeatLabel;
            child.title = name.isEmpty() ? QStringLiteral("%1 %2").arg(label).arg(count)
                                         : QStringLiteral("%1 %2: %3").arg(label).arg(count).arg(name);
            tree->addNode(child);
        }
    }
}

const FormSchema* FormSchema::instance()
{
    return installed()->get();
}

void FormSchema::install(std::unique_ptr<FormSchema> schema)
{
    *installed() = std::move(schema);
}
