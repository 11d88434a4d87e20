/*
 * Describes a case file as rows of label and text and shows them in a dialog together with the
 * notes on the file. The rows combine the header read from disk with properties the caller passes
 * in, so path and properties must belong to the same file. After OK on the open case, and only
 * then, the show option and any changed notes are written back. Changed notes go both into the
 * caller's dictionary and into the option data, and mark the active case as needing a save.
 */
#include <mainapp/casefiles/fileproperties.h>

#include <mainapp/window/modetable.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/services/interaction.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Compares the whole mode value, not single bits, so a combination without a row of its own shows
// as its decimal number: 6 would read "Modus 6". The year is filled in only for rows that carry
// one.
QString modeName(quint32 mode)
{
    for (const QuonModes::ModeRow& row : QuonModes::modeTable())
        if (row.mode == mode)
            return row.nameYear ? row.name.arg(row.nameYear) : row.name;
    return mode ? QStringLiteral("Modus %1").arg(mode) : QStringLiteral("unbekannt");
}

// Filing records of the case: the lines of the list in the record form.
int filings(const FilePropertiesDict& p)
{
    int n = 0;
    const QStringList lines = p.value(QStringLiteral("AbgabeAbgabeliste")).toQString().split(QLatin1Char('\n'));
    // A line counts only when it begins with the "Abgabe" key after trimming. A missing list
    // splits into one empty line and so gives 0.
    for (const QString& line : lines)
        if (line.trimmed().startsWith(QLatin1String("{\"Abgabe\"")))
            ++n;
    return n;
}

// With an empty dictionary this gives the text for an unknown origin; rows uses that to find out
// whether the properties told anything.
QString origin(const FilePropertiesDict& p, bool vorjahr)
{
    const QString herkunft = p.value(QStringLiteral("FallHerkunftIntern")).toQString();
    QString text;
    if (herkunft.startsWith(QLatin1String("neu")))
        text = QStringLiteral("neu angelegt");
    else if (!herkunft.isEmpty())
        text = QStringLiteral("übernommen aus %1").arg(herkunft);
    else
        text = QStringLiteral("keine Angabe");
    if (vorjahr)
        text += QStringLiteral(" (Vorjahresdaten)");
    return text;
}

} // namespace

const char* const CaseFileProperties::NotesKey = "DateiHinweise";
const char* const CaseFileProperties::NotesShownOption = "HinweisErscheinen";

QString CaseFileProperties::notes(const FilePropertiesDict& properties)
{
    // Trimmed here and in notesText, so that the comparison after the dialog sees no change when
    // only outer blanks differ.
    return properties.value(QLatin1String(NotesKey)).toQString().trimmed();
}

bool CaseFileProperties::notesShownOnOpen()
{
    const DatenTyp value = kxOptionsGlobal::getOptionData(QLatin1String(NotesShownOption), QString());
    // An option never set reads as empty and counts as on; only a stored 0 turns the notes off.
    return value.toQString().isEmpty() || value.toInt() != 0;
}

QList<QPair<QString, QString>> CaseFileProperties::rows(const QString& path, const FilePropertiesDict& p)
{
    const CaseFile::HeaderResult head = CaseFile::readHeader(path);
    const QFileInfo info(path);
    QList<QPair<QString, QString>> out;
    out << qMakePair(QStringLiteral("Datei"), info.fileName());
    out << qMakePair(QStringLiteral("Speicherort"), QDir::toNativeSeparators(info.absolutePath()));
    out << qMakePair(QStringLiteral("Programmmodus"), modeName(head.header.modi));
    out << qMakePair(QStringLiteral("Steuerjahr"),
                     head.header.steuerjahr ? QString::number(head.header.steuerjahr) : QStringLiteral("keines"));
    out << qMakePair(QStringLiteral("Zuletzt gespeichert"),
                     head.header.gespeichert.isValid()
                         ? QLocale().toString(head.header.gespeichert.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm"))
                         : QStringLiteral("unbekannt"));
    // A protected file keeps the names, the filings and the origin in its
    // encrypted part: before the password only their count or nothing is known.
    const QString sealedText = QStringLiteral("durch das Kennwort geschützt");
    bool sealed = false;
    QStringList persons;
    for (const CasePerson& person : head.header.personen) {
        // One person without a name is enough to suspect sealed data. The password test after the
        // loop confirms it, so a nameless person in an unprotected file does not seal anything.
        sealed = sealed || person.name.isEmpty();
        persons << (person.verstorben.isValid() ? QStringLiteral("%1 (verstorben)").arg(person.name) : person.name);
    }
    sealed = sealed && FallInfo::isPasswortgeschuetzt(p);
    // The number of persons is known even when their names are not: two of them read "2 (Namen
    // durch das Kennwort geschützt)".
    if (sealed)
        out << qMakePair(QStringLiteral("Personen"), QStringLiteral("%1 (Namen %2)").arg(persons.size()).arg(sealedText));
    else
        out << qMakePair(QStringLiteral("Personen"),
                         persons.isEmpty() ? QStringLiteral("keine") : persons.join(QStringLiteral(", ")));
    const int n = filings(p);
    // While the file is sealed, 0 found filings may mean hidden ones, so the row names the
    // password instead of claiming there are none. A count above 0 is shown either way.
    out << qMakePair(QStringLiteral("Abgaben"), n == 0 ? (sealed ? sealedText : QStringLiteral("keine"))
                                                : n == 1 ? QStringLiteral("1 Abgabe")
                                                         : QStringLiteral("%1 Abgaben").arg(n));
    QString protection = FallInfo::isPasswortgeschuetzt(p) ? QStringLiteral("Kennwortschutz aktiviert")
                                                          : QStringLiteral("kein Kennwortschutz");
    const QString hint = p.value(QLatin1String(FallInfo::KeyPasswortHint)).toQString();
    // The hint is shown only while protection is on; one left in the properties of an unprotected
    // file stays out.
    if (FallInfo::isPasswortgeschuetzt(p) && !hint.isEmpty())
        protection += QStringLiteral(" (Hinweis: %1)").arg(hint);
    out << qMakePair(QStringLiteral("Schutz"), protection);
    const QString from = origin(p, head.header.vorjahr);
    // Comparing with the origin of an empty dictionary tells whether anything was known. Both
    // sides get the same previous-year flag, so its suffix cannot make them differ. An origin that
    // is known is shown even for a sealed file.
    out << qMakePair(QStringLiteral("Herkunft"), sealed && from == origin({}, head.header.vorjahr) ? sealedText : from);
    return out;
}

kxFallEigenschaftenDialog::kxFallEigenschaftenDialog(QWidget* parent, const QString& path,
                                                     const FilePropertiesDict& properties, bool otherFile)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("kxFallEigenschaftenDialog"));
    setWindowTitle(QStringLiteral("Dateieigenschaften"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(otherFile ? QStringLiteral("<b>Eigenschaften einer nicht geöffneten Datei</b>")
                                         : QStringLiteral("<b>Eigenschaften der geöffneten Datei</b>"),
                               this);
    layout->addWidget(heading);
    auto* form = new QFormLayout;
    for (const auto& row : CaseFileProperties::rows(path, properties)) {
        auto* value = new QLabel(row.second.toHtmlEscaped(), this);
        // The object name is built from the visible label, as in "wert_Datei", so changing a label
        // in rows also changes the name by which the value can be found.
        value->setObjectName(QStringLiteral("wert_") + row.first);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        form->addRow(row.first + QLatin1Char(':'), value);
    }
    layout->addLayout(form);
    // The notes on the file: written here for the open case, read-only for another file.
    const QString notes = CaseFileProperties::notes(properties);
    // The open case gets the field even without notes, so that some can be written. Another file
    // without notes gets none, and m_notes stays null.
    if (!otherFile || !notes.isEmpty()) {
        layout->addWidget(new QLabel(QStringLiteral("Hinweise zur Datei:"), this));
        m_notes = new QPlainTextEdit(notes, this);
        m_notes->setObjectName(QStringLiteral("hinweiseZurDatei"));
        m_notes->setReadOnly(otherFile);
        m_notes->setPlaceholderText(QStringLiteral("Was Sie beim nächsten Öffnen dieser Datei lesen möchten"));
        m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 5 + 12);
        layout->addWidget(m_notes);
    }
    // Another file has no such box, as its dialog writes nothing back; m_showOnOpen stays null
    // then.
    if (!otherFile) {
        m_showOnOpen = new QCheckBox(QStringLiteral("Hinweise beim Öffnen der Datei anzeigen"), this);
        m_showOnOpen->setObjectName(QStringLiteral("hinweiseAnzeigen"));
        m_showOnOpen->setChecked(CaseFileProperties::notesShownOnOpen());
        layout->addWidget(m_showOnOpen);
    }
    // Close has the reject role in Qt, so the dialog for another file ends through rejected, not
    // accepted.
    auto* buttons = new QDialogButtonBox(otherFile ? QDialogButtonBox::Close : QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    if (otherFile) {
        buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    } else {
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

QString kxFallEigenschaftenDialog::notesText() const
{
    // Empty when the dialog has no notes field, which is the case for another file without notes.
    return m_notes ? m_notes->toPlainText().trimmed() : QString();
}

bool kxFallEigenschaftenDialog::showNotesOnOpen() const
{
    // Without the box the answer is true, the same as for an option never set.
    return !m_showOnOpen || m_showOnOpen->isChecked();
}

int kx_showFallEigenschaften(FilePropertiesDict* properties, bool, int, int, QWidget* parent, bool, bool otherFile,
                             const QString& path)
{
    // 0 equals QDialog::Rejected, so a caller sees missing properties as a cancelled dialog.
    if (!properties)
        return 0;
    kxFallEigenschaftenDialog dialog(parent, path, *properties, otherFile);
    const int result = KltServices::Interaction::execDialog(&dialog);
    // Everything below writes to the open case or the options, so another file and a cancelled
    // dialog must leave here.
    if (otherFile || result != QDialog::Accepted)
        return result;
    // The open case keeps the notes with its file; a change needs saving.
    kxOptionsGlobal::updateOptionData(DatenTyp(dialog.showNotesOnOpen() ? 1 : 0),
                                      QLatin1String(CaseFileProperties::NotesShownOption), QString());
    const QString notes = dialog.notesText();
    // The show option is stored on each OK, but the case is touched only when the notes differ, so
    // confirming unchanged notes asks for no save.
    if (notes != CaseFileProperties::notes(*properties)) {
        // The dictionary is the caller's copy and the option data is updated separately; both must
        // get the text to agree.
        properties->insert(QLatin1String(CaseFileProperties::NotesKey), DatenTyp(notes));
        kxOptionsGlobal::updateOptionData(DatenTyp(notes), QLatin1String(CaseFileProperties::NotesKey),
                                          QLatin1String(FallInfo::Section));
        // The pointer is null when the active index has no such object; the notes are stored even
        // then, only the mark for saving is left out.
        if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
            steuer->SetSichernNoetig();
    }
    return result;
}
