#pragma once
// The small dialogs of the assessment check: the reminder that relevant
// deviations are still unchecked (check step), the notice while the
// objection e-mail goes to the mail program, the dialog to copy the
// e-mail's parts by hand and the success message (send step).
#include <platform/widgets/kltdialog.h>

#include <QString>

namespace KLT {

class Button;
class InfoBox;
class OverviewButton;

// exec: 0 go on checking, 1 go to the result anyway. No close button.
class BescheidpruefungPruefMessage : public Dialog
{
    Q_OBJECT
public:
    explicit BescheidpruefungPruefMessage(QWidget* parent = nullptr);
    ~BescheidpruefungPruefMessage() override;
    OverviewButton* weiterPruefenButton() const { return m_weiter; }
    OverviewButton* zumErgebnisButton() const { return m_ergebnis; }

private:
    OverviewButton* m_weiter;
    OverviewButton* m_ergebnis;
};

// Shown without a modal loop while the mail program takes the e-mail.
class BescheidpruefungEinspruchMessage : public Dialog
{
    Q_OBJECT
public:
    explicit BescheidpruefungEinspruchMessage(QWidget* parent = nullptr);
    ~BescheidpruefungEinspruchMessage() override;
};

// exec: 1 "Fertig", 0 "Abbrechen" or closed.
class BescheidpruefungEinspruchMailKopierenDialog : public Dialog
{
    Q_OBJECT
public:
    BescheidpruefungEinspruchMailKopierenDialog(const QString& faEMail, const QString& betreff, const QString& body,
                                                const QString& pdfPath, QWidget* parent = nullptr);
    ~BescheidpruefungEinspruchMailKopierenDialog() override;
    OverviewButton* emailButton() const { return m_email; }
    OverviewButton* betreffButton() const { return m_betreff; }
    OverviewButton* bodyButton() const { return m_body; }
    OverviewButton* folderButton() const { return m_folder; }
    Button* fertigButton() const { return m_fertig; }
    Button* abbrechenButton() const { return m_abbrechen; }
    // The body as one line, shortened to width pixels in the font.
    static QString bodyLine(const QString& body, const QFont& font, int width);

public slots:
    void copyFAEMail();
    void copyBetreff();
    void copyBody();
    void showPDFFile();

private:
    QString m_faEMailText;
    QString m_betreffText;
    QString m_bodyText;
    QString m_pdfPath;
    OverviewButton* m_email;
    OverviewButton* m_betreff;
    OverviewButton* m_body;
    OverviewButton* m_folder;
    Button* m_fertig;
    Button* m_abbrechen;
};

// exec: 1 for the accept button; the PDF button emits savePDFFile each time.
class BescheidpruefungEinspruchSuccessMessage : public Dialog
{
    Q_OBJECT
public:
    BescheidpruefungEinspruchSuccessMessage(const QString& title, const QString& headline, QWidget* parent = nullptr);
    ~BescheidpruefungEinspruchSuccessMessage() override;
    InfoBox* headlineBox() const { return m_headline; }
    InfoBox* nextStepsBox() const { return m_next; }
    Button* pdfButton() const { return m_pdf; }
    Button* okButton() const { return m_ok; }

signals:
    void savePDFFile();

private:
    InfoBox* m_headline;
    InfoBox* m_next;
    Button* m_pdf;
    Button* m_ok;
};

} // namespace KLT
