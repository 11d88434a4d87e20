#pragma once
// The program's settings dialog, opened on one category and page. Built are
// the ELSTER pages: "Datenübertragung" with "ELSTER-Einstellungen" (the
// test sending of the user, option "ElsterTestversandAnwender" of section
// "Printer", and the way to the certificates) and "ELSTER-Zertifikat" (the
// certificate list, elstersignaturedialog.h) and "Mitwirkung" (the advisor
// who helped with the return, kltElsterSettings, sent with every ELSTER
// transmission). Changes are stored on OK.
#include <QDialog>
#include <QHash>

class QCheckBox;
class QLineEdit;
class QLabel;

class kxProfilesPropertiesDlg : public QDialog
{
    Q_OBJECT
public:
    kxProfilesPropertiesDlg(QWidget* parent, const QString& category, const QString& page);

    // Opens the dialog on the page; true when a page of that category
    // exists (and was shown). The fourth and fifth values are the callers'
    // form and not used.
    static bool showCategory(const QString& category, const QString& page, QWidget* parent, void* = nullptr,
                             bool = false);
    static bool hasCategory(const QString& category);

    QCheckBox* testversandBox() const { return m_testversand; }
    // The fields of the page "Mitwirkung" by their option key ("Name",
    // "Strasse", ...); null on the other pages.
    QLineEdit* mitwirkungField(const QString& key) const { return m_mitwirkung.value(key); }
    QLabel* errorLabel() const { return m_error; }

public slots:
    void accept() override;
    void showCertificates();

private:
    void buildDatenuebertragung(class QVBoxLayout* layout);
    void buildMitwirkung(class QVBoxLayout* layout);
    bool storeMitwirkung();

    QString m_category;
    QCheckBox* m_testversand = nullptr;
    QHash<QString, QLineEdit*> m_mitwirkung;
    QLabel* m_error = nullptr;
};
