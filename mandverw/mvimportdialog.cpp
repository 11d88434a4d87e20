// The import dialog: the fields in which the client's master data and the
// case differ; the marked rows are taken over on confirmation.
#include "mvdlg.h"

#include <platform/core/globalinst.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/services/dialogbutton.h>
#include <platform/services/interaction.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// These ids also name the buttons, as in "button900", and are what a click passes to command.
constexpr int IdOk = 900;
constexpr int IdCancel = 901;
constexpr int IdHelp = 903;
} // namespace

// The constructor does the whole job: it compares, and with differences it runs the dialog modally
// before returning. The caller finds the outcome in differences() afterwards.
kxMVImportDialog::kxMVImportDialog(QWidget* parent, bool mv2qvk, quint32 modi, int* produktjahr)
    : QDialog(parent), m_mv2qvk(mv2qvk), m_modi(modi), m_produktjahr(produktjahr ? *produktjahr : 2019)
{
    setObjectName(QStringLiteral("kxMVImportDialog"));
    setWindowTitle(mv2qvk ? QStringLiteral("Unterschiede beim Einladen (Mandantendaten -> Fall)")
                          : QStringLiteral("Unterschiede beim Einladen (Fall -> Mandantendaten)"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(900, 250);

    m_table = new QTableWidget(1, 4, this);
    m_table->setObjectName(QStringLiteral("mvDifferences"));
    m_table->verticalHeader()->hide();
    m_table->setHorizontalHeaderLabels({QStringLiteral("Feldbezeichnung"), QStringLiteral("Stammdaten in der Mandantenverwaltung"),
                                        QStringLiteral("Falldaten im Steuerprogramm"), QStringLiteral("Importieren   ")});
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::Fixed);

    // Mode 1 only lists. The count decides further down whether the dialog is shown at all.
    m_count = mv_abgleichFelder(1, m_mv2qvk, m_modi, m_table, &m_produktjahr);
    // Fixed columns still obey resizeSection, so columns 0 and 3 take 200 and 100 pixels; the two
    // stretched value columns share the rest, a little under 300 each at the starting width of
    // 900.
    header->resizeSection(0, 200);
    header->resizeSection(1, 290);
    header->resizeSection(2, 290);
    header->resizeSection(3, 100);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Naming the pair type in the first element lets the type of the list be deduced; the other
    // two are converted to it.
    for (const auto& [id, label] : {std::pair<int, unsigned>{IdOk, KLT::DialogButton::Ok},
                                    {IdCancel, KLT::DialogButton::Cancel}, {IdHelp, KLT::DialogButton::Help}}) {
        auto* button = new QPushButton(KLT::DialogButton::text(label), this);
        button->setObjectName(QStringLiteral("button%1").arg(id));
        // Push buttons in a QDialog are auto-default unless told otherwise. Switching it off for
        // the others keeps Enter on OK.
        button->setAutoDefault(id == IdOk);
        // The init capture makes a copy of the structured binding, which C++17 does not let a
        // lambda capture by its plain name.
        connect(button, &QPushButton::clicked, this, [this, id = id] { command(id); });
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setMaximumHeight(screen->availableGeometry().height() - 100);
    // Centres on the parent: with 900 by 250 the own centre is (449, 124), so a parent centred at
    // (960, 540) puts the corner at (511, 416).
    if (parent)
        move(parent->geometry().center() - rect().center());

    if (m_count != 0) {
        if (kxFensterStack* stack = GetFensterStack(1))
            stack->KillAll(nullptr);
        KltServices::Interaction::execDialog(this);
    }
}

kxMVImportDialog::~kxMVImportDialog() = default;

int kxMVImportDialog::command(int id)
{
    switch (id) {
    case 1:
    case IdOk:
        // The direction picks the writing mode: 3 writes the marked rows into the case, 2 into the
        // client row. Its result replaces the count of the first comparison, so differences()
        // reports the writing run after OK and the listing after Cancel.
        if (m_mv2qvk) {
            m_count = mv_abgleichFelder(3, true, m_modi, m_table, &m_produktjahr);
            // The case computes what follows from the taken values.
            if (m_count != 0)
                if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
                    steuer->UpdateAll();
        } else {
            m_count = mv_abgleichFelder(2, false, m_modi, m_table, &m_produktjahr);
        }
        done(QDialog::Accepted);
        return 1;
    case 2:
    case IdCancel:
        done(QDialog::Rejected);
        return 1;
    // Help does not call done, so the dialog stays open and the marks are kept.
    case IdHelp:
        KLT::QuonHelp::call(GlobalInst::instance().Getquon_hlp(), 2, QStringLiteral("tech/import_ekv.html"));
        return 1;
    default:
        return 0;
    }
}

int mv_showImportDialog(QWidget* parent, bool mv2qvk, quint32 modi, int* produktjahr)
{
    // The wait cursor is lifted while the user decides.
    const bool waiting = QApplication::overrideCursor() != nullptr;
    // Override cursors form a stack: one is taken off here and one put back after the dialog, so
    // the caller's own restore still matches.
    if (waiting)
        QApplication::restoreOverrideCursor();
    // Returns only after the user has closed the dialog, or at once when there are no differences.
    kxMVImportDialog dialog(parent, mv2qvk, modi, produktjahr);
    const int count = dialog.differences();
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    return count;
}
