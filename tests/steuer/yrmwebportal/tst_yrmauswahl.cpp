// The member selection dialog: titles and buttons, the filter, sorting,
// the header state kept in the ini.
#include "portalfixture.h"

#include <steuer/yrmwebportal/yrmwebportalauswahl.h>
#include <tests/support/testmain.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace {

// The rows are picked for their edge cases: 1000 sorts before 815 as text, one member has no
// number, "meyer" is in lower case, and "Anna[1" holds a bracket that is never closed. Several
// tests depend on this order.
QList<KLT_YrmWebPortalMitglied> members()
{
    QList<KLT_YrmWebPortalMitglied> out;
    const QList<QStringList> rows{{"900", "Meier", "Jana"}, {"1000", "Schulz", "Jan"}, {"", "Becker", "Anna[1"},
                                  {"815", "meyer", "Tom"}};
    for (const QStringList& r : rows) {
        KLT_YrmWebPortalMitglied m;
        m.setValue(YrmKey::MGNr, r.at(0));
        m.setValue(YrmKey::NName, r.at(1));
        m.setValue(YrmKey::VName, r.at(2));
        out << m;
    }
    return out;
}

// Takes the rows in the order of the model passed in: the view's model gives the sorted rows, the
// table model the filtered ones.
QStringList column(QAbstractItemModel* model, int c)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, c).data().toString();
    return out;
}

} // namespace

class TestYrmAuswahl : public QObject
{
    Q_OBJECT
private slots:
    void titlesAndButtons_data()
    {
        QTest::addColumn<bool>("neu");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("choose") << false << "Mitglied auswählen" << QStringList{"Auswählen", "Abbrechen"};
        QTest::newRow("choose or create") << true << "Mitglied auswählen oder neu anlegen"
                                          << QStringList{"Auswählen", "Neu anlegen", "Abbrechen"};
    }
    void titlesAndButtons()
    {
        QFETCH(bool, neu);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        PortalFixture f;
        // The flag goes in by address and tells the dialog whether to offer a new member.
        KLT_YrmWebPortalMitgliedAuswahl dialog(members(), &neu, nullptr);
        QCOMPARE(dialog.windowTitle(), title);
        QStringList shown;
        // The comparison covers the order as well, which is that of the object tree and not of the
        // screen.
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            shown << b->text();
        QCOMPARE(shown, buttons);
        QCOMPARE(dialog.view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("MG-Nr."));
        QCOMPARE(dialog.view()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Vorname des Mitgliedes"));
        // The row header counts from 1, so section 1 shows "2".
        QCOMPARE(dialog.view()->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
    }

    void results_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("neu");
        QTest::newRow("new member") << "Neu anlegen" << 1 << true;
        QTest::newRow("cancel") << "Abbrechen" << 0 << false;
        // Choosing without a row also ends with 1, just like "Neu anlegen". A caller must
        // therefore ask isNeuanlegen() and test the chosen member for being empty, not look at the
        // result alone.
        QTest::newRow("choose without row") << "Auswählen" << 1 << false;
        QTest::newRow("close") << "" << 0 << false;
    }
    void results()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        QFETCH(bool, neu);
        PortalFixture f;
        // Offers a new member in every row, so that the button exists; neu is the expected outcome
        // here.
        bool offer = true;
        KLT_YrmWebPortalMitgliedAuswahl dialog(members(), &offer, nullptr);
        // exec() blocks, so the click is queued beforehand and runs inside the dialog's own event
        // loop.
        QTimer::singleShot(0, &dialog, [&] {
            if (button.isEmpty()) {
                dialog.close();
                return;
            }
            for (QPushButton* b : dialog.findChildren<QPushButton*>())
                if (b->text() == button)
                    b->click();
        });
        QCOMPARE(dialog.exec(), result);
        QCOMPARE(dialog.isNeuanlegen(), neu);
        QVERIFY(dialog.getSelectedMitglied().isEmpty());
        // The header state is kept however the dialog ends, even when it is cancelled or closed.
        QVERIFY(!QuonIni().getString(QStringLiteral("YRM_MitgliedAuswahl_HeaderState")).isEmpty());
    }

    void filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("digits anywhere") << "00" << QStringList{"900", "1000"};
        QTest::newRow("case ignored") << "MEY" << QStringList{"815"};
        QTest::newRow("star") << "m*er" << QStringList{"900", "815"};
        QTest::newRow("question mark") << "me?er" << QStringList{"900", "815"};
        // "<leer>" stands in for a missing number, in the filter as in the tooltip, and finds
        // Becker, whose number is expected as an empty text.
        QTest::newRow("no number") << "<leer>" << QStringList{""};
        // A bracket that is never closed is searched for as plain text.
        QTest::newRow("unbalanced bracket") << "Anna[" << QStringList{""};
        // A closed pair is a set of characters: Schulz has an s and Tom a t, with case ignored,
        // while Meier Jana and Becker have neither.
        QTest::newRow("bracket set") << "[st]" << QStringList{"1000", "815"};
        QTest::newRow("nothing") << "xyz" << QStringList{};
    }
    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, numbers);
        KLT_YrmWebPortalMitgliedTableModel model(members(), nullptr);
        model.setFilter(filter);
        QCOMPARE(column(&model, 0), numbers);
        // An empty filter brings back all four rows in their first order, so row 2 is Becker
        // again.
        model.setFilter(QString());
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(2, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("<leer> - Becker, Anna[1"));
        // Row 9 does not exist; its invalid index must give an empty member.
        QVERIFY(model.getMitglied(model.index(9, 0)).isEmpty());
    }

    // Member numbers sort as texts; the chosen row maps back through the sort.
    void sortingAndChoice()
    {
        PortalFixture f;
        bool offer = false;
        KLT_YrmWebPortalMitgliedAuswahl dialog(members(), &offer, nullptr);
        dialog.view()->sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(column(dialog.view()->model(), 0), (QStringList{"", "1000", "815", "900"}));
        // Row 2 of the sorted view is member 815. In the unsorted list row 2 is Becker, so a
        // choice that skipped the mapping would return the wrong member.
        dialog.view()->setCurrentIndex(dialog.view()->model()->index(2, 1));
        QCOMPARE(dialog.getSelectedMitglied().getValue(YrmKey::NName), QStringLiteral("meyer"));
    }

    void headerStateKept()
    {
        PortalFixture f;
        QByteArray saved;
        {
            bool offer = false;
            KLT_YrmWebPortalMitgliedAuswahl dialog(members(), &offer, nullptr);
            dialog.view()->sortByColumn(1, Qt::DescendingOrder);
            // Called directly because exec() never runs here and so nothing finishes the dialog.
            dialog.slotFinished();
            saved = dialog.view()->horizontalHeader()->saveState();
        }
        const QString hex = QuonIni().getString(QStringLiteral("YRM_MitgliedAuswahl_HeaderState"));
        QCOMPARE(hex, QString::fromLatin1(saved.toHex()));
        bool offer = true;
        // This dialog offers a new member and the first did not; both share the one stored header
        // state.
        KLT_YrmWebPortalMitgliedAuswahl other(members(), &offer, nullptr);
        QCOMPARE(other.view()->horizontalHeader()->sortIndicatorSection(), 1);
        QCOMPARE(other.view()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }
};

QUON_TEST(TestYrmAuswahl)
#include "tst_yrmauswahl.moc"
