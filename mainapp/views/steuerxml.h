#pragma once
// Tax computations in and out of XML for the developer commands 70 to 72:
// 70 reads a tax-estimator file, 72 a file of this program's own tax XML,
// each into a computation of its own whose variables the variable view
// shows; 71 writes the open case's computation as XML.
#include <QList>
#include <QPair>
#include <QString>

class QWidget;
class TSteuer;

namespace QuonSteuerXml {

// The import kind and its display name for id 70 or 72.
struct ImportKind {
    int kind;
    QString displayName;
};
ImportKind importKindOf(int id);

// The folder the import's file choice starts in: "zusatz/tamrik" of the
// developer's working folder, its "SteuerSchaetzerTester" when that exists.
QString importStartFolder();

// The entries the view shows for an imported computation: the computation
// under the display name, then each set alternative "MultiSteuerPtr[i]".
QList<QPair<TSteuer*, QString>> viewEntries(TSteuer* steuer, const QString& displayName);

// The actions of the ids; parent is the main window.
void importXml(QWidget* parent, int id);
void exportXml(QWidget* parent);

} // namespace QuonSteuerXml
