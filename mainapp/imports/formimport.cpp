// The form imports of the dispatcher: the exports of the landlord and office
// products (34, 37, 45) and of the add-on modules for mini-jobs in the
// household and the health insurance's co-payments (40, 41) into the pages
// of the income-tax case (docs/formats.md, "Form import file").
#include <mainapp/imports/formimport.h>

#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/kxformfield.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxformview.h>
#include <platform/imports/formularimport.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QApplication>
#include <QFileInfo>
#include <QSet>

namespace FormularImport = KltImport::FormularImport;
namespace DB = KLT::DialogButton;

// Runs the whole import for one kind: choose the file, read it, ask about values that would be
// replaced, write, then refresh and report. The case is untouched until the write, so each earlier
// return leaves it unchanged and answers 0. The kind goes to the reader and also selects the
// remembered path.
int kx_xmlFormularImport(int kind, const QString& fileText, const QString& title, const QString& text)
{
    QWidget* parent = kxCommonApplication::appMainWidget(false);
    if (!GetSteuerPtr(ProjektIndex::activeIndex())) {
        kltMessageError(parent, QStringLiteral("Es ist kein Fall geöffnet. Es wurde nichts übernommen."), false, title);
        return 0;
    }
    // A caller that passes a file skips the introduction and the file dialog, and the remembered
    // path is then neither read nor changed.
    QString file = fileText;
    if (file.isEmpty()) {
        // The assistant's introduction, then the exported file.
        if (!text.isEmpty()) {
            KltServices::Message intro(parent, title, text, DB::Next | DB::Cancel, DB::Next);
            intro.setButtonText(DB::Next, QStringLiteral("Datei auswählen ..."));
            if (intro.exec() != int(DB::Next))
                return 0;
        }
        QuonIni ini;
        // Each kind remembers its own last file: kind 40 uses "LastFormularImport40", so an import
        // of kind 41 does not change the path proposed for it.
        const QString key = QStringLiteral("LastFormularImport%1").arg(kind);
        file = KltServices::Interaction::getOpenFileName(parent, QStringLiteral("Exportierte Datei auswählen"),
                                                         ini.getString(key),
                                                         QStringLiteral("Exportdateien (*.xml);;Alle Dateien (*)"));
        if (file.isEmpty())
            return 0;
        ini.writeString(key, file);
    }
    FormularImport::Ergebnis read;
    {
        // The block limits the wait cursor to the reading, so it is gone before one of the
        // messages below opens. The write further down is enclosed for the same reason.
        KltServices::WaitCursor wait;
        read = FormularImport::readFile(file, kind);
    }
    const QString name = KltServices::literalText(QFileInfo(file).fileName());
    if (!read.ok()) {
        kltMessageError(parent,
                        QStringLiteral("Die Datei \"%1\" konnte nicht eingelesen werden.\n%2\nEs wurde nichts übernommen.")
                            .arg(name, KltServices::literalText(read.error)),
                        false, title);
        return 0;
    }
    // Reading succeeded but left nothing to take over, so this is a hint and not an error. It also
    // keeps the empty case away from the write and the summary.
    if (read.werte.isEmpty()) {
        kltMessageHinweis(parent,
                          QStringLiteral("Die Datei \"%1\" enthält keine neuen Werte. Es wurde nichts übernommen.").arg(name),
                          false, title);
        return 0;
    }
    // A value the user entered is replaced only when he says so.
    const QStringList replaced = FormularImport::replacements(read);
    // The question appears only when there is something to replace; otherwise the import goes on
    // without asking. Any answer other than Replace ends it here, and then the values that would
    // replace nothing are not taken either.
    if (!replaced.isEmpty()
        && KltServices::Message::replaceQuestion(
               parent, title,
               QStringLiteral("Diese Werte Ihres Falls würden durch die Werte der Datei ersetzt:\n\n%1\n\n"
                              "Wählen Sie \"Ersetzen\", um sie zu übernehmen. Mit \"Abbrechen\" wird nichts übernommen.")
                   .arg(replaced.join(QLatin1Char('\n'))))
               != int(DB::Replace))
        return 0;
    QString error;
    bool written = false;
    {
        KltServices::WaitCursor wait;
        written = FormularImport::write(read, ProjektIndex::activeIndex(), &error);
    }
    if (!written) {
        kltMessageError(parent, QStringLiteral("%1\nEs wurde nichts übernommen.").arg(KltServices::literalText(error)), false, title);
        return 0;
    }
    // The computation, the navigation (new repeated records) and the pages on screen follow.
    QSet<QString> records;
    QStringList lines;
    for (const FormularImport::Wert& w : read.werte) {
        // Several values often belong to one record, and the set makes sure each record is
        // announced once. Three values of one record give one notification but three lines in the
        // summary. This must follow the write, so that whoever is notified finds the new values.
        if (!records.contains(w.record)) {
            records.insert(w.record);
            kxFormSchemas::notifyChanged(w.record);
        }
        lines << QStringLiteral("%1: %2: %3").arg(w.pageTitle, w.label, w.text);
    }
    // The refresh is queued, so it runs from the event loop and not inside this loop over the
    // widgets. The view is also the context object: if it is destroyed before its turn, Qt drops
    // the call and no dangling pointer is used.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* view = qobject_cast<kxFormView*>(widget))
            QMetaObject::invokeMethod(view, [view] { view->refreshValues(); }, Qt::QueuedConnection);
    kx_logInfo(QStringLiteral("Formularimport %1: %2 Werte aus %3").arg(FormularImport::artName(kind)).arg(read.werte.size()).arg(file));
    kltMessageHinweis(parent,
                      QStringLiteral("Aus der Datei \"%1\" wurden %2 Werte übernommen:\n\n%3\n\nBitte kontrollieren Sie die "
                                     "Daten in den Eingabemasken.")
                          .arg(name)
                          .arg(read.werte.size())
                          .arg(lines.join(QLatin1Char('\n'))),
                      false, title);
    // The number of values read from the file; it is reached only after a successful write.
    return int(read.werte.size());
}

int importZMM2EST()
{
    // The empty file name sends the shared import through the introduction and the file dialog.
    return kx_xmlFormularImport(
        FormularImport::Minijob, QString(), QStringLiteral("Import aus \"Minijobs im Privathaushalt\""),
        QStringLiteral("<p>Dieser Assistent übernimmt die Aufwendungen für Ihre Minijobs im Privathaushalt in die "
                       "Haushaltsnahen Aufwendungen Ihrer Einkommensteuererklärung.</p><p>Wählen Sie die Datei, "
                       "die Sie in \"Minijobs im Privathaushalt\" exportiert haben.</p>"));
}

int importZMZ2EST()
{
    // Works as the mini-job import does, with its own kind and therefore its own remembered path.
    return kx_xmlFormularImport(
        FormularImport::Zuzahlung, QString(), QStringLiteral("Import aus \"Zuzahlungsbefreiung Krankenkasse\""),
        QStringLiteral("<p>Dieser Assistent übernimmt Ihre Zuzahlungen zur Krankenkasse in die Außergewöhnlichen "
                       "Belastungen Ihrer Einkommensteuererklärung.</p><p>Wählen Sie die Datei, die Sie in "
                       "\"Zuzahlungsbefreiung Krankenkasse\" exportiert haben.</p>"));
}
