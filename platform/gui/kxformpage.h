#pragma once
// A form of the form set as a page: the dialog-XML engine (zWinDialog) builds
// it from the page's description, which kxFormPage::pageXml writes from the
// record's description in the form set: the form's sections in order, each
// field with its line of the paper form ("Zeile 31"), label, input and unit.
// Fields without a section of their own follow the page's heading.
//
// The page keeps no values of its own: it shows the record's values of the
// active case (amounts with thousands separators) and hands what the user
// enters to the form view's rows (kxFormView::setFieldText), which check,
// store with undo and announce it; a refused value stays in its field with
// the message below it. Tab and Enter go from field to field in the form's
// order; the focused field's help lies in its property zWinDialog::helpProperty.
#include <platform/gui/zwindialog.h>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>

class QAction;
class kxFormView;
struct kxRecordSchema;

class kxFormPage : public zWinDialog
{
    Q_OBJECT
public:
    // The shown field of a page: a field of the record (with its schema) or,
    // for a record the form set gives no fields, a variable shown as text.
    struct Entry {
        QString field;
        QString label;
        QString value;  // the text of a read-only entry
    };

    // `recordPath` the record the page shows (need not exist yet), `schema`
    // its description (null: a read-only page of `entries`). With
    // `showHeading` the heading leads the page (one of several records).
    kxFormPage(kxFormView* view, const QString& recordPath, const kxRecordSchema* schema, const QString& heading,
               const QList<Entry>& entries, bool showHeading, QWidget* parent);

    // The page's dialog XML.
    static QString pageXml(const kxRecordSchema* schema, const QString& heading, const QList<Entry>& entries,
                           bool showHeading);

    QString recordPath() const { return m_recordPath; }
    const kxRecordSchema* schema() const { return m_schema; }
    // The values read again from the case.
    void reread()
    {
        refreshControls();
        updateTakeoverMarks();
    }
    // The page's fields in the order Tab and Enter go through them.
    const QStringList& tabOrder() const { return m_tabOrder; }
    QString firstInTabOrder() const { return m_tabOrder.value(0); }

protected:
    QVariant valueForControl(const QString& varname) const override;
    bool storeValue(const QString& varname, const QVariant& value) override;
    void postEditGui(const QString& varName) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitInputColumn();
    // The yellow mark of a value taken over (a record of editing status 5)
    // that the user has not changed since, on the field that shows it.
    void updateTakeoverMarks();

private:
    kxFormView* m_view;
    QString m_recordPath;
    const kxRecordSchema* m_schema;
    QStringList m_tabOrder;
    // The input column's least width, and the most a choice list with longer
    // entries grows it to where the page has room (equal: it never grows).
    int m_inputColumn = 0;
    int m_growTo = 0;
    QPointer<QScrollArea> m_area;
    // The values of a read-only page's inputs by control name.
    QHash<QString, QString> m_readOnly;
    // The takeover marks shown in text fields, by control name.
    QHash<QString, QAction*> m_takeoverMarks;
};
