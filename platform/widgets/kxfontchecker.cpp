/*
 * Collects the fonts the program uses and shows, for each, what was asked for and what the system
 * draws with. The static rows method gathers the data without needing a dialog, and the
 * constructor copies its result once into a tree. Font changes made while the dialog is open
 * therefore do not appear in it.
 */
#include "kxfontchecker.h"

#include "kltresources.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Sets the request beside the outcome: QFont keeps the family asked for, while QFontInfo tells the
// one the system matched to it. Size is that of the matched font, in whole points.
KLT_FontCheckerDlg::Row rowOf(const QString& use, const QFont& font)
{
    KLT_FontCheckerDlg::Row row;
    row.use = use;
    row.requested = font.family();
    const QFontInfo info(font);
    row.drawn = info.family();
    row.pointSize = info.pointSize();
    const QStringList families = QFontDatabase().families();
    // Looked up in the list of families instead of compared with the drawn one. Case is ignored,
    // so "arial" finds "Arial".
    row.installed = families.contains(font.family(), Qt::CaseInsensitive);
    return row;
}

} // namespace

QList<KLT_FontCheckerDlg::Row> KLT_FontCheckerDlg::rows()
{
    QList<Row> out;
    out << rowOf(QStringLiteral("Oberfläche"), QApplication::font());
    // Indexed by size - 1, so size 3 takes "Fließtext". The array needs one name for each value
    // from Smallest to Largest, in the same order.
    static const char* const sizes[] = {"kleinste", "klein", "Fließtext", "groß", "größer", "größte"};
    for (int size = KLT::Font::Smallest; size <= KLT::Font::Largest; ++size)
        out << rowOf(QStringLiteral("Schrift %1 (%2)").arg(size).arg(QString::fromUtf8(sizes[size - 1])),
                     KLT::Font::normal(size));
    out << rowOf(QStringLiteral("Protokolle und Listen"), QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Named directly instead of derived from the application font, so the font delta has no effect
    // on this row or the next.
    out << rowOf(QStringLiteral("Formulare"), QFont(QStringLiteral("Arial")));
    out << rowOf(QStringLiteral("Formulare (Überschriften)"), QFont(QStringLiteral("Arial Narrow")));
    return out;
}

KLT_FontCheckerDlg::KLT_FontCheckerDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KLT_FontCheckerDlg"));
    setWindowTitle(QStringLiteral("Schriftarten prüfen"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Die Schriftarten des Programms und womit das System sie darstellt. Fehlt "
                                            "eine Schrift, verwendet das System eine ähnliche; Seiten können dann "
                                            "anders umbrechen."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("fontList"));
    // The list is flat, so the space for expand arrows is dropped.
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Verwendung"), QStringLiteral("Schrift"), QStringLiteral("Dargestellt mit"),
                             QStringLiteral("Größe"), QStringLiteral("Vorhanden")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (const Row& r : rows()) {
        // Passing the tree as parent appends the item and hands it over to the tree, which deletes
        // it.
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, r.use);
        item->setText(1, r.requested);
        item->setText(2, r.drawn);
        item->setText(3, QString::number(r.pointSize));
        item->setText(4, r.installed ? QStringLiteral("ja") : QStringLiteral("nein – ersetzt"));
    }
    // The stretch of 1 gives the list the extra height when the dialog grows.
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so pressing it arrives as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(620, 340);
}
