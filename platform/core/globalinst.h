#pragma once
// GlobalInst: program-wide state of the data core that the program sets up at
// start and per program mode (edition, restart mode, tax year, mode name,
// database slots and a few switches). One instance per process, reached with
// GlobalInst::instance() or KLT::global::GetGlobal(); GUI thread only.
#include <QString>

#include <array>

class GlobalInst {
public:
    static constexpr int DbSlotCount = 30; // slots 0 to 29

    static GlobalInst& instance();
    // The short name of a program mode ("ESt", "LStErm", "USt" ...), as
    // protocol texts carry it; the number in hex for another mode.
    static QString mapModi2ShortStr(quint32 mode);
    // Back to the start state; for tests.
    static void reset();

    // The sibling-product build: a setting of the build, false by default.
    bool isFENKOVersion() const { return m_fenko; }
    bool isFENKO() const { return m_fenko; }
    void setFENKOVersion(bool on) { m_fenko = on; }

    // Mode to set up at the next program-mode set-up; 0 at a normal start.
    quint32 getRestartModi() const { return m_restartModi; }
    void setRestartModi(quint32 mode) { m_restartModi = mode; }

    // Tax year, kept with four digits. getSteuerjahr_4(offset) answers the
    // tax year plus offset (1: the year after).
    void setSteuerjahr(int year);
    int getSteuerjahr() const { return m_steuerjahr; }
    int getSteuerjahr_4(int offset = 0) const { return m_steuerjahr + offset; }

    QString getProgModeName() const { return m_progModeName; }
    void setProgModeName(const QString& name) { m_progModeName = name; }
    QString getProgrammname() const { return m_programmname; }
    void setProgrammname(const QString& name) { m_programmname = name; }

    // Database slots: directory, file name and connection name per slot.
    // A slot outside 0 to 29 is an internal error: logged, nothing stored,
    // empty answers.
    void SetDB_Dir(int slot, const QString& dir);
    void SetDB_Name(int slot, const QString& name);
    void SetDB_Odbc_Name(int slot, const QString& name);
    QString GetDB_Dir(int slot) const;
    QString GetDB_Name(int slot) const;
    QString GetDB_Odbc_Name(int slot) const;

    // Kind of wage-tax reduction application / declaration: -1 none,
    // 0 complete, 1 simplified, 2 separate and uniform, 3 separate.
    int WelcherFreibetrag() const { return m_welcherFreibetrag; }
    void SetWelcherFreibetrag(int kind) { m_welcherFreibetrag = kind; }

    // Variants switched by the program-mode set-up.
    bool isUnternehmerVersion() const { return m_unternehmer; }
    void setUnternehmerVersion(bool on) { m_unternehmer = on; }
    bool isBusinessVersion() const { return m_business; }
    void setBusinessVersion(bool on) { m_business = on; }
    bool isFahrtenbuchVersion() const { return m_fahrtenbuch; }
    void setFahrtenbuchVersion(bool on) { m_fahrtenbuch = on; }

    // Help files of the current mode.
    QString Getquon_hlp() const { return m_quonHlp; }
    void Setquon_hlp(const QString& file) { m_quonHlp = file; }
    QString Getfachhilf_hlp() const { return m_fachhilfHlp; }
    void Setfachhilf_hlp(const QString& file) { m_fachhilfHlp = file; }

    // Pending full rebuild of the interface.
    bool rebuildGUI() const { return m_rebuildGui; }
    void SetRebuildGUI() { m_rebuildGui = true; }
    void ClearRebuildGUI() { m_rebuildGui = false; }

    // Whether an import is running.
    int IsImport() const { return m_import; }
    void SetImport(int running) { m_import = running; }

    // Kind of the running data takeover (1 from the takeover choice, 2 by command).
    int getDatenuebernahmeModus() const { return m_datenuebernahmeModus; }
    void setDatenuebernahmeModus(int kind) { m_datenuebernahmeModus = kind; }

    // Print and computation switches of the tax computation.
    unsigned GetSteuerberechnungFlag() const { return m_steuerberechnungFlag; }
    void SetSteuerberechnungFlag(unsigned flags) { m_steuerberechnungFlag = flags; }

    // Federal state per person (0 taxpayer, 1 spouse); other indexes answer 0.
    int GetBundesland(int person = 0) const;
    void SetBundesland(int state, int person = 0);

    int GetAktuellerBereich() const { return m_aktuellerBereich; }
    void SetAktuellerBereich(int area) { m_aktuellerBereich = area; }

private:
    GlobalInst() = default;
    static bool validSlot(int slot, const char* what);

    struct DbSlot {
        QString dir;
        QString name;
        QString odbcName;
    };

    bool m_fenko = false;
    quint32 m_restartModi = 0;
    int m_steuerjahr = 2019;
    QString m_progModeName;
    QString m_programmname;
    std::array<DbSlot, DbSlotCount> m_db;
    int m_welcherFreibetrag = -1;
    bool m_unternehmer = false;
    bool m_business = false;
    bool m_fahrtenbuch = false;
    QString m_quonHlp;
    QString m_fachhilfHlp;
    bool m_rebuildGui = false;
    int m_import = 0;
    int m_datenuebernahmeModus = 0;
    unsigned m_steuerberechnungFlag = 0;
    int m_bundesland[2] = {0, 0};
    int m_aktuellerBereich = 0;
};

namespace KLT {
namespace global {
// The program-wide instance; the argument is kept for the callers' form.
GlobalInst* GetGlobal(int = 0);
} // namespace global
} // namespace KLT
