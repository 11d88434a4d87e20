#pragma once
// A cash-basis case for the roads of the income-surplus accounting: written
// with its cash book's bookings (SKR03, against the bank account 1200), and
// opened from the start center as a user does (the mode picked, a new case,
// then the file).
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <tests/mainapp/programrun.h>

#include <QPushButton>

#include <functional>

namespace EurCase {

struct Buchung {
    QDate datum;
    const char* konto;
    qint64 cents;
    const char* text;
};

// Writes the case of the year to path; fill adds to the case and its cash
// book before it is written (false fails the write).
inline bool write(const QString& path, int year, const QList<Buchung>& buchungen,
                  const std::function<bool(Steuer*, KontoGlobal*)>& fill = {})
{
    Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
    steuer->setModi(0x200);
    steuer->setSteuerjahr(year);
    if (DatenBase* master = steuer->GetDB(QStringLiteral("KONT[M]\\STAMM001"), true)) {
        master->getVar(QStringLiteral("Jahr"), QString(), true)->setValue(DatenTyp(year));
        master->getVar(QStringLiteral("Kontenrahmen"), QString(), true)->setValue(DatenTyp(QStringLiteral("SKR03")));
    }
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    bool ok = book != nullptr;
    for (const Buchung& b : buchungen) {
        KontoBuchung k;
        k.datum = b.datum;
        k.konto = QString::fromLatin1(b.konto);
        k.gegenkonto = QStringLiteral("1200");
        k.betrag = EuroType::fromCents(b.cents);
        k.text = QString::fromUtf8(b.text);
        ok = ok && book->addBuchung(k) > 0;
    }
    ok = ok && (!fill || fill(steuer, book));
    ok = ok && CaseFile::writeCase(path, *steuer, FilePropertiesDict()) == 0;
    kx_releaseKontoGlobals();
    kx_deleteAllSteuerPtr();
    return ok;
}

// The steps that open the file in the cash-basis accounting, up to the
// loaded case.
inline void open(QuonProgramRun::ProgramRun& run, const QString& file)
{
    using namespace QuonProgramRun;
    run.thenNewCaseOfMode(QStringLiteral("Einnahmen"))
        .thenOpenCaseFile(file)
        .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex())
                              && GetSteuerPtr(ProjektIndex::activeIndex())->findDB(QStringLiteral("KONT[M]\\STAMM001")); },
                  QStringLiteral("Fall geladen"), [&run] {
                      run.check(KLT::Project::isModiActive(0x200), QStringLiteral("Einnahmen-Überschuss-Rechnung"));
                  });
}

} // namespace EurCase
