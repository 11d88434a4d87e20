/*
 * Checks BackstageCommand::parse as a table: a command string and two switches go in, and the kind
 * of command with its action, page or video number comes out. Three pairs of data and test
 * functions cover the commands with a mode, the two-part page commands and the video commands.
 * Each row stands alone, as nothing is shared between the calls. A command whose content is not
 * recognised can still have a kind, with None or 0 as its content.
 */
#include <mainapp/startcenterwindow/backstagecommand.h>
#include <tests/support/testmain.h>

using K = BackstageCommand::Kind;
using A = BackstageCommand::Action;
using P = BackstageCommand::Page;
// QtTest keeps column values as meta-types, so these enums have to be declared at global scope,
// before addColumn or QFETCH uses them. K, A and P are mere aliases, so the declarations serve
// them as well.
Q_DECLARE_METATYPE(BackstageCommand::Kind)
Q_DECLARE_METATYPE(BackstageCommand::Action)
Q_DECLARE_METATYPE(BackstageCommand::Page)

class TestBackstageCommand : public QObject
{
    Q_OBJECT
private slots:
    void grammar_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("partner");
        QTest::addColumn<bool>("chooserRule");
        QTest::addColumn<K>("kind");
        QTest::addColumn<A>("action");
        QTest::addColumn<P>("page");
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<QString>("key");

        // Values are streamed in the order in which the columns were added, and their types must
        // match; hence the typed parameters for mode and key. The two switches come last with
        // defaults, so rows that need neither leave them out.
        auto row = [](const char* name, const QString& cmd, K k, A a, quint32 mode, const QString& key = QString(),
                      bool partner = false, bool chooser = false) {
            QTest::newRow(name) << cmd << partner << chooser << k << a << P::None << mode << key;
        };
        row("new", "Backstage.Modi(1).New", K::Mode, A::New, 1);
        row("new lower case", "backstage.modi(1).new", K::Mode, A::New, 1);
        row("new upper case", "BACKSTAGE.MODI(1).NEW", K::Mode, A::New, 1);
        // Mode 0 rules out New, but not every action: dueeigenschaften(12) further down is
        // recognised with modi(0).
        row("mode 0 does nothing", "Backstage.Modi(0).New", K::Mode, A::None, 0);
        row("mode not a number", "Backstage.Modi(x).New", K::Mode, A::None, 0);
        // Runs of dots count as one separator, so this still has three parts and mode 512.
        row("doubled dots", "Backstage..Modi(512)...New", K::Mode, A::New, 512);
        // The partner switch turns mode 1 into 4 and leaves mode 2 alone, as the next row shows.
        row("partner edition turns 1 into 4", "Backstage.Modi(1).New", K::Mode, A::New, 4, QString(), true);
        row("partner edition keeps 2", "Backstage.Modi(2).New", K::Mode, A::New, 2, QString(), true);
        // NewVaSt begins with New, so matching an action by its start alone would give the wrong
        // one here.
        row("newvast", "Backstage.Modi(1).NewVaSt", K::Mode, A::NewVaSt, 1);
        row("start", "Backstage.Modi(2).Start", K::Mode, A::Start, 2);
        row("stapel", "Backstage.Modi(1).Stapel", K::Mode, A::Stapel, 1);
        row("musterfall", "Backstage.Modi(1).Musterfall", K::Mode, A::Musterfall, 1);
        row("import", "Backstage.Modi(512).ImportKasse", K::Mode, A::ImportKasse, 512);
        row("open dialog", "Backstage.Modi(1).OeffneOpenDialog", K::Mode, A::OeffneOpenDialog, 1);
        row("open dialog as chooser", "Backstage.Modi(1).OeffneOpenDialog", K::Mode, A::OeffnenWeitere, 1, QString(),
            false, true);
        row("takeover dialog as chooser", "Backstage.Modi(1).OeffneDueDialog", K::Mode, A::DueWeitere, 1, QString(),
            false, true);
        row("sample dialog", "Backstage.Modi(1).OeffneMusterfallDialog", K::Mode, A::OeffneMusterfallDialog, 1);
        // For deletefile the middle part need not be a mode, and the key may hold a hyphen and an
        // underscore. An empty key, in the next row, gives no action.
        row("deletefile any mode part", "backstage.whatever.deletefile(ab-12_c)", K::Mode, A::DeleteFile, 0,
            "ab-12_c");
        row("deletefile empty key", "backstage.modi(1).deletefile()", K::Mode, A::None, 1);
        row("eigenschaften", "backstage.modi(1).eigenschaften(a0f3)", K::Mode, A::Eigenschaften, 1, "a0f3");
        // The key xyz is turned down, while a0f3 above and 12 below are accepted.
        row("eigenschaften bad key", "backstage.modi(1).eigenschaften(xyz)", K::Mode, A::None, 1);
        row("dueeigenschaften", "backstage.modi(0).dueeigenschaften(12)", K::Mode, A::DueEigenschaften, 0, "12");
        row("openlastproject key read in lower case", "Backstage.Modi(1).openlastproject(AB12)", K::Mode,
            A::OpenLastProject, 1, "ab12");
        row("dueproject", "Backstage.Modi(1).DueProject(ff)", K::Mode, A::DueProject, 1, "ff");
        row("unknown action", "Backstage.Modi(1).Quatsch", K::Mode, A::None, 1);
        // A fourth part makes the command Nothing. The Nimbra command in the next row has four
        // parts too, so it has to be told apart before that rule applies.
        row("four parts", "Backstage.Modi(1).New.More", K::Nothing, A::None, 0);
        row("nimbra", "Backstage.Nimbra.Modi(1).OpenFile", K::Nimbra, A::None, 0);
        row("no prefix", "cmdname=oeffnenUndNeu", K::Forward, A::None, 0);
    }
    void grammar()
    {
        QFETCH(QString, command);
        QFETCH(bool, partner);
        QFETCH(bool, chooserRule);
        QFETCH(K, kind);
        QFETCH(A, action);
        QFETCH(quint32, mode);
        QFETCH(QString, key);
        const BackstageCommand c = BackstageCommand::parse(command, partner, chooserRule);
        QCOMPARE(c.kind, kind);
        QCOMPARE(c.action, action);
        // Mode and key are compared only for a recognised action. In rows that expect None, the
        // values in those two columns are not checked.
        if (kind == K::Mode && action != A::None) {
            QCOMPARE(c.mode, mode);
            QCOMPARE(c.key, key);
        }
    }

    void pages_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<P>("page");
        QTest::newRow("shownew") << "Backstage.ShowNew" << P::ShowNew;
        QTest::newRow("showlast lower") << "backstage.showlast" << P::ShowLast;
        QTest::newRow("lastdlg") << "Backstage.LastDlg" << P::LastDlg;
        QTest::newRow("reload") << "Backstage.ReloadFalleigenschaften" << P::ReloadFalleigenschaften;
        // An unknown page name still gives the kind Page; it is the page that becomes None.
        QTest::newRow("unknown") << "Backstage.Irgendwas" << P::None;
    }
    void pages()
    {
        QFETCH(QString, command);
        QFETCH(P, page);
        const BackstageCommand c = BackstageCommand::parse(command, false, false);
        QCOMPARE(c.kind, K::Page);
        QCOMPARE(c.page, page);
    }

    void video_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("video");
        QTest::newRow("3") << "backstage.showvideo(3)" << 3;
        QTest::newRow("0") << "backstage.showvideo(0)" << 0;
        // Video 0 can therefore mean a real 0 or a number that could not be read. The kind is
        // ShowVideo in either case.
        QTest::newRow("not a number") << "backstage.showvideo(a)" << 0;
        // The prefix is removed only in lower case; the rest then fails to match.
        QTest::newRow("prefix not lower case") << "Backstage.ShowVideo(3)" << 0;
    }
    void video()
    {
        QFETCH(QString, command);
        QFETCH(int, video);
        const BackstageCommand c = BackstageCommand::parse(command, false, false);
        QCOMPARE(c.kind, K::ShowVideo);
        QCOMPARE(c.video, video);
    }
};

QUON_TEST(TestBackstageCommand)
#include "tst_backstagecommand.moc"
