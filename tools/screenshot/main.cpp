// quon_screenshot <file.png>: the whole screen of DISPLAY as a PNG file.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: quon_screenshot <datei.png>\n");
        return 2;
    }
    // The X screen itself, whatever the caller's environment says.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "Kein Bildschirm in DISPLAY gefunden.\n");
        return 1;
    }
    const QPixmap picture = screen->grabWindow(0);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "Das Bild konnte nicht nach %s geschrieben werden.\n", argv[1]);
        return 1;
    }
    return 0;
}
