// finanzamt --spool DIR --ca FILE [--data DIR] | --help: the local tax
// office. Prints "finanzamt bereit" once it watches the spool, and runs
// until terminated.
#include "finanzamt.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Das lokale Finanzamt: nimmt die Übertragungen im Übertragungsordner an, prüft ihre Signatur gegen die CA, "
        "antwortet mit Quittung oder Fehlern und legt den Bescheid zum Abruf bereit. Schreibt \"finanzamt bereit\", "
        "sobald es den Ordner beobachtet, und läuft bis zum Beenden. Beschrieben in docs/formats.md."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("spool"), QStringLiteral("Übertragungsordner"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("ca"), QStringLiteral("CA der Zertifikate (PEM)"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("data"), QStringLiteral("Datenordner des Finanzamts"), QStringLiteral("dir")});
    parser.process(app);
    const QString spool = parser.value(QStringLiteral("spool"));
    QFile caFile(parser.value(QStringLiteral("ca")));
    if (spool.isEmpty() || !caFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "finanzamt: --spool und --ca sind nötig\n");
        return 2;
    }
    // The office's files are its own: 0600 files in 0700 folders.
    ::umask(077);
    Finanzamt amt(spool, caFile.readAll(), parser.value(QStringLiteral("data")));
    QString why;
    if (!amt.prepare(&why)) {
        std::fprintf(stderr, "finanzamt: %s\n", qPrintable(why));
        return 1;
    }
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&amt] { amt.processPending(); });
    timer.start(40);
    std::printf("finanzamt bereit\n");
    std::fflush(stdout);
    return app.exec();
}
