// Writes the seed corpora of the fuzz targets with the program's own
// writers: fuzz_seeds <folder> [rules.bin]. One subfolder per target.
#include <platform/core/boxitem.h>
#include <platform/core/casefile.h>
#include <platform/core/fallinfo.h>
#include <platform/core/globalinst.h>
#include <platform/core/kltdateixml.h>
#include <platform/core/optionsglobal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool put(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath(name));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "fuzz_seeds <Ordner> [rules.bin]\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(root.path());
    GlobalInst::instance().setSteuerjahr(2024);

    // Case files: a plain case and a protected one.
    Steuer* s = kx_neuesProjekt(0);
    s->setModi(1);
    s->setSteuerjahr(2024);
    DatenBase* rec = s->GetDB(QStringLiteral("Ad_[M]\\Ad0001_"), true);
    rec->addVar(QStringLiteral("name"))->setValue(QStringLiteral("Erika <Muster> & \"Söhne\""));
    rec->addVar(QStringLiteral("betrag"))->setValue(EuroType::fromCents(123456));
    rec->addVar(QStringLiteral("datum"))->setValue(zDate(QDate(2024, 12, 31)));
    rec->addVar(QStringLiteral("zahl"), DatenTyp(7), 2)->setValue(DatenTyp(3.5));
    const QString plain = root.filePath(QStringLiteral("fall.quon"));
    if (KLT::global::kx_sichernDB(plain, 0) != 0) {
        std::fprintf(stderr, "Falldatei nicht geschrieben\n");
        return 1;
    }
    FilePropertiesDict props;
    FallInfo::setPasswort(props, QStringLiteral("Kennwort"), QStringLiteral("Hinweis"));
    FallInfo::setActiveProperties(props);
    const QString sealed = root.filePath(QStringLiteral("geschuetzt.quon"));
    if (KLT::global::kx_sichernDB(sealed, 0) != 0)
        return 1;
    for (const char* target : {"casefile", "caseheader"}) {
        put(root.filePath(QLatin1String(target)), QStringLiteral("fall"), readAll(plain));
        put(root.filePath(QLatin1String(target)), QStringLiteral("geschuetzt"), readAll(sealed));
    }

    const char* expressions[] = {"get(aa1_Geburtsdatum)!=badDate()", "!(A) && !(B)", "getPN(getStpflGeburtsdatum)==23.11.1956",
                                 "set(Aa_[M]\\Aa0001_\\aa1_Geburtsdatum,23.11.1956)", "((1+2)*3/4-5)<=\"x\"",
                                 "get(Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Vorname)!="};
    int n = 0;
    for (const char* e : expressions)
        put(root.filePath(QStringLiteral("expression")), QString::number(++n), e);
    const char* macros[] = {"Steuerjahr $get(aa1_Name)$ und $TR(speichern)", "$$", "Text ohne Makro", "$if(1)$ja$else$nein$endif$"};
    n = 0;
    for (const char* m : macros)
        put(root.filePath(QStringLiteral("macrotext")), QString::number(++n), m);
    const char* commands[] = {"Backstage.Modi(1).OeffneOpenDialog", "Backstage.Modi(1).openlastproject(AB12)",
                              "Backstage.Modi(2).NeuerFall", "Backstage.Close"};
    n = 0;
    for (const char* c : commands)
        put(root.filePath(QStringLiteral("backstagecommand")), QString::number(++n), c);

    // The recent-files list as the store writes it.
    kltDateiXml::instance()->touchFile(plain, 1);
    kltDateiXml::instance()->touchFile(sealed, 2);
    put(root.filePath(QStringLiteral("recentfiles")), QStringLiteral("1"),
        kxOptionsGlobal::getOptionData(QStringLiteral("LastFilesList"), QString()).toQString().toUtf8());

    // Booking items as their writer writes them.
    QList<KLT::BoxItem> items;
    KLT::ImportBoxItemError error{};
    const QString sample = QStringLiteral("[{\"name\":\"Miete\",\"betrag\":\"-750,00\"}]");
    if (KLT::BoxItem::fromJSON(sample, items, error) && !items.isEmpty())
        put(root.filePath(QStringLiteral("boxitem")), QStringLiteral("1"), KLT::BoxItem::toJSON(items).toUtf8());
    put(root.filePath(QStringLiteral("boxitem")), QStringLiteral("2"), sample.toUtf8());

    if (argc > 2) {
        put(root.filePath(QStringLiteral("rulesreader")), QStringLiteral("rules.bin"), readAll(QString::fromLocal8Bit(argv[2])));
        const char bookings[][80] = {"Stadtwerke\0Abschlag Strom Juni\0-85,00\0\0\0DE0012",
                                     "Finanzamt\0Einkommensteuer 2023\0-1200,00", "Arbeitgeber GmbH\0Gehalt\0" "3500,00"};
        n = 0;
        for (const char* b : bookings)
            put(root.filePath(QStringLiteral("categorize")), QString::number(++n), QByteArray(b, 80));
    }
    std::printf("Startkorpora in %s geschrieben\n", argv[1]);
    return 0;
}
