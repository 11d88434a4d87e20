// quon_regressiongen <folder>: writes the cases of the regression suite into
// the folder with the program's case writer: a single taxpayer, a married
// couple assessed jointly and one assessed separately, a family with
// children and a case carrying a protocol. Exit 1 when a case cannot be
// written. The values are fixed, so the cases only change with the writer.
#include <platform/casefile/casefile.h>
#include <platform/core/eurotype.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <functional>

namespace {

// Splits a path such as Aa_[M]\Aa0001_\aa1_Vorname at its backslashes into a record and a field,
// then stores the value there. The results of both lookups are used at once, so a path has to name
// a record as well as a field.
void setze(Steuer& fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    fall.GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

DatenTyp euro(qint64 cents)
{
    return DatenTyp(EuroType::fromCents(cents));
}

// Fills the base that the cases build on. Only the first name and the marital status vary; postal
// code and wage figures are the same in each case.
void taxpayer(Steuer& f, const QString& vorname, int familienstand)
{
    setze(f, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname"), DatenTyp(vorname));
    setze(f, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ"), DatenTyp(QStringLiteral("10115")));
    setze(f, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand"), DatenTyp(familienstand));
    setze(f, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), euro(4235000));
    setze(f, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer"), euro(612344));
    setze(f, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Solidaritaetszuschlag"), euro(33678));
}

// Adds the second person to a case that taxpayer() has begun. The wage goes under Ad_[F] beside
// the first person's Ad_[M], so neither overwrites the other.
void spouse(Steuer& f, int veranlagungsart)
{
    // This choice concerns the couple and is stored in the record Aa0001_ that taxpayer() writes
    // to, not in Aa0006_ with the other personal fields.
    setze(f, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Veranlagungsart"), DatenTyp(veranlagungsart));
    setze(f, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Vorname"), DatenTyp(QStringLiteral("Max")));
    setze(f, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Religion"), DatenTyp(QStringLiteral("rk")));
    setze(f, QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), euro(2810000));
    setze(f, QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_\\Lohnsteuer"), euro(301200));
}

struct Fall {
    // Serves both as the file name inside the folder and as the FallName property of the case.
    const char* file;
    // Receives a new Steuer whose year and mode are already set.
    std::function<void(Steuer&)> fill;
};

} // namespace

// Returns 2 for a wrong call and 1 when the folder or a case cannot be written. The first failing
// case ends the run; files written before it stay in the folder.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // The program name counts as the first argument, so one folder makes two.
    if (args.size() != 2) {
        err << "Aufruf: quon_regressiongen <Ordner>\n";
        return 2;
    }
    const QDir folder(args.at(1));
    // An existing folder is reused. Otherwise mkpath also creates its missing parents.
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        err << "Ordner nicht angelegt: " << folder.path() << '\n';
        return 1;
    }
    const QList<Fall> faelle{
        {"ledig.quon", [](Steuer& f) { taxpayer(f, QStringLiteral("Erika"), 0); }},
        {"zusammen.quon",
         [](Steuer& f) {
             taxpayer(f, QStringLiteral("Erika"), 1);
             spouse(f, 1);
         }},
        {"getrennt.quon",
         [](Steuer& f) {
             // Differs from zusammen.quon only in the value 2 passed to spouse(), so a comparison
             // of both files isolates that field.
             taxpayer(f, QStringLiteral("Erika"), 1);
             spouse(f, 2);
         }},
        {"kinder.quon",
         [](Steuer& f) {
             taxpayer(f, QStringLiteral("Erika"), 1);
             spouse(f, 1);
             // The number in braces tells the three child records apart; with equal numbers the
             // names would land in the same field.
             setze(f, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Vorname"), DatenTyp(QStringLiteral("Lina")));
             setze(f, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Vorname"), DatenTyp(QStringLiteral("Ben")));
             // The name has a letter outside ASCII, so the text encoding shows in the written
             // file.
             setze(f, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{3}\\ki1_Vorname"), DatenTyp(QStringLiteral("Jörg")));
         }},
        {"protokoll.quon",
         [](Steuer& f) {
             taxpayer(f, QStringLiteral("Erika"), 0);
             // A fixed start keeps the entries reproducible. The later ones are derived from it:
             // 10:00:05 and 10:00:09.
             const QDateTime at(QDate(2018, 5, 4), QTime(10, 0));
             Protokoll_::Entry takeover;
             takeover.aktion = 800;
             // Contains characters that markup formats have to escape.
             takeover.text = QStringLiteral("due_ESt_2017(1) <&>");
             takeover.zeit = at;
             takeover.sitzung = 1;
             f.protokoll().append(takeover);
             Protokoll_::Entry account;
             account.aktion = 100;
             account.nummer = 12000;
             account.text = QStringLiteral("KONT[M]");
             account.zeit = at.addSecs(5);
             account.sitzung = 1;
             account.idWo = 31;
             account.daten = 7;
             f.protokoll().append(account);
             Protokoll_::Entry done;
             done.aktion = 802;
             done.zeit = at.addSecs(9);
             done.sitzung = 1;
             f.protokoll().append(done);
         }},
    };
    for (const Fall& fall : faelle) {
        // Created anew for each case, so no value of one case reaches the next.
        Steuer steuer;
        steuer.setSteuerjahr(2018);
        steuer.setModi(EST);
        fall.fill(steuer);
        QString error;
        const QString path = folder.filePath(QLatin1String(fall.file));
        FilePropertiesDict props;
        props.insert(QStringLiteral("FallName"), DatenTyp(QLatin1String(fall.file)));
        if (CaseFile::writeCase(path, steuer, props, &error) != CaseFile::Ok) {
            err << "Fall nicht geschrieben: " << path << ": " << error << '\n';
            return 1;
        }
    }
    return 0;
}
