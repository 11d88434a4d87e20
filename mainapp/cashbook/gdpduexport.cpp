// The export for the data access of the tax administration (GDPdU): the
// main window's command around the export wizard and its writer.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/quonini.h>
#include <ztools/inc/export/gdp/gdpduexport.h>

void kxQvkMainWindow::exportToOtherPrograms(int exportType)
{
    QuonIni ini;
    gdpdu_exportToOtherPrograms(this, exportType, ini);
}

void kxQvkMainWindow::exportGDPdUKassenbuch()
{
    QMetaObject::invokeMethod(this, "exportToOtherPrograms", Qt::DirectConnection, Q_ARG(int, 30));
}

void kxQvkMainWindow::exportGDPdUFahrtenbuch()
{
    QMetaObject::invokeMethod(this, "exportToOtherPrograms", Qt::DirectConnection, Q_ARG(int, 46));
}
