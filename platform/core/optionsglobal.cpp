/*
 * Holds typed options in one process-wide OptionStore, which is built in two passes: the
 * declarations first, then the values of the ini file on top. kxOptionsGlobal and the dictionaries
 * are fronts that look up options in that store, and kxOption::data() picks the value in force.
 * Changes reach the ini through persist(), which passes over the file properties. A reload
 * replaces the store object, while declarations, path and edition live in statics of their own and
 * outlast it.
 */
#include <platform/core/optionsglobal.h>

#include <platform/core/quonini.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include <map>
#include <memory>

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside the
// anonymous one below.
static void initOptionResources()
{
    Q_INIT_RESOURCE(platform_core);
}

namespace {

const QString FileProperties = QStringLiteral("FileProperties");
const QString DontAskAgainGroup = QStringLiteral("DontAskAgain");
const QString ComponentsSection = QStringLiteral("Components");

struct Declaration {
    QString section;
    QString key;
    DatenTyp defaultValue;
    QString title;
    QString text;
    QString choices;
};

// Built-in declarations first, then those made at run time, in order.
std::vector<Declaration>& declarations()
{
    // The list is read once, on first use. declareOption() appends to the same vector, so each
    // rebuilt store replays the built-in and the later declarations in order, and a later one
    // overrides an earlier one for the same option.
    static std::vector<Declaration> list = [] {
        initOptionResources();
        std::vector<Declaration> result;
        QFile file(QStringLiteral(":/platform/core/translations/optionen.tsv"));
        if (!file.open(QIODevice::ReadOnly)) {
            kx_logError(QStringLiteral("Die Liste der Optionen fehlt."));
            return result;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            // Trimming only decides whether the line is blank; the line itself keeps its outer
            // tabs, because they mark empty columns.
            const QString line = lines.at(i).trimmed().isEmpty() ? QString() : lines.at(i);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList cols = line.split(QLatin1Char('\t'));
            bool ok = cols.size() >= 2 && !cols.at(1).isEmpty();
            Declaration d;
            if (ok) {
                d.section = cols.at(0) == QLatin1String("-") ? QString() : cols.at(0);
                d.key = cols.at(1);
                // A missing column reads as an empty string, so title, text and choices may be
                // left off. If fromStorageText() rejects the default, ok turns false and the whole
                // line is dropped.
                d.defaultValue = DatenTyp::fromStorageText(cols.value(2), &ok);
                d.title = cols.value(3);
                d.text = cols.value(4);
                d.choices = cols.value(5).trimmed();
            }
            if (!ok) {
                kx_logError(QStringLiteral("Liste der Optionen, Zeile %1: nicht lesbar").arg(i + 1));
                continue;
            }
            result.push_back(d);
        }
        return result;
    }();
    return list;
}

// A "/" would split a key into groups in the ini; it is kept as "%2F".
QString encodeKey(const QString& key)
{
    QString out = key;
    // The percent sign goes first, otherwise the one in a fresh "%2F" would be escaped again.
    // "a/b%" becomes "a%2Fb%25".
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    out.replace(QLatin1Char('/'), QLatin1String("%2F"));
    return out;
}

QString decodeKey(const QString& key)
{
    QString out = key;
    // Undoes encodeKey() in reverse order. The key "%2F" is stored as "%252F"; decoding "%25"
    // first would leave "%2F", which the other step would then wrongly turn into "/".
    out.replace(QLatin1String("%2F"), QLatin1String("/"), Qt::CaseInsensitive);
    out.replace(QLatin1String("%25"), QLatin1String("%"));
    return out;
}

QString settingsKey(const QString& key, const QString& section)
{
    return section.isEmpty() ? encodeKey(key) : encodeKey(section) + QLatin1Char('/') + encodeKey(key);
}

QString dontAskAgainKey(const QString& key, const QString& section)
{
    // Section and key form one entry name, such as "Private|Ask" for key "Ask" in section
    // "Private". The store's constructor cuts at the first "|", so a key may contain that
    // character but a section must not.
    return DontAskAgainGroup + QLatin1Char('/') + encodeKey(section + QLatin1Char('|') + key);
}

DatenTyp storedValue(const QVariant& v)
{
    // QSettings returns an unquoted ini value with commas in it as a string list; the pieces are
    // joined into one text again.
    const QString text = v.type() == QVariant::StringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    bool ok = false;
    const DatenTyp typed = DatenTyp::fromStorageText(text, &ok);
    if (ok)
        return typed;
    // Written by hand: whole numbers as numbers, everything else as text.
    const int number = text.trimmed().toInt(&ok);
    return ok ? DatenTyp(number) : DatenTyp(text);
}

QString defaultStorePath()
{
    return QuonIni::iniFolder() + QStringLiteral("/options.ini");
}

// Kept apart from the store so that both values survive a rebuild. An empty path selects the
// default file.
struct StoreSettings {
    QString path;
    QString edition = QStringLiteral("VK_STD");
};

StoreSettings& storeSettings()
{
    static StoreSettings s;
    return s;
}

} // namespace

// The store behind kxOptionsGlobal: one per process, rebuilt by reload().
class OptionStore {
public:
    OptionStore();

    // Only options that exist: declared, or holding a value.
    kxOption* find(const QString& key, const QString& section) const;
    kxOption* rawFind(const QString& key, const QString& section) const;
    kxOption* findOrCreate(const QString& key, const QString& section);
    void apply(const Declaration& d);
    bool persist(kxOption& option);
    kxOptionsDict* dict(const QString& section);
    QStringList keys(const QString& section) const;
    void clearSection(const QString& section);

    static OptionStore& instance();
    static void rebuild();

private:
    using Section = std::map<QString, std::unique_ptr<kxOption>>;
    // Opened by the constructor and used again by each persist().
    std::unique_ptr<QSettings> m_settings;
    // Options by section, then by key. The pointers let an entry be a plain kxOption or a
    // kxOptionUI.
    std::map<QString, Section> m_sections;
    std::map<QString, std::unique_ptr<kxOptionsDict>> m_dicts;
};

namespace {

std::unique_ptr<OptionStore>& storeHolder()
{
    static std::unique_ptr<OptionStore> store;
    return store;
}

} // namespace

OptionStore& OptionStore::instance()
{
    auto& h = storeHolder();
    if (!h)
        h = std::make_unique<OptionStore>();
    return *h;
}

void OptionStore::rebuild()
{
    // The old store goes first: destroying its QSettings flushes pending changes, so the new store
    // reads them from the file.
    storeHolder().reset();
    storeHolder() = std::make_unique<OptionStore>();
}

// Declarations come before the file, so that titled options already are kxOptionUI objects when
// their stored values arrive; the reading pass would create plain ones, which cannot change their
// kind later. Nothing called from here may use instance(): on first use and in rebuild() the
// holder is still empty, so that would start building another store without end.
OptionStore::OptionStore()
{
    for (const Declaration& d : declarations())
        apply(d);

    const QString path = kxOptionsGlobal::storePath();
    m_settings = QuonIni::openChecked(path);
    QSettings& s = *m_settings;
    auto readGroup = [&](const QString& section) {
        for (const QString& key : s.childKeys()) {
            const DatenTyp v = storedValue(s.value(key));
            // An entry that reads as null creates no option object.
            if (!v.isNull())
                findOrCreate(decodeKey(key), section)->m_stored = v;
        }
    };
    readGroup(QString());
    for (const QString& group : s.childGroups()) {
        // The marks are read separately below, and a "FileProperties" group found in the ini is
        // ignored, since those values belong to the case file.
        if (group == DontAskAgainGroup || group == FileProperties)
            continue;
        // childKeys() and value() work relative to the open group, so each group must be closed
        // before the next is opened.
        s.beginGroup(group);
        readGroup(decodeKey(group));
        s.endGroup();
    }
    s.beginGroup(DontAskAgainGroup);
    for (const QString& rawEntry : s.childKeys()) {
        const QString entry = decodeKey(rawEntry);
        const int bar = entry.indexOf(QLatin1Char('|'));
        if (bar < 0 || !storedValue(s.value(rawEntry)).toBool())
            continue;
        // The marks are read last because they attach to options that are already there. rawFind()
        // creates nothing, so a mark without a declared or stored option is passed over.
        if (kxOption* o = rawFind(entry.mid(bar + 1), entry.left(bar)))
            o->m_dontAskAgain = true;
    }
    s.endGroup();
}

kxOption* OptionStore::find(const QString& key, const QString& section) const
{
    kxOption* o = rawFind(key, section);
    return o && o->exists() ? o : nullptr;
}

// Also returns objects that are neither declared nor hold a value, such as those left behind when
// a value is set to null; find() hides these from callers.
kxOption* OptionStore::rawFind(const QString& key, const QString& section) const
{
    const auto sec = m_sections.find(section);
    if (sec == m_sections.end())
        return nullptr;
    const auto it = sec->second.find(key);
    return it == sec->second.end() ? nullptr : it->second.get();
}

kxOption* OptionStore::findOrCreate(const QString& key, const QString& section)
{
    if (kxOption* o = rawFind(key, section))
        return o;
    auto& slot = m_sections[section][key];
    // std::make_unique could not reach the protected constructor; the store can, being a friend.
    // The new option stays invisible to find() until it gets a value or a declaration.
    slot.reset(new kxOption(key, section));
    return slot.get();
}

// With a title there are three cases: a missing option is created as kxOptionUI, an existing
// kxOptionUI is updated in place so that pointers to it stay valid, and a plain option is kept and
// reported, because replacing it would leave such pointers dangling. Without a title an existing
// option keeps its kind. Stored and run-only values are not touched, so an option can be declared
// again while it is in use.
void OptionStore::apply(const Declaration& d)
{
    kxOption* existing = rawFind(d.key, d.section);
    if (!d.title.isEmpty()) {
        // qobject_cast accepts null, so ui is null both for a missing and for a plain option;
        // existing tells the two apart.
        auto* ui = qobject_cast<kxOptionUI*>(existing);
        if (!ui && existing) {
            KLT_LOG_ASSERT(QStringLiteral("Option %1/%2 ist schon in Gebrauch und bekommt keine Bedienoberfläche mehr")
                               .arg(d.section, d.key));
        } else if (!ui) {
            auto& slot = m_sections[d.section][d.key];
            ui = new kxOptionUI(d.key, d.section, d.title, d.text);
            ui->m_choices = d.choices;
            slot.reset(ui);
        } else {
            ui->m_title = d.title;
            ui->m_text = d.text;
            ui->m_choices = d.choices;
        }
        existing = rawFind(d.key, d.section);
    } else if (!existing) {
        existing = findOrCreate(d.key, d.section);
    }
    existing->m_default = d.defaultValue;
    existing->m_declared = true;
}

// Writes the stored value and the mark, never the run-only value. File properties count as written
// without touching the ini.
bool OptionStore::persist(kxOption& option)
{
    if (option.m_section == FileProperties)
        return true;
    QSettings& s = *m_settings;
    const QString key = settingsKey(option.m_key, option.m_section);
    // Null is expressed by the absence of the key, so after the next load the option falls back to
    // its default.
    if (option.m_stored.isNull())
        s.remove(key);
    else
        s.setValue(key, option.m_stored.toStorageText());
    const QString askKey = dontAskAgainKey(option.m_key, option.m_section);
    if (option.m_dontAskAgain)
        s.setValue(askKey, QStringLiteral("B:1"));
    else
        s.remove(askKey);
    return QuonIni::syncChecked(s);
}

kxOptionsDict* OptionStore::dict(const QString& section)
{
    auto& slot = m_dicts[section];
    // Created on first request and then kept. The choice of class here is what makes the static
    // casts to kxXMLOptionsDict in kxOptionsGlobal valid.
    if (!slot)
        slot.reset(section == FileProperties ? new kxXMLOptionsDict(section) : new kxOptionsDict(section));
    return slot.get();
}

QStringList OptionStore::keys(const QString& section) const
{
    QStringList result;
    const auto sec = m_sections.find(section);
    if (sec != m_sections.end())
        for (const auto& entry : sec->second)
            if (entry.second->exists())
                result << entry.first;
    return result;
}

void OptionStore::clearSection(const QString& section)
{
    // The objects stay alive, so pointers held elsewhere do not dangle.
    const auto sec = m_sections.find(section);
    if (sec == m_sections.end())
        return;
    for (auto& entry : sec->second) {
        kxOption& o = *entry.second;
        // Only values and marks are reset. Declaration and default remain, so a declared option
        // answers with its default afterwards; the ini is not written.
        o.m_stored = DatenTyp();
        o.m_runOnly = DatenTyp();
        o.m_hasRunOnly = false;
        o.m_dontAskAgain = false;
    }
}

// --- kxOption

kxOption::kxOption(const QString& key, const QString& section) : m_key(key), m_section(section) {}

kxOption::~kxOption() = default;

DatenTyp kxOption::data() const
{
    // The flag is needed because a run-only value may itself be null. With default 5 and stored 7
    // the result is 7; a run-only null on top gives null, not 7 or 5.
    if (m_hasRunOnly)
        return m_runOnly;
    return m_stored.isNull() ? m_default : m_stored;
}

void kxOption::setData(const DatenTyp& value)
{
    m_stored = value;
    // A run-only value left in place would go on hiding the new one.
    m_runOnly = DatenTyp();
    m_hasRunOnly = false;
}

bool kxOption::write()
{
    return OptionStore::instance().persist(*this);
}

kxOptionUI::kxOptionUI(const QString& key, const QString& section, const QString& title, const QString& text)
    : kxOption(key, section), m_title(title), m_text(text)
{
}

// --- dictionaries

kxOptionsDict::~kxOptionsDict() = default;

DatenTyp kxOptionsDict::getData(const QString& key, const DatenTyp& defaultValue) const
{
    const kxOption* o = getOption(key);
    // The caller's default serves only when there is no such option. An option that is declared
    // but has no value returns null instead.
    return o ? o->data() : defaultValue;
}

void kxOptionsDict::setData(const QString& key, const DatenTyp& value)
{
    // The result of the write is not passed on; callers who must know whether it succeeded use
    // updateOptionData() directly.
    kxOptionsGlobal::updateOptionData(value, key, m_section);
}

kxOption* kxOptionsDict::getOption(const QString& key) const
{
    return OptionStore::instance().find(key, m_section);
}

QStringList kxOptionsDict::keys() const
{
    return OptionStore::instance().keys(m_section);
}

QMap<QString, DatenTyp> kxOptionsDict::values() const
{
    QMap<QString, DatenTyp> result;
    for (const QString& key : keys()) {
        const DatenTyp v = getData(key);
        if (!v.isNull())
            result.insert(key, v);
    }
    return result;
}

void kxXMLOptionsDict::setValues(const QMap<QString, DatenTyp>& values)
{
    // Without clearing first, keys absent from the new map would keep the values of the previous
    // case.
    clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        setData(it.key(), it.value());
}

void kxXMLOptionsDict::clear()
{
    OptionStore::instance().clearSection(section());
}

// --- kxOptionsGlobal

kxOption* kxOptionsGlobal::getOption(const QString& key, const QString& section)
{
    return OptionStore::instance().find(key, section);
}

DatenTyp kxOptionsGlobal::getOptionData(const QString& key, const QString& section)
{
    const kxOption* o = getOption(key, section);
    return o ? o->data() : DatenTyp();
}

bool kxOptionsGlobal::getBoolOption(const QString& key, const QString& section)
{
    const kxOption* o = getOption(key, section);
    return o && o->data().toBool();
}

bool kxOptionsGlobal::isOptionData(const DatenTyp& value, const QString& key, const QString& section)
{
    const kxOption* o = getOption(key, section);
    // A missing option equals nothing, not even a null value.
    return o && o->data() == value;
}

bool kxOptionsGlobal::updateOptionData(const DatenTyp& value, const QString& key, const QString& section)
{
    OptionStore& store = OptionStore::instance();
    kxOption* o = store.findOrCreate(key, section);
    o->setData(value);
    return store.persist(*o);
}

void kxOptionsGlobal::updateOptionDataNotPersistent(const DatenTyp& value, const QString& key,
                                                    const QString& section)
{
    kxOption* o = OptionStore::instance().findOrCreate(key, section);
    // The stored value stays underneath, so a later write() of this option saves that one and not
    // the run-only value.
    o->m_runOnly = value;
    o->m_hasRunOnly = true;
}

kxOptionUI* kxOptionsGlobal::getOptionUI(const QString& key, const QString& section)
{
    return qobject_cast<kxOptionUI*>(getOption(key, section));
}

kxOptionsDict* kxOptionsGlobal::getOptionsDict(const QString& section)
{
    return OptionStore::instance().dict(section);
}

void kxOptionsGlobal::declareOption(const QString& key, const QString& section, const DatenTyp& defaultValue,
                                    const QString& title, const QString& text)
{
    const Declaration d{section, key, defaultValue, title, text};
    // Recorded as well as applied: apply() serves the current store, the list serves each store
    // built later.
    declarations().push_back(d);
    OptionStore::instance().apply(d);
}

QMap<QString, DatenTyp> kxOptionsGlobal::exportFileProperties()
{
    return getOptionsDict(FileProperties)->values();
}

void kxOptionsGlobal::importFileProperties(const QMap<QString, DatenTyp>& values)
{
    static_cast<kxXMLOptionsDict*>(getOptionsDict(FileProperties))->setValues(values);
}

void kxOptionsGlobal::clearFileProperties()
{
    static_cast<kxXMLOptionsDict*>(getOptionsDict(FileProperties))->clear();
}

QStringList kxOptionsGlobal::defaultComponents()
{
    // A classic desktop build: menu bar, toolbar and start center, the
    // modules of the accounting and logbook parts; no ribbon and none of the
    // online features that need a contract.
    return {
        QStringLiteral("COMPONENTSDB_OPTION_FEAT_MENUE"),
        QStringLiteral("COMPONENTSDB_OPTION_FEAT_TOOLBAR"),
        QStringLiteral("COMPONENTSDB_OPTION_FEAT_BACKSTAGE"),
        QStringLiteral("COMPONENTSDB_OPTION_COMP_EUE_FORMULAR_EUR"),
        QStringLiteral("COMPONENTSDB_OPTION_COMP_EUE_FORMULAR_UST"),
        QStringLiteral("COMPONENTSDB_OPTION_COMP_EUE_FORMULAR_GST"),
        QStringLiteral("COMPONENTSDB_OPTION_COMP_EUE_REGBUCH"),
        QStringLiteral("COMPONENTSDB_OPTION_COMP_EUE_REBU"),
        QStringLiteral("COMPONENTSDB_OPTION_COMP_FABU_KOSTEN"),
        QStringLiteral("COMPONENTSDB_OPTION_COMP_WORKSHOP_DATEI"),
    };
}

bool kxOptionsGlobal::isComponent(const QString& name)
{
    if (const kxOption* o = getOption(name, ComponentsSection)) {
        const DatenTyp v = o->data();
        // A null override counts as none and leaves the decision to the built-in set, whereas a
        // false one switches a built-in component off.
        if (!v.isNull())
            return v.toBool();
    }
    return defaultComponents().contains(name);
}

bool kxOptionsGlobal::matchesEditionPattern(const QString& edition, const QString& pattern)
{
    // "*" stands for any text, everything else for itself: the pieces
    // between the stars in their order, the first at the start and the last
    // at the end (the menus ask this for every entry, a regular expression
    // each time would cost the start-up its compiling).
    const QVector<QStringRef> parts = pattern.splitRef(QLatin1Char('*'));
    // One piece means the pattern has no star, so only an exact match counts.
    if (parts.size() == 1)
        return edition == pattern;
    if (!edition.startsWith(parts.first()))
        return false;
    // From here on, from marks the end of the text already matched; no later piece may begin
    // before it.
    int from = parts.first().size();
    for (int i = 1; i + 1 < parts.size(); ++i) {
        // Taking the leftmost hit leaves the most text for the pieces still to come, so no second
        // attempt is needed.
        const int at = edition.indexOf(parts.at(i), from);
        if (at < 0)
            return false;
        from = at + parts.at(i).size();
    }
    // The length test keeps the last piece from overlapping matched text. For "AB*BC" and "ABC",
    // from is 2 and one character is left for a piece of two, so the match fails although "ABC"
    // ends with "BC".
    return edition.size() - from >= parts.last().size() && edition.endsWith(parts.last());
}

bool kxOptionsGlobal::isProg(const QString& pattern)
{
    return matchesEditionPattern(storeSettings().edition, pattern);
}

QString kxOptionsGlobal::edition()
{
    return storeSettings().edition;
}

void kxOptionsGlobal::setEdition(const QString& edition)
{
    storeSettings().edition = edition;
}

void kxOptionsGlobal::reload()
{
    // The file properties exist only in memory, so they are copied before the old store goes.
    // Without a store there is nothing to copy, and the check avoids building one just for that.
    const QMap<QString, DatenTyp> fileProperties = storeHolder() ? exportFileProperties() : QMap<QString, DatenTyp>();
    OptionStore::rebuild();
    if (!fileProperties.isEmpty())
        importFileProperties(fileProperties);
}

void kxOptionsGlobal::setStorePath(const QString& path)
{
    // Must be set before reload(), because the new store asks storePath() for its file.
    storeSettings().path = path;
    reload();
}

QString kxOptionsGlobal::storePath()
{
    return storeSettings().path.isEmpty() ? defaultStorePath() : storeSettings().path;
}

kxOptionsScopeGuard::kxOptionsScopeGuard(const QList<QPair<QString, QString>>& keys)
{
    OptionStore& store = OptionStore::instance();
    for (const auto& k : keys) {
        Saved saved{k.first, k.second, DatenTyp(), false, DatenTyp()};
        // rawFind() creates no option for an unknown key. Such a key is saved with a null stored
        // value, which makes the destructor remove it from the ini if it was stored in the
        // meantime.
        if (const kxOption* o = store.rawFind(k.first, k.second)) {
            saved.stored = o->m_stored;
            saved.hasRunOnly = o->m_hasRunOnly;
            saved.runOnly = o->m_runOnly;
        }
        m_saved.append(saved);
    }
}

kxOptionsScopeGuard::~kxOptionsScopeGuard()
{
    // Newest first, so a key named twice ends with its first state.
    for (int i = m_saved.size() - 1; i >= 0; --i) {
        const Saved& saved = m_saved.at(i);
        // Store and option are looked up again by name, since a reload() inside the scope would
        // have replaced both.
        OptionStore& store = OptionStore::instance();
        kxOption* o = store.findOrCreate(saved.key, saved.section);
        // Compared before the old value is put back, so the ini is written only if the stored
        // value differs. A run-only value alone needs no write.
        const bool changed = !(o->m_stored == saved.stored);
        o->m_stored = saved.stored;
        o->m_hasRunOnly = saved.hasRunOnly;
        o->m_runOnly = saved.runOnly;
        if (changed)
            store.persist(*o);
    }
}
