#include <mainapp/developer/devtools.h>

#include <mainapp/developer/debugcommands.h>
#include <mainapp/views/formularliste.h>
#include <mainapp/views/steuerxml.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/translate.h>
#include <platform/gui/kxdialogidtable.h>
#include <platform/system/log.h>
#include <platform/widgets/kltstyle.h>

#include <QFile>

// Q_INIT_RESOURCE declares its function in the scope it is used in.
static void initDevToolsResource()
{
    Q_INIT_RESOURCE(devtools);
}

// The dialog pages of the libraries: their resources become known in the
// module "qdlg19" (a library registered already is not registered twice).
static void loadDialogPages()
{
    Q_INIT_RESOURCE(bankingeinrichtung);
    Q_INIT_RESOURCE(boxeinrichtung);
    Q_INIT_RESOURCE(kontoeinrichtung);
    Q_INIT_RESOURCE(datenuebernahme);
    Q_INIT_RESOURCE(fabuassistenten);
    Q_INIT_RESOURCE(gdpdu);
}

namespace QuonDevTools {

QList<KLT::global::DlgIdEntry> readDialogTable(const QByteArray& data, QStringList* problems)
{
    QList<KLT::global::DlgIdEntry> entries;
    int lineNo = 0;
    for (const QByteArray& raw : data.split('\n')) {
        ++lineNo;
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool ok = false;
        const int id = fields.value(0).toInt(&ok);
        if (fields.size() < 2 || !ok || id <= 0 || fields.at(1).trimmed().isEmpty()) {
            if (problems)
                problems->append(QStringLiteral("Dialogtabelle, Zeile %1: keine Resource-Id mit Namen").arg(lineNo));
            continue;
        }
        entries.append({id, fields.at(1).trimmed(), fields.value(2).trimmed()});
    }
    return entries;
}

namespace {

void registerColourScheme()
{
    // The option exists from the start so that the switch finds it; 0 is
    // the desktop style's own look.
    static const bool declared = [] {
        kxOptionsGlobal::declareOption(QStringLiteral("DialogsSkin"), QString(), DatenTyp(0));
        return true;
    }();
    Q_UNUSED(declared);
    const int stored = kxOptionsGlobal::getOptionData(QStringLiteral("DialogsSkin"), QString()).toInt();
    if (stored != 0 || KLT::currentStyle() != 0)
        kx_setStyle(stored);
}

void registerDialogTable()
{
    initDevToolsResource();
    QFile file(QStringLiteral(":/quon/dialogids.tsv"));
    QStringList problems;
    if (file.open(QIODevice::ReadOnly))
        KLT::global::setDlgIdTab(readDialogTable(file.readAll(), &problems));
    else
        problems << QStringLiteral("Die Dialogtabelle fehlt im Programm.");
    for (const QString& p : problems)
        kx_logWarning(p);
    KltPlatformApi::WinApi::SI::registerModule(QStringLiteral("qdlg19"), &loadDialogPages);
}

void registerDebugCommands()
{
    // The form numbers of the form set, as the form-id list reads them, made
    // when the list first asks.
    KLT::Translate::getInstance().setSource(QStringLiteral("formular.h"),
                                            std::function<QHash<QString, QString>()>(&QuonFormularListe::entriesOfFormTable));
    DebugCommands::add(70, [](kxQvkMainWindow& w, int id) { QuonSteuerXml::importXml(&w, id); });
    DebugCommands::add(72, [](kxQvkMainWindow& w, int id) { QuonSteuerXml::importXml(&w, id); });
    DebugCommands::add(71, [](kxQvkMainWindow& w, int) { QuonSteuerXml::exportXml(&w); });
    DebugCommands::add(142, [](kxQvkMainWindow&, int) { QuonFormularListe::exportFormulare(); });
}

} // namespace

void registerAtStartup()
{
    registerColourScheme();
    registerDialogTable();
    registerDebugCommands();
}

} // namespace QuonDevTools
