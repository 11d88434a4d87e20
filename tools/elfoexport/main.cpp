// quon_elfoexport [--runden N] <klartext> <exportdatei>
// Encrypts the plain export text into an export file of the format AESCrypt
// reads (docs/formats.md, "Encrypted export file"). The password is the
// first line of standard input, so that it never stands on a command line.
#include <platform/imports/aescrypt.h>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("Aufruf: quon_elfoexport [--runden N] <klartext> <exportdatei>\n"
               "Das Passwort steht in der ersten Zeile der Standardeingabe.\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runden = AESCrypt::DefaultIterations;
    if (args.value(0) == QLatin1String("--runden")) {
        bool ok = false;
        runden = args.value(1).toInt(&ok);
        if (!ok || runden < 1 || runden > AESCrypt::MaxIterations)
            return usage();
        args = args.mid(2);
    }
    if (args.size() != 2)
        return usage();
    QFile in(args.at(0));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Die Datei %s kann nicht gelesen werden.\n", qPrintable(args.at(0)));
        return 1;
    }
    const QByteArray klartext = in.readAll();
    QTextStream input(stdin);
    input.setCodec("UTF-8");
    QString passwort = input.readLine();
    if (passwort.isEmpty()) {
        std::fputs("Es wurde kein Passwort übergeben.\n", stderr);
        return 1;
    }
    const QByteArray datei = AESCrypt::encrypt(klartext, passwort, runden);
    passwort.fill(QLatin1Char('\0'));
    if (datei.isEmpty()) {
        std::fputs("Die Verschlüsselung ist fehlgeschlagen.\n", stderr);
        return 1;
    }
    QSaveFile out(args.at(1));
    if (!out.open(QIODevice::WriteOnly) || out.write(datei) != datei.size() || !out.commit()) {
        std::fprintf(stderr, "Die Datei %s kann nicht geschrieben werden.\n", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
