#pragma once
// The sample-letter browser: the letters by life situation and kind in a
// tree, the chosen letter beside it filled from the open case, saved as a
// Word document or a PDF on request.
#include "musterbrieftext.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>
#include <optional>

class QPushButton;
class QTextBrowser;
class QTreeWidget;

namespace KLT {

class PatternLetterDialog : public QDialog
{
    Q_OBJECT
public:
    PatternLetterDialog(QWidget* parent, QSqlDatabase db);
    QTreeWidget* tree() const { return m_tree; }
    QTextBrowser* view() const { return m_view; }
    // The letter shown (0: none).
    int currentLetter() const { return m_letter; }
    // Shows the letter of that number; false when the tree has no such letter.
    bool selectLetter(int id);
    // Asks where to save the shown letter and writes it; false when cancelled or failed.
    bool saveAsDocx();
    bool saveAsPdf();
    // The shown letter's RTF, filled from the case when one is open.
    QString letterRtf() const;
    // The folder a saved letter is proposed in (empty: the dialog's own choice).
    void setSaveFolder(const QString& folder) { m_saveFolder = folder; }

private:
    void showCurrent();
    QSqlDatabase m_db;
    QTreeWidget* m_tree;
    QTextBrowser* m_view;
    QPushButton* m_save;
    QPushButton* m_savePdf;
    QPushButton* m_office;
    std::optional<Musterbriefe::BriefAngaben> m_facts;
    int m_letter = 0;
    QString m_title;
    QString m_saveFolder;
};

class PatternLetter
{
public:
    // Opens the browser (modal, through the interaction seam), showing the
    // letter of that number when given, a saved letter proposed in the
    // folder when one is given; answers its result.
    static int call(QWidget* parent, int letter = 0, const QString& saveFolder = QString());

    // What the open case fills a letter with (names, address, tax office,
    // tax number, assessment); none without a case. Set at start-up.
    using FactsSource = std::function<std::optional<Musterbriefe::BriefAngaben>()>;
    static void setFactsSource(FactsSource source);
    static std::optional<Musterbriefe::BriefAngaben> facts();
    // Asks for the tax office's name and address of the open case (the
    // dialog's "Finanzamt..."); true when they were changed. Set at start-up.
    using OfficeEditor = std::function<bool(QWidget*)>;
    static void setOfficeEditor(OfficeEditor editor);
    static bool editOffice(QWidget* parent);
};

} // namespace KLT
