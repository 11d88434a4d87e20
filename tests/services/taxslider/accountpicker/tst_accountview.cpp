// The chart-of-accounts picker over the shipped chart and a fixture copy:
// texts, titles, drag text, tool tips by tax-key mode, the search, the fold
// back to the picked account, the keys, and the pick into a dialog's field.
#include <platform/accounting/kontenplan.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/gui/kxdialogobserver.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/system/testflags.h>
#include <services/taxslider/accountpicker/accountview.h>
#include <tests/support/testmain.h>

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Walks the two levels of the tree, class rows and the account rows below them, and compares
// numbers through AccountNumberRole. It takes the base class, so the tests can pass either the
// view's model or its filter proxy; the index returned belongs to whichever was passed, and the
// tree needs the proxy's.
QModelIndex findAccount(QAbstractItemModel* m, int number)
{
    for (int c = 0; c < m->rowCount(); ++c) {
        const QModelIndex cls = m->index(c, 0);
        for (int a = 0; a < m->rowCount(cls); ++a) {
            const QModelIndex acc = m->index(a, 0, cls);
            if (acc.data(KLT::AccountModel::AccountNumberRole).toInt() == number)
                return acc;
        }
    }
    // An invalid index stands for "not shown", which the tests use to prove that an account is
    // absent.
    return {};
}

// Runs one statement on a chart file over a connection of its own. QVERIFY returns from the
// function it stands in, so this helper has to be void, and a failure here is recorded without
// ending the test that called it.
void exec(const QString& file, const QString& sql)
{
    {
        // The inner block destroys the query and the database handle before removeDatabase; Qt
        // warns of a connection still in use if either outlives it.
        QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        w.setDatabaseName(file);
        QVERIFY(w.open());
        QSqlQuery q(w);
        QVERIFY2(q.exec(sql), qPrintable(sql));
        w.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

} // namespace

// Qt Test runs the slots one by one with init and cleanup around each, and around each data row of
// toolTips. The chart file, the test flags and the dialog stack are shared by the whole process,
// so whatever a test changes there has to be put back.
class TestAccountView : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(!Kontenplan::databaseFile().isEmpty());
        kx_neuesProjekt(ProjektIndex::activeIndex());
    }
    void cleanup()
    {
        // Runs after a failed test too. A failed QVERIFY leaves the test body early, so the chart
        // path and the flags are reset here and not at the end of the tests that set them.
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
        Kontenplan::setDatabaseFile(QString());
        KLT::global::kx_setTestFlags(0);
    }

    void shippedChart()
    {
        KLT::AccountView view;
        QAbstractItemModel* m = view.model();
        QVERIFY(m->rowCount() >= 5);
        const QModelIndex erloese = findAccount(m, 8400);
        QVERIFY(erloese.isValid());
        QCOMPARE(erloese.data().toString(), QStringLiteral("8400   Erlöse 19 %"));
        QCOMPARE(erloese.parent().data().toString(), QStringLiteral("8000 - 8999 Erlöskonten"));
        // mimeData hands its object over to the caller, hence the unique_ptr.
        std::unique_ptr<QMimeData> drag(view.model()->mimeData({erloese}));
        QCOMPARE(drag->text(), QStringLiteral("8400"));
        std::unique_ptr<QMimeData> cls(view.model()->mimeData({erloese.parent()}));
        QCOMPARE(cls->text(), QString());
        // An account dragged together with its class carries no text at all, not even the
        // account's number.
        std::unique_ptr<QMimeData> two(view.model()->mimeData({erloese, erloese.parent()}));
        QVERIFY(!two->hasText());
        // Inactive accounts never show, nor a class with only those.
        QVERIFY(!findAccount(m, 1420).isValid());
        QVERIFY(!findAccount(m, 2900).isValid());
        for (int c = 0; c < m->rowCount(); ++c)
            QVERIFY(!m->index(c, 0).data().toString().startsWith(QLatin1String("2900")));
        QVERIFY(!(m->flags(erloese.parent()) & Qt::ItemIsEditable));
        QVERIFY(m->flags(erloese) & Qt::ItemIsDragEnabled);
    }

    void toolTips_data()
    {
        QTest::addColumn<int>("miravel");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("developer");
        QTest::addColumn<QString>("tip");
        // The expected head shows two conversions: 400 is padded to "0400", and "&" and "<" in the
        // name are escaped because the tip is rich text.
        const QString head = QStringLiteral("<b>0400 Erlöse &amp; &lt;Provisionen&gt;</b><br>Kategorie: Umsatz");
        // Mode 0 leaves the tax-key line out even though a key is given.
        QTest::newRow("mode 0") << 0 << 1 << false << head;
        QTest::newRow("mode 1, key 0") << 1 << 0 << false << head + QStringLiteral("<br>kein Steuerschlüssel");
        // Key 0 is spelled out in mode 1 only; mode 2 drops the line.
        QTest::newRow("mode 2, key 0") << 2 << 0 << false << head;
        QTest::newRow("mode 1, key 1") << 1 << 1 << false << head + QStringLiteral("<br>Steuerschlüssel: Umsatzsteuer 19 %");
        QTest::newRow("mode 2, key 1") << 2 << 1 << false
                                       << head + QStringLiteral("<br>Steuerschlüsselvorbelegung: Umsatzsteuer 19 %");
        // Same mode and key as the row before, so the flag alone adds the two IDs: 4400 is the ID
        // passed next to the name, 1 is the key itself.
        QTest::newRow("TF4") << 2 << 1 << true
                             << QStringLiteral("<b>0400 Erlöse &amp; &lt;Provisionen&gt;</b><br>Kategorie: Umsatz (TF4 ID: 4400)"
                                               "<br>Steuerschlüsselvorbelegung: Umsatzsteuer 19 % (TF4 ID: 1)");
    }
    void toolTips()
    {
        QFETCH(int, miravel);
        QFETCH(int, key);
        QFETCH(bool, developer);
        QFETCH(QString, tip);
        // toolTipFor has no parameter for this, so the flag must be set before the call.
        KLT::global::kx_setTestFlags(developer ? TESTFLAG_DEVELOPER : 0);
        QCOMPARE(KLT::AccountModel::toolTipFor(400, QStringLiteral("Erlöse & <Provisionen>"), 4400, QStringLiteral("Umsatz"),
                                               miravel, key, QStringLiteral("Umsatzsteuer 19 %")),
                 tip);
    }

    void fixtureCopy()
    {
        // Declared before the view, so the view is destroyed first and the directory with the copy
        // goes last.
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("kontenplan.sqlite"));
        QVERIFY(QFile::copy(Kontenplan::databaseFile(), copy));
        // QFile::copy carries the permissions over, so a read-only chart would give a read-only
        // copy and the UPDATEs would fail.
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        exec(copy, QStringLiteral("UPDATE eurKontenklassen SET Bezeichnung = 'Erlöse' WHERE vonKonto = 8000"));
        exec(copy, QStringLiteral("UPDATE eurKontenplan SET Bezeichnung = 'Erlöse <b>fett</b>', Miravel = 1, "
                                  "Steuerschluessel = 0 WHERE Nummer = 8400"));
        // Set before the view is built, so that its first fill already reads the changed copy.
        Kontenplan::setDatabaseFile(copy);
        KLT::AccountView view;
        const QModelIndex erloese = findAccount(view.model(), 8400);
        QCOMPARE(erloese.parent().data().toString(), QStringLiteral("8000 - 8999 Erlöse"));
        const QString tip = erloese.data(Qt::ToolTipRole).toString();
        // The markup put into the name must come out escaped, as literal text and not as bold
        // type.
        QVERIFY2(tip.startsWith(QStringLiteral("<b>8400 Erlöse &lt;b&gt;fett&lt;/b&gt;</b>")), qPrintable(tip));
        QVERIFY2(tip.endsWith(QStringLiteral("<br>kein Steuerschlüssel")), qPrintable(tip));
        QVERIFY(tip.contains(QStringLiteral("<br>Kategorie: Umsatzsteuerpflichtige Betriebseinnahmen")));

        // The chart changes: the observer's refill reads it again.
        exec(copy, QStringLiteral("UPDATE eurKontenplan SET Aktiv = 0 WHERE Nummer BETWEEN 8000 AND 8999"));
        // The UPDATE went through a separate connection, so the view has to be told. Indexes taken
        // before the refill must not be used after it, which is why 8400 is looked up anew.
        kxDialogObserver::getDialogObserver()->announceChartChanged();
        QVERIFY(!findAccount(view.model(), 8400).isValid());
    }

    void search()
    {
        KLT::AccountView view;
        view.show();
        QSortFilterProxyModel* proxy = view.proxy();
        // Counted before any search, as the measure for whether the filter removes classes.
        const int classes = proxy->rowCount();
        view.searchEdit()->setText(QStringLiteral("ERL"));
        QVERIFY(proxy->rowCount() < classes);
        // Without this check the loop below would pass on an empty result.
        QVERIFY(proxy->rowCount() > 0);
        for (int c = 0; c < proxy->rowCount(); ++c) {
            const QModelIndex cls = proxy->index(c, 0);
            QVERIFY(view.tree()->isExpanded(cls));
            // The search is typed as "ERL" and checked as "erl", so case must not matter. Classes
            // that stay may hold only matching accounts.
            for (int a = 0; a < proxy->rowCount(cls); ++a)
                QVERIFY(proxy->index(a, 0, cls).data(KLT::AccountModel::AccountSearchRole).toString().contains(
                    QStringLiteral("erl"), Qt::CaseInsensitive));
        }
        QVERIFY(findAccount(proxy, 8400).isValid());
        QVERIFY(!findAccount(proxy, 4930).isValid());
        // "(" is plain text, not a pattern.
        view.searchEdit()->setText(QStringLiteral("("));
        QVERIFY(findAccount(proxy, 4210).isValid());  // "Miete (unbewegliche Wirtschaftsgüter)"
        view.searchEdit()->setText(QStringLiteral("gibtesnicht"));
        // isHidden asks for the tree's own state, while isVisible on the label also needs a shown
        // parent, hence the show() at the start.
        QVERIFY(view.tree()->isHidden());
        QVERIFY(view.emptyLabel()->isVisible());
        QCOMPARE(view.emptyLabel()->text(), QStringLiteral("<b>Es wurden keine Konten gefunden, die zum Suchbegriff passen.</b>"));
    }

    void clearingFoldsBackToThePick()
    {
        KLT::AccountView view;
        view.show();
        view.searchEdit()->setText(QStringLiteral("Bürobedarf"));
        const QModelIndex picked = findAccount(view.proxy(), 4930);
        QVERIFY(picked.isValid());
        view.tree()->setCurrentIndex(picked);
        view.searchEdit()->clear();
        // Changing the filter rebuilds the proxy's rows, so the account is looked up again instead
        // of reusing the earlier index.
        const QModelIndex again = findAccount(view.proxy(), 4930);
        QCOMPARE(view.tree()->currentIndex(), again);
        QVERIFY(view.tree()->isExpanded(again.parent()));
        // Counts over all classes: the search had opened its hits, and after clearing only the
        // class of the picked account may stay open.
        int expanded = 0;
        for (int c = 0; c < view.proxy()->rowCount(); ++c)
            expanded += view.tree()->isExpanded(view.proxy()->index(c, 0)) ? 1 : 0;
        QCOMPARE(expanded, 1);
    }

    void upOnTheFirstRowGoesToTheSearch()
    {
        KLT::AccountView view;
        view.show();
        // Keyboard focus takes effect only in an active window, so the test waits for that before
        // setFocus.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        const QModelIndex first = view.proxy()->index(0, 0);
        view.tree()->setFocus();
        view.tree()->setCurrentIndex(first);
        QSignalSpy spy(view.tree(), &KLT::AccountTreeView::setFocusToSearch);
        QTest::keyClick(view.tree(), Qt::Key_Up);
        // The signal is sent once and the current row stays where it was.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(view.tree()->currentIndex(), first);
        // Elsewhere Up moves as usual.
        const QModelIndex second = view.proxy()->index(1, 0);
        // The second class lies directly below the first only while the first is folded; otherwise
        // Up would land on an account.
        view.tree()->setCurrentIndex(second);
        QTest::keyClick(view.tree(), Qt::Key_Up);
        // The spy keeps counting, so still 1 means that this key press sent nothing.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(view.tree()->currentIndex(), first);
    }

    // A pick lands in the focused field of the top dialog; Return picks too.
    void pickGoesIntoTheDialog()
    {
        QDialog dialog;
        // The control field: it must stay empty, which shows that the pick follows the focus and
        // not the field order.
        auto* other = new QLineEdit(&dialog);
        auto* field = new QLineEdit(&dialog);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(other);
        layout->addWidget(field);
        dialog.show();
        // The view opens as a second window. Qt remembers a window's focus widget while another
        // window is active, so this field remains the dialog's focused one.
        field->setFocus();
        GetFensterStack(1)->push(&dialog);
        KLT::AccountView view;
        view.show();
        view.searchEdit()->setText(QStringLiteral("8400"));
        const QModelIndex erloese = findAccount(view.proxy(), 8400);
        view.tree()->setCurrentIndex(erloese);
        // Emitted directly, so no mouse position is needed; the index is the proxy's, as from a
        // real double click.
        emit view.tree()->doubleClicked(erloese);
        QCOMPARE(field->text(), QStringLiteral("8400"));
        QCOMPARE(other->text(), QString());
        // Emptied so that the Return check can't pass on the text of the double click.
        field->clear();
        QTest::keyClick(view.tree(), Qt::Key_Return);
        QCOMPARE(field->text(), QStringLiteral("8400"));
        // A class row hands nothing on.
        field->clear();
        emit view.tree()->doubleClicked(erloese.parent());
        QCOMPARE(field->text(), QString());
        // The stack was given the address of a local dialog, so it must be taken off before the
        // dialog goes out of scope. With it gone the observer finds no taker and returns false.
        GetFensterStack(1)->remove(&dialog);
        QVERIFY(!kxDialogObserver::getDialogObserver()->accountDoubleClicked(QStringLiteral("8400")));
    }

    void noChartNoAccounts()
    {
        // A missing file must give an empty model, and the view must still build and search.
        Kontenplan::setDatabaseFile(QStringLiteral("/nonexistent.sqlite"));
        KLT::AccountView view;
        view.show();
        QCOMPARE(view.model()->rowCount(), 0);
        view.searchEdit()->setText(QStringLiteral("x"));
        QVERIFY(view.emptyLabel()->isVisible());
    }
};

// Q_OBJECT in a .cpp file needs the moc output included after the class, so the include below has
// to stay.
QUON_TEST(TestAccountView)
#include "tst_accountview.moc"
