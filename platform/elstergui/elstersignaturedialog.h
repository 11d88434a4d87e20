#pragma once
// The dialogs of the certificate list (elstersignaturelist.h): the list
// itself ("ELSTER-Zertifikate": every certificate with holder, kind,
// validity and file, one of them chosen for sending; add, edit, remove) and
// the dialog of one certificate (its file and the PIN that opens it to read
// holder, kind and validity; the PIN is wiped and never kept). Both run
// through the interaction seam.
#include <platform/elster/elstersignaturelist.h>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace KLT {

class ElsterSignatureEditDialog : public QDialog
{
    Q_OBJECT
public:
    ElsterSignatureEditDialog(QWidget* parent, const QString& title, const kltElsterCertificateInfoItem* current);
    ~ElsterSignatureEditDialog() override;

    // The certificate as read on OK.
    const kltElsterCertificateInfoItem& item() const { return m_item; }
    QLineEdit* pathField() const { return m_path; }
    QLineEdit* pinField() const { return m_pin; }
    QLabel* errorLabel() const { return m_error; }

public slots:
    void browse();
    // Reads the file with the PIN; stays open with the reason when that fails.
    void accept() override;
    void reject() override;

private:
    void wipePin();

    kltElsterCertificateInfoItem m_item;
    QLineEdit* m_path = nullptr;
    QLineEdit* m_pin = nullptr;
    QLabel* m_error = nullptr;
};

class ElsterSignatureDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ElsterSignatureDialog(QWidget* parent);

    // The list dialog, run; answers the chosen certificate's number after.
    static int run(QWidget* parent);
    // Adds one certificate through its dialog ("Neues ELSTER-Zertifikat
    // hinzufügen") and chooses it; its number, 0 when cancelled.
    static int addCertificate(QWidget* parent);

    QTableWidget* table() const { return m_table; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* chooseButton() const { return m_choose; }

public slots:
    void addClicked();
    void editClicked();
    void removeClicked();
    void chooseClicked();
    void refresh();

private:
    int selectedIndex() const;
    void updateButtons();

    ElsterSignatureList m_list;
    QTableWidget* m_table = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_choose = nullptr;
};

} // namespace KLT
