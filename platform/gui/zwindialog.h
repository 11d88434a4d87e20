#pragma once
// zWinDialog: a dialog page built from dialog XML (grammar: docs/formats.md,
// "Dialog XML"). Controls are bound to variables of the page's edit data by
// their varname; a user's change goes into the record at once, and then
// postEditGui runs (by default: derived values, then conditions and texts).
// Conditions and texts are evaluated with the form engine on the edit data.
#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

class DatenBase;
class QGridLayout;
class QVBoxLayout;

// The resource id of a page: its number and a name.
class zResId
{
public:
    zResId(int number = 0, const QString& name = QString()) : m_number(number), m_name(name) {}
    int number() const { return m_number; }
    QString name() const { return m_name; }
    // The module that holds the page's resource (the dialog table's, else "qdlg19").
    QString moduleName() const;
private:
    int m_number;
    QString m_name;
};

// A module of page resources. Resources live in the Qt resource tree at
// ":/<module>/<type>/<number>"; a test may put a resource in place or hide one.
class kxResourceDll
{
public:
    explicit kxResourceDll(const QString& module) : m_module(module) {}
    QString module() const { return m_module; }
    // Null when there is no such resource.
    QByteArray loadResource(int number, const QString& type) const;
    static void setOverride(const QString& module, int number, const QString& type, const QByteArray* data);
    static void clearOverrides();
private:
    QString m_module;
};
// Module 1 holds the dialog pages ("qdlg19").
kxResourceDll* kx_getXmlResourceDll(int which);
QByteArray loadResource(kxResourceDll* dll, int number, const QString& type);

class zWinDialog : public QDialog
{
    Q_OBJECT
public:
    zWinDialog(QWidget* parent, const zResId& resId, int size = 0);
    ~zWinDialog() override;

    const zResId& resId() const { return m_resId; }
    void SetEditDaten(DatenBase* data);
    DatenBase* GetEditDaten() const { return m_data; }

    // The page's caption as its XML gives it (element title).
    QString getOrgCaption() const { return m_caption; }
    QWidget* getControl(const QString& varname) const;
    void setFirstFocusWidget(QWidget* widget) { m_firstFocus = widget; }
    void setFirstFocusWidget(const QString& varname) { m_firstFocus = getControl(varname); }
    QWidget* firstFocusWidget() const { return m_firstFocus; }
    void setFocusTo(const QString& varname);

    // Builds the page from dialog XML. False on a text that is not dialog
    // XML (xmlError says why; reportErrors also logs it); the page is then empty.
    bool readXml(const QString& text, bool reportErrors);
    QString xmlError() const { return m_xmlError; }

    // Values, texts and conditions evaluated again from the edit data.
    void refreshControls();
    // Whether a condition of action "hide" hides the control now.
    bool isHiddenByCondition(const QString& varname) const;

    // The plausibility check: headlines of required fields left empty (in
    // page order) and texts of shown plausibility boxes of importance "error".
    QStringList plausiFailures() const;

    // A message below the control's row (a refused value); empty removes it.
    void setControlMessage(const QString& varname, const QString& text);
    QString controlMessage(const QString& varname) const;
    // With it, an edit field's text is stored when the user leaves the field
    // or presses Enter, not with every key (for checks of the whole value).
    void setStoreOnFinish(bool on) { m_storeOnFinish = on; }
    // The page's controls that take a value, in page order.
    QStringList valueControls() const;
    // Stores what edit fields hold that was not stored yet (the user has not
    // left the field); false when a value was refused (its message shown).
    bool commitPendingEdits();
    // Whether a refused value waits beside its control.
    bool hasRefusedValue() const;

    // The property a control's help text lies in while it is shown
    // (the info column shows it for the focused control).
    static const char* helpProperty() { return "kxHilfe"; }

public slots:
    // A link of a page text or an action button.
    virtual void slot_doLink(const QString& link) {}

protected:
    // After the user changed the variable's control; the base computes the
    // record's derived values (UpdateAll) and re-evaluates the page.
    virtual void postEditGui(const QString& varName);
    // The value a control shows; by default the variable of the edit data.
    virtual QVariant valueForControl(const QString& varname) const;
    // Stores what the user entered; by default into the edit data's
    // variable. False keeps the control as the user left it.
    virtual bool storeValue(const QString& varname, const QVariant& value);

private:
    struct Control;
    void clearPage();
    void bind(Control& c);
    void edited(const QString& varname);
    QString expand(const QString& text) const;
    bool condition(const QString& expression) const;

    zResId m_resId;
    DatenBase* m_data = nullptr;
    QString m_caption;
    QString m_xmlError;
    QPointer<QWidget> m_firstFocus;
    QWidget* m_body = nullptr;
    QList<Control*> m_controls;
    QHash<QString, Control*> m_byName;
    bool m_storeOnFinish = false;
};

// Writes dialog XML. Attribute values and texts are escaped, CDATA sections
// are split around "]]>", text from outside is marked literal so that macro
// expansion leaves it as it is, and ids from outside are taken only when they
// match [A-Za-z0-9_.-]{1,64}.
class kxDialogXmlWriter
{
public:
    kxDialogXmlWriter();
    void start(const QString& element) { m_xml.writeStartElement(element); }
    void end() { m_xml.writeEndElement(); }
    void attribute(const QString& name, const QString& value) { m_xml.writeAttribute(name, value); }
    // An id from outside; false (nothing written, the writer marked failed) when malformed.
    bool idAttribute(const QString& name, const QString& id);
    // Our own text with macros, in a CDATA section.
    void macroText(const QString& element, const QString& text);
    // Text from outside: literal, in a CDATA section.
    void outsideText(const QString& element, const QString& text);
    // Text from outside as plain element text.
    void plainText(const QString& element, const QString& text);
    // Our own text with macros, in a CDATA section of the element started last.
    void cdata(const QString& text) { m_xml.writeCDATA(text); }
    bool failed() const { return m_failed; }
    QString finish();
    static bool isValidId(const QString& id);
private:
    QString m_out;
    QXmlStreamWriter m_xml;
    bool m_failed = false;
};
