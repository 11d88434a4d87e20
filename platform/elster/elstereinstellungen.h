#pragma once
// The program's settings dialog, opened on one category and page. Built are
// the ELSTER pages: "Datenübertragung" with "ELSTER-Einstellungen" (the
// test sending of the user, option "ElsterTestversandAnwender" of section
// "Printer", and the way to the certificates) and "ELSTER-Zertifikat" (the
// certificate list, elstersignaturedialog.h). Changes are stored on OK.
#include <QDialog>

class QCheckBox;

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

public slots:
    void accept() override;
    void showCertificates();

private:
    QCheckBox* m_testversand = nullptr;
};
