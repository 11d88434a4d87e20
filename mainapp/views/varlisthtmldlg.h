#pragma once
// The shared developer window that shows data objects of the open case as
// one HTML page: per entry, in list order, its caption and the names and
// values of its variables (the variables of child lists by their path).
#include <QDialog>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QTextBrowser;
class Varlist;
namespace KLT {
class MetaDataNode;
}

class VarlistTreeWidget
{
public:
    // One captioned entry of the window.
    struct VarlistTreeWidgetRoot {
        VarlistTreeWidgetRoot(Varlist* list, const QString& caption, bool plain)
            : varlist(list), caption(caption), plain(plain)
        {
        }
        VarlistTreeWidgetRoot(const VarlistTreeWidgetRoot&) = default;
        VarlistTreeWidgetRoot& operator=(const VarlistTreeWidgetRoot&) = default;

        Varlist* varlist = nullptr;
        KLT::MetaDataNode* metaData = nullptr; // the metadata entry's root; null otherwise
        QString caption;
        // True: values are plain text and shown escaped. False: values are
        // prepared HTML, escaped by whoever built them (assessment JSON).
        bool plain = true;
    };
};

class VarlistHtmlDlg : public QDialog
{
    Q_OBJECT
public:
    using Entries = QList<VarlistTreeWidget::VarlistTreeWidgetRoot>;
    // Display lists made for the entries; the window keeps them while it can show them.
    using OwnedLists = std::vector<std::unique_ptr<Varlist>>;

    // Non-modal; built from the entries and shown.
    VarlistHtmlDlg(const Entries& entries, QWidget* parent, bool modal, OwnedLists owned = {});
    ~VarlistHtmlDlg() override;

    void setRoot(const Entries& entries, OwnedLists owned = {});
    void build();

    const Entries& entries() const { return m_entries; }
    QString html() const;

    // The page of the entries, as build() shows it.
    static QString pageHtml(const Entries& entries);

private:
    Entries m_entries;
    OwnedLists m_owned;
    QTextBrowser* m_view = nullptr;
};
