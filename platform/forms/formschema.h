#pragma once
// The form set of our cases: record classes and their fields, the forms that
// show them and the navigation tree, read from the schema the resource module
// carries (resources/forms/forms.json, format in docs/formats.md).
//
// A record of the schema is a kind of record of the case, named by its data
// path without instance or index ("Ki_[M]\Ki0000_\Ki0001_"). A record of
// both persons ("persons": "MF") is one kind per person. The schema is read
// once at start-up and installed; its records stay where they are until the
// next install, so the form views may keep pointers to them.
#include <platform/core/kxformfield.h>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DatenBase;
class kxNaviTree_;

struct FormTheme {
    QString key;    // short code of the theme filter ("KI")
    QString name;   // "MAINFILTER_KI"
    quint32 mask = 0;
    QString title;  // German title of the topic
};

// A button of a node's page: its text and the program's action it starts.
struct FormNodeAction {
    QString text;
    QString action;
};

struct FormNode {
    QString path;   // navigation node ("AA[M]\AA0001")
    QString title;
    QString theme;  // theme key, empty for the general pages
    int id = 0;     // the kind of page the relevance filter judges ("id"), 0 for none
    QList<FormNodeAction> actions;  // the page's buttons, in order
    int owner = 0;  // "owner": "F" the spouse's page (2), else by the path's [M]/[F]/[B]
    quint32 modes = 0;  // the program modes whose navigation has the node ("modes"), 0 for every mode
    // "hiddenIf": the node (and every node below it) is left out of the case's
    // navigation when the case holds `hiddenRecord` and `hiddenCondition` is
    // true on it (the VAT pages of a trader who is a Kleinunternehmer).
    QString hiddenRecord;
    QString hiddenCondition;
};

// A check of the entry check: where its condition is true for a record of
// the case (or, without a record, for the case), the list shows its message.
struct FormCheck {
    enum Kind { Error, Hint, Tip, Elster };
    QString id;
    Kind kind = Error;
    QString record;     // record kind the check runs on, empty: once on the case
    QString field;      // the field the message points at, may be empty
    QString node;       // the dialog the message opens (default: the record's node)
    QString condition;  // expression of the form engine; true gives the message
    QString text;       // the message, with macros
    bool missing = false;  // also once on the case when it has no such record
};

// A tool of the program that opens a node of the form set in a frame of its
// own (the command ids of the tool dialogs): its id, the German name the
// user is told of, and the node for the taxpayer and for the spouse (the
// taxpayer's when the set gives none).
struct FormTool {
    int id = 0;
    QString title;
    QString node;
    QString nodeSpouse;
    const QString& nodeFor(int person) const { return person == 2 && !nodeSpouse.isEmpty() ? nodeSpouse : node; }
};

struct FormNumber {
    int formNr = 0;
    QString title;
};

class FormSchema
{
public:
    struct Result {
        std::unique_ptr<FormSchema> schema;
        QString error;  // German, with where it was found
    };
    // Reads a schema; a malformed one answers the first fault.
    static Result fromJson(const QByteArray& json);

    const std::vector<std::unique_ptr<kxRecordSchema>>& records() const { return m_records; }
    const QList<FormTheme>& themes() const { return m_themes; }
    const QList<FormNode>& nodes() const { return m_nodes; }
    const QList<FormNumber>& formNumbers() const { return m_forms; }
    const QStringList& classNames() const { return m_classes; }
    const QList<FormCheck>& checks() const { return m_checks; }
    const QList<FormTool>& tools() const { return m_tools; }
    // The tool of a command id, null when the form set has none.
    const FormTool* tool(int id) const;

    // The record kind of a data path: instance numbers, indexes and variants
    // of every segment are ignored ("Ki_[M]\Ki0000_\Ki0001_{2}" is the kind
    // "Ki_[M]\Ki0000_\Ki0001_"). Null when the schema has none.
    const kxRecordSchema* recordFor(const QString& dataPath) const;
    const kxRecordSchema* recordOfForm(int formNr) const;
    const FormNode* node(const QString& path) const;
    const FormTheme* theme(const QString& key) const;
    // Whether the schema knows a data path: a record kind, a record above
    // one (a group), or a record kind followed by one of its fields.
    bool knowsPath(const QString& dataPath) const;
    // Every form number the schema gives a title.
    QString formTitle(int formNr) const;

    // The kind text of a data path (see recordFor), empty when malformed.
    static QString kindOf(const QString& dataPath);

    // Fills the navigation tree: the schema's nodes in their order (a node's
    // parent is the node its path continues), and below a node of a repeated
    // record one node per instance the case `root` has (may be null). Only
    // the nodes of the program mode in force, every node while there is
    // none; a node left out takes the nodes below it along.
    void buildNaviTree(kxNaviTree_* tree, DatenBase* root) const;

    // The schema the program installed at start-up (null before).
    static const FormSchema* instance();
    static void install(std::unique_ptr<FormSchema> schema);

private:
    std::vector<std::unique_ptr<kxRecordSchema>> m_records;
    QHash<QString, const kxRecordSchema*> m_byKind;
    QSet<QString> m_groups;
    QHash<int, const kxRecordSchema*> m_byForm;
    QList<FormTheme> m_themes;
    QList<FormNode> m_nodes;
    QHash<QString, int> m_nodeIndex;
    QList<FormNumber> m_forms;
    QStringList m_classes;
    QList<FormCheck> m_checks;
    QList<FormTool> m_tools;
};
