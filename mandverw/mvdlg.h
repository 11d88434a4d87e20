#pragma once
// The exchange with the client database of the client-management program:
// connecting it from what the peer handed over, the form sections of the
// case that take part, the case processing dates (FileProperties <->
// FallAngaben), the field synchronisation (case <-> PersData, driven by
// the mapping table MandantenFelder) and the import dialog that shows the
// differences. Tables and columns: docs/formats.md, "Client database".
#include <platform/core/projektindex.h>

#include <QDialog>
#include <QString>

class DatenBase;
class QSqlDatabase;
class QTableWidget;
class Steuer;

// ---------------------------------------------------------------- connection

// Hands the peer's client number, case number, case year and database path
// to the client-management state and connects the database. Null when it
// is not connected by this call (already connected for the client, or it
// cannot be opened); callers ask GetMandantGlobal for the connection.
QSqlDatabase* mv_connectMandantDB();
// The client's case folder: clients' folder, client folder, case name;
// empty without a case number.
QString mv_getFallVerzeichnis();

// ---------------------------------------------------------------- sections

// One form section of the case that takes part in the synchronisation.
class MVAbgleichEintrag
{
public:
    MVAbgleichEintrag(); // the end marker
    MVAbgleichEintrag(Steuer* steuer, const QString& bereich, const QString& dlgName, DialogVariante variante,
                      int jahr);

    // The section's record; with refresh, a record not found yet is looked
    // up again and made when the form set knows it (after a new case).
    DatenBase* findeDaten(bool refresh);
    QString dlgName() const { return m_dlgName; }
    DialogVariante variante() const { return m_variante; }
    QString bereich() const { return m_bereich; }
    QString bereichPfad() const { return m_bereichPfad; }
    QString dlgPfad() const { return m_dlgPfad; }
    QString ersatzBereich() const { return m_ersatzBereich; }
    QString ersatzBereichPfad() const { return m_ersatzBereichPfad; }
    QString ersatzDlgPfad() const { return m_ersatzDlgPfad; }
    int jahr() const { return m_jahr; }
    bool isEnd() const { return m_dlgName.isEmpty(); }

private:
    Steuer* m_steuer = nullptr;
    QString m_bereich;
    QString m_dlgName;
    QString m_bereichPfad;
    QString m_dlgPfad;
    DatenBase* m_eltern = nullptr;
    DatenBase* m_daten = nullptr;
    DialogVariante m_variante = 0;
    QString m_ersatzBereich;
    QString m_ersatzBereichPfad;
    QString m_ersatzDlgPfad;
    int m_jahr = 2019;
};

// The sections for the direction (true: client database into the case) and
// product year, ended by an end marker. Refilled by every call.
MVAbgleichEintrag* mv_getAbgleichEintraege(bool mv2qvk, int produktJahr);

// ---------------------------------------------------------------- processing dates

// Copies the processing dates, staff initials and note between the case's
// FileProperties (null: the running case's) and the case's row of
// FallAngaben. 0 without a dictionary, 1 done, -1 when the client database
// refused the update (logged; the case keeps its values).
int mv_updateBearbeitungsdaten(FilePropertiesDict* dict, bool toClientDb);

// ---------------------------------------------------------------- field synchronisation

// The key of a difference row: section and case field. The table's column 0
// item carries it (Qt::UserRole), so the modes that write find their row
// by key, never by position.
QString mv_rowKey(const QString& dlgname, const QString& dlgfeldname);

// Compares the case with the client's PersData row and, by mode, lists or
// writes the differences (1 list, 2 marked into the client row, 3 marked
// into the case, 4 all into the case, 5 all into the client row). Answers
// the number of differences found. The writes of one run into the client
// database go in one transaction; a failure is shown and nothing of it stays.
int mv_abgleichFelder(int what, bool mv2qvk, quint32 modi, QTableWidget* table, const int* produktjahr);

// Sets one case variable (null record: the active case's root); false when
// the variable is not there.
bool mv_setFallWert(const DatenTyp& value, const QString& name, DatenBase* daten, bool flag);

// ---------------------------------------------------------------- import dialog

class kxMVImportDialog : public QDialog
{
    Q_OBJECT
public:
    // Builds the dialog, compares (mode 1) and, with differences, runs it.
    kxMVImportDialog(QWidget* parent, bool mv2qvk, quint32 modi, int* produktjahr);
    ~kxMVImportDialog() override;

    int differences() const { return m_count; }
    QTableWidget* table() const { return m_table; }
    // Ids 1/900 take the marked rows over, 2/901 close, 903 the help page.
    int command(int id);

private:
    QTableWidget* m_table = nullptr;
    int m_count = 0;
    bool m_mv2qvk = true;
    quint32 m_modi = 0;
    int m_produktjahr = 2019;
};

// Shows the differences between client record and case; answers their count.
int mv_showImportDialog(QWidget* parent, bool mv2qvk, quint32 modi, int* produktjahr);
