// finanzamt --spool DIR --ca FILE [--data DIR] [--testca] | --help: the local tax
// office. Prints "finanzamt bereit" once it watches the spool, and runs until
// terminated; another office on the same spool ends it with code 3. With
// --testca it makes its own test certification authority in FILE when
// missing (the office the program starts for itself).
// finanzamt --ca FILE --data DIR --testzertifikat OUT --inhaber NAME: issues
// a test certificate of that authority to OUT; the PIN is one line of
// standard input, never an argument.
#include "finanzamt.h"
#include "testca.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTextStream>
#include <QTimer>

#include <sys/stat.h>

#include <cstdio>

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
    parser.addOption({QStringLiteral("testca"), QStringLiteral("Eigene Test-Zertifizierungsstelle anlegen, wenn die CA-Datei fehlt")});
    parser.addOption({QStringLiteral("testzertifikat"), QStringLiteral("Testzertifikat ausstellen (PKCS#12, PIN von der Standardeingabe)"),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("inhaber"), QStringLiteral("Inhaber des Testzertifikats"), QStringLiteral("name")});
    parser.process(app);
    const QString spool = parser.value(QStringLiteral("spool"));
    const QString caPath = parser.value(QStringLiteral("ca"));
    ::umask(077);
    if (parser.isSet(QStringLiteral("testzertifikat"))) {
        const QString data = parser.value(QStringLiteral("data"));
        if (caPath.isEmpty() || data.isEmpty()) {
            std::fprintf(stderr, "finanzamt: --ca und --data sind nötig\n");
            return 2;
        }
        QByteArray pin = QTextStream(stdin).readLine().toUtf8();
        QString why;
        const bool ok = FinanzamtTestCa::issue(data, caPath, parser.value(QStringLiteral("inhaber")), pin,
                                               parser.value(QStringLiteral("testzertifikat")), &why);
        pin.fill('\0');
        if (!ok) {
            std::fprintf(stderr, "finanzamt: %s\n", qPrintable(why));
            return 1;
        }
        std::printf("Testzertifikat ausgestellt\n");
        return 0;
    }
    if (parser.isSet(QStringLiteral("testca")) && !spool.isEmpty()) {
        QString why;
        const QString data = parser.isSet(QStringLiteral("data")) ? parser.value(QStringLiteral("data"))
                                                                 : spool + QStringLiteral("/finanzamt");
        if (caPath.isEmpty() || !FinanzamtTestCa::ensure(data, caPath, &why)) {
            std::fprintf(stderr, "finanzamt: %s\n", caPath.isEmpty() ? "--ca ist nötig" : qPrintable(why));
            return 1;
        }
    }
    QFile caFile(caPath);
    if (spool.isEmpty() || !caFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "finanzamt: --spool und --ca sind nötig\n");
        return 2;
    }
    // One office per spool: a second would answer the same transmissions.
    QDir().mkpath(spool);
    QLockFile lock(spool + QStringLiteral("/finanzamt.lock"));
    if (!lock.tryLock(0)) {
        std::fprintf(stderr, "finanzamt: ein anderes Finanzamt bedient diesen Übertragungsordner\n");
        return 3;
    }
    // The office's files are its own: 0600 files in 0700 folders.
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
