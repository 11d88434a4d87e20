#pragma once
// Developer command 135: the ELSTER data of every case file below a folder
// for a batch filing. After the developer chose the folder and agreed to
// the files being rewritten, each file is loaded into a free case slot, the
// annual return of each person who files is validated and put into the
// batch-filing table (kltElsterStapelData), and the case is saved again;
// the report lists the files that failed to load, to save, and those taken
// over. The open case, its properties, the program mode and the persons'
// selection come back as they were; "Abgabeart" stays 4 (authenticated).
#include <QStringList>

class QFont;
class QWidget;
class kxQvkMainWindow;

// Appends "<p><b>heading</b></p><ol>", one "<li>item</li>" per item and
// "</ol><br>" to html; nothing for an empty list. The items (file names,
// error texts) are escaped; the heading is the program's own markup.
// Answers the number of items.
int appendHtmlList(const QStringList& items, const QString& heading, QString* html);

namespace DevBatchCollect {

struct Result {
    QStringList loadErrors;
    QStringList saveErrors;
    QStringList done;
    int count() const { return loadErrors.size() + saveErrors.size() + done.size(); }
};

// The suffixes of the case files the run takes (the income-tax family,
// the declarations of findings, VAT and trade tax).
QStringList caseSuffixes();

// The run over the files, with the main progress bar; font shortens the
// file names it shows.
Result collect(const QStringList& files, const QFont& font);

// The report as HTML; empty when nothing was listed.
QString report(const Result& result);

// The whole command: folder, search, question, run and report.
void run(kxQvkMainWindow& window);

// Registers command 135 (at start-up).
void registerCommand();

} // namespace DevBatchCollect
