#pragma once
// The option store: typed values (DatenTyp) by key and section, kept for
// later runs or for the running process only.
//
// Sections in use: "Private" (program switches), "Printer", the empty section
// (interface switches such as "Lotse") and "FileProperties" (properties of
// the open case). "Components" holds overrides of the component set.
//
// Storage: the ini file "options.ini" in the folder of the program's ini
// (QuonIni::iniFolder, the per-user config folder), or the file set with
// setStorePath.
// Values are written as typed text (DatenTyp::toStorageText); a value that is
// not in that form (edited by hand) is read as a whole number when it is one,
// else as text. The empty section is the
// top level of the file; "DontAskAgain" holds the do-not-ask-again marks.
// On top of the file lies a run-only layer in memory that shadows the stored
// value for this process only. "FileProperties" never goes to the ini: it
// travels inside the case file (exportFileProperties / importFileProperties)
// and is cleared when a case closes.
//
// Options with a default or a user-interface entry are declared in the
// resource ":/platform/core/translations/optionen.tsv" (or with declareOption).
//
// An option exists when it is declared or holds a value; storing a null value
// removes an undeclared one. Option pointers stay valid until reload() or
// setStorePath(). GUI thread only.
#include <platform/core/datentyp.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class kxOptionsGlobal;

class kxOption : public QObject {
    Q_OBJECT
public:
    ~kxOption() override;

    QString key() const { return m_key; }
    QString section() const { return m_section; }

    // The value in force: the run-only value when one is set, else the
    // stored value, else the default.
    DatenTyp data() const;
    DatenTyp getData() const { return data(); }
    // Changes the value in memory (dropping a run-only value); write() makes
    // it last beyond this run.
    void setData(const DatenTyp& value);

    DatenTyp defaultData() const { return m_default; }
    void setDefaultData(const DatenTyp& value) { m_default = value; }

    // Whether a run-only value shadows the stored one.
    bool hasRunOnlyValue() const { return m_hasRunOnly; }

    // The mark for not asking again; kept by write().
    bool dontAskAgain() const { return m_dontAskAgain; }
    void setDontAskAgain(bool on) { m_dontAskAgain = on; }

    // Stores the value and the mark for later runs. "FileProperties" stay in
    // memory (the case file carries them). False when the ini could not be
    // written (logged).
    bool write();

protected:
    kxOption(const QString& key, const QString& section);

private:
    friend class OptionStore;
    friend class kxOptionsGlobal;
    friend class kxOptionsScopeGuard;

    bool exists() const { return m_declared || m_hasRunOnly || !m_stored.isNull(); }

    QString m_key;
    QString m_section;
    bool m_declared = false;
    DatenTyp m_default;
    DatenTyp m_stored;
    DatenTyp m_runOnly;
    bool m_hasRunOnly = false;
    bool m_dontAskAgain = false;
};

// An option with a user-interface entry: a title and a text for the option
// box, and the do-not-ask-again mark. Dynamic properties (such as
// "LastResult") carry the answer of the box.
class kxOptionUI : public kxOption {
    Q_OBJECT
public:
    QString title() const { return m_title; }
    QString text() const { return m_text; }
    // The values the box offers, "value=label" joined by ";"; led by "Bits:"
    // each value is a bit of its own and any set of them may be chosen.
    // Empty: the box edits the value as it is.
    QString choices() const { return m_choices; }

private:
    friend class OptionStore;
    kxOptionUI(const QString& key, const QString& section, const QString& title, const QString& text);

    QString m_title;
    QString m_text;
    QString m_choices;
};

// The options of one section, as one dictionary. Owned by the store.
class kxOptionsDict {
public:
    virtual ~kxOptionsDict();

    QString section() const { return m_section; }
    // The value in force, or the given default when the key has no option.
    DatenTyp getData(const QString& key, const DatenTyp& defaultValue = DatenTyp()) const;
    // As kxOptionsGlobal::updateOptionData for this section.
    void setData(const QString& key, const DatenTyp& value);
    kxOption* getOption(const QString& key) const;
    QStringList keys() const;
    // Every option of the section with its value in force; options without
    // a value are left out.
    QMap<QString, DatenTyp> values() const;

protected:
    friend class OptionStore;
    explicit kxOptionsDict(const QString& section) : m_section(section) {}

private:
    QString m_section;
};

// The "FileProperties" dictionary, which travels inside the case file.
class kxXMLOptionsDict : public kxOptionsDict {
public:
    // Replaces the whole section by the given values.
    void setValues(const QMap<QString, DatenTyp>& values);
    void clear();

private:
    friend class OptionStore;
    explicit kxXMLOptionsDict(const QString& section) : kxOptionsDict(section) {}
};

class kxOptionsGlobal {
public:
    static kxOption* getOption(const QString& key, const QString& section = QString());
    static kxOption* getOptionWithoutStatusCheck(const QString& key, const QString& section = QString())
    {
        return getOption(key, section);
    }
    // The option's value in force; null when it does not exist.
    static DatenTyp getOptionData(const QString& key, const QString& section = QString());
    // False for a missing option; texts "1", "true", "ja", "wahr" and
    // numbers other than 0 are true.
    static bool getBoolOption(const QString& key, const QString& section = QString());
    // Whether the value in force equals the given one.
    static bool isOptionData(const DatenTyp& value, const QString& key, const QString& section = QString());
    // Stores the value for later runs (and drops a run-only value). False
    // when the ini could not be written; the value holds for this run anyway.
    static bool updateOptionData(const DatenTyp& value, const QString& key, const QString& section = QString());
    // Sets the value for this process only; it shadows the stored value and
    // is gone after a reload or restart.
    static void updateOptionDataNotPersistent(const DatenTyp& value, const QString& key,
                                              const QString& section = QString());
    // The option's user-interface record; null when it has none.
    static kxOptionUI* getOptionUI(const QString& key, const QString& section = QString());
    // The dictionary of a section (never null); for "FileProperties" a
    // kxXMLOptionsDict.
    static kxOptionsDict* getOptionsDict(const QString& section);

    // Declares an option's default and, with a title, its user-interface
    // entry. Declarations survive reload(). Declare before first use: an
    // option already in use keeps its kind (an internal error is logged).
    static void declareOption(const QString& key, const QString& section, const DatenTyp& defaultValue,
                              const QString& title = QString(), const QString& text = QString());

    // The case's file properties, for the case file.
    static QMap<QString, DatenTyp> exportFileProperties();
    static void importFileProperties(const QMap<QString, DatenTyp>& values);
    static void clearFileProperties();

    // Components of this build ("COMPONENTSDB_OPTION_FEAT_..." for features
    // of the interface, "COMPONENTSDB_OPTION_COMP_..." for modules). An
    // option of the same name in section "Components" overrides the built-in
    // set (defaultComponents).
    static bool isComponent(const QString& name);
    static QStringList defaultComponents();

    // The edition identifier ("VK_STD" unless set) matched against a pattern
    // in which "*" stands for any run of characters; the whole identifier
    // must match, case-sensitively.
    static bool isProg(const QString& pattern);
    static QString edition();
    static void setEdition(const QString& edition);
    static bool matchesEditionPattern(const QString& edition, const QString& pattern);

    // Reads the ini again: run-only values and unwritten changes are gone,
    // stored values come back; file properties are kept. Invalidates option
    // and dictionary pointers.
    static void reload();
    // Points the store at another ini (tests) and reloads; empty goes back
    // to the per-user file.
    static void setStorePath(const QString& path);
    static QString storePath();
};

// Puts options back exactly as they were when the scope ends, however it
// ends: the stored value (an option without one is removed from the ini
// again) and a run-only value that shadowed it. Keys are given as
// (key, section).
class kxOptionsScopeGuard {
public:
    explicit kxOptionsScopeGuard(const QList<QPair<QString, QString>>& keys);
    ~kxOptionsScopeGuard();
    kxOptionsScopeGuard(const kxOptionsScopeGuard&) = delete;
    kxOptionsScopeGuard& operator=(const kxOptionsScopeGuard&) = delete;

private:
    struct Saved {
        QString key;
        QString section;
        DatenTyp stored;
        bool hasRunOnly = false;
        DatenTyp runOnly;
    };
    QList<Saved> m_saved;
};
