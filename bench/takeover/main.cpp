// The takeover runs on a case of 50,000 variables in 300 topics: the full
// takeover (the wizard's full scope and the direct run) and the topic-wise
// one (every other topic left off), each against one plain copy of the case (kx_copySteuerPtr) in the same
// run. Each must stay within 3 times the copy. Best of several runs; exit
// code 1 above that or when the run took the wrong topics.
#include <datenuebernahme/dudirect.h>
#include <datenuebernahme/duwizzarddata.h>
#include <datenuebernahme/duwizzarddialog.h>
#include <platform/casefile/casetakeover.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxtestrun.h>
#include <platform/services/appcontext.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Keeps one untouched source case in a slot of its own and copies it to the working slot before
// each timed step, because a step may change or replace the case it works on. Every round times a
// plain copy, the wizard with full scope, the direct run and the wizard with a choice of topics.
// The results are checked after the clock has been read, and a wrong one ends the program at once.
// The best times of the rounds then give the three ratios to the copy.
constexpr int Topics = 300;
// The slot of the source. It must differ from 3, the target of the timed copy, and from the slot
// that ProjektIndex() names, since both are overwritten.
constexpr int Pristine = 7;

// The records, the data paths of the navigation nodes and the checks of the results all take their
// path from here, so they name the same record.
QString topicPath(int i)
{
    return QStringLiteral("Ad_[M]\\Gef0050_[%1]").arg(i);
}

// The wizard as its start builds it, without showing it.
class BenchWizard : public DUWizzardDialog
{
public:
    BenchWizard() : DUWizzardDialog(nullptr, QStringLiteral("Datenübernahme"))
    {
        kxDialogFactory::buildDatenBasePtr(this, QStringLiteral("DUWizzardData"));
        initDialog();
    }
};

// Deletes the cases in all slots but the source's and copies the source to ProjektIndex(). Without
// it a step would start from the result of the one before. It is called while no time is being
// taken.
void restoreSource()
{
    for (int i = 0; i < ProjektIndex::SlotCount; ++i)
        if (i != Pristine)
            DeleteSteuerPtr(true, i);
    KopiereSteuerPtr(Pristine, ProjektIndex(), true);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int variables = argc > 1 ? std::atoi(argv[1]) : 50000;
    QTemporaryDir dir;
    kxOptionsGlobal::setStorePath(dir.filePath(QStringLiteral("options.ini")));
    KltServices::AppContext::instance().setTestMode(true);
    KLT::testrun::set(true);
    GlobalInst::instance().setSteuerjahr(2019);
    KLT::Project::setAvailibleModi(EST);
    KLT::Project::setCurrentModi(EST);
    DUWizzardDialog::registerAtStartup();

    // The source: last year's case of one person, its values in 300 topics.
    Steuer* s = kx_neuesProjekt(Pristine);
    s->setSteuerjahr(2018);
    // The checks below expect this flag to be cleared in the result, so a source copy that no
    // takeover touched is not mistaken for one.
    s->setVorjahresdaten(true);
    s->setDatenuebernahmeVeranlagungsjahr(2018);
    s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)
        ->getVar(QStringLiteral("aa1_Vorname"), QString(), true)
        ->setValue(DatenTyp(QStringLiteral("Erika")));
    // Rounded up, so that i / perTopic stays below Topics: 50,000 variables give 167 per topic,
    // and topic 299 gets the last 67. Rounding down to 166 would run on to topic 301. The checks
    // look for topic 299, so a number given on the command line must be large enough to reach it.
    const int perTopic = (variables + Topics - 1) / Topics;
    for (int i = 0; i < variables; ++i) {
        DatenBase* rec = s->GetDB(topicPath(i / perTopic), true);
        rec->addVar(QStringLiteral("wert%1").arg(i % perTopic))->setValue(DatenTyp(i));
    }
    // The navigation of the topics: ten groups of 30.
    kxNaviTree_ tree;
    int group = -1;
    for (int i = 0; i < Topics; ++i) {
        // A group is added before its first topic, so `group` is valid when the topic takes it as
        // parent. Topic 31 lies under G1[M].
        if (i % 30 == 0) {
            kxNaviNode g;
            g.path = QStringLiteral("G%1[M]").arg(i / 30);
            g.title = QStringLiteral("Gruppe %1").arg(i / 30);
            g.parent = -1;
            group = tree.addNode(g);
        }
        kxNaviNode n;
        n.path = QStringLiteral("G%1[M]\\T%2").arg(i / 30).arg(i);
        n.title = QStringLiteral("Thema %1").arg(i);
        n.parent = group;
        n.dataPath = topicPath(i);
        tree.addNode(n);
    }

    const int runs = 3;
    qint64 bestCopy = -1, bestFull = -1, bestDirect = -1, bestTopics = -1;
    for (int r = 0; r < runs; ++r) {
        restoreSource();
        QElapsedTimer t;
        t.start();
        const bool copied = kx_copySteuerPtr(ProjektIndex(), 3, 0);
        const qint64 copy = t.elapsed();
        DeleteSteuerPtr(true, 3);

        restoreSource();
        qint64 full = 0;
        bool fullOk = false;
        {
            // The wizard is built and its scope set before the clock restarts, so only
            // runTakeover() is timed.
            BenchWizard wizard;
            wizard.data()->setUmfang(1);
            t.restart();
            fullOk = wizard.runTakeover();
            full = t.elapsed();
        }
        Steuer* made = GetSteuerPtr(ProjektIndex());
        // Requires a case in the working slot, the prior-year flag cleared and the last topic
        // present.
        fullOk = fullOk && made && !made->isVorjahresdaten() && made->findDB(topicPath(Topics - 1));

        restoreSource();
        t.restart();
        bool directOk = doDatenuebernahme(1);
        const qint64 direct = t.elapsed();
        made = GetSteuerPtr(ProjektIndex());
        directOk = directOk && made && !made->isVorjahresdaten() && made->findDB(topicPath(Topics - 1));

        restoreSource();
        qint64 topics = 0;
        bool topicsOk = false;
        {
            BenchWizard wizard;
            DUWizzardTopicTable table;
            // The table reads the case in the working slot, so it is filled after restoreSource()
            // and before the takeover.
            table.addNaviNode(&tree, -1, GetSteuerPtr(ProjektIndex()), QString(), false);
            wizard.setTopics(table);
            wizard.data()->setUmfang(0);
            // Topics with an even number stay on, except topicPath(1), which is left off whatever
            // its number. The check after the run repeats this condition, so both must change
            // together.
            for (const DUWizzardTopic& topic : table.inDisplayOrder())
                wizard.data()->setNavibutton(topic.number(), topic.path != topicPath(1) && topic.number() % 2 == 0);
            t.restart();
            // A table with the wrong number of topics skips the run and fails the round.
            topicsOk = table.count() == Topics && wizard.runTakeover();
            topics = t.elapsed();
            made = GetSteuerPtr(ProjektIndex());
            if (made && topicsOk)
                for (const DUWizzardTopic& topic : table.inDisplayOrder())
                    if ((made->findDB(topic.path) != nullptr) != (topic.number() % 2 == 0 && topic.path != topicPath(1)))
                        topicsOk = false;
        }
        if (!copied || !fullOk || !directOk || !topicsOk) {
            std::fprintf(stderr, "Lauf %d falsch: Kopie %d, alles %d, direkt %d, Themen %d\n", r, copied, fullOk, directOk,
                         topicsOk);
            return 1;
        }
        bestCopy = bestCopy < 0 ? copy : qMin(bestCopy, copy);
        bestFull = bestFull < 0 ? full : qMin(bestFull, full);
        bestTopics = bestTopics < 0 ? topics : qMin(bestTopics, topics);
        bestDirect = bestDirect < 0 ? direct : qMin(bestDirect, direct);
    }
    // A copy of 0 ms cannot be a divisor; the takeover's milliseconds then stand in for the ratio,
    // so 2 ms passes and 4 ms does not.
    const double fullRatio = bestCopy > 0 ? double(bestFull) / double(bestCopy) : double(bestFull);
    const double directRatio = bestCopy > 0 ? double(bestDirect) / double(bestCopy) : double(bestDirect);
    const double topicRatio = bestCopy > 0 ? double(bestTopics) / double(bestCopy) : double(bestTopics);
    std::printf("variables %d in %d topics: copy %lld ms, full takeover %lld ms (%.2fx), direct run %lld ms (%.2fx), "
                "topic-wise %lld ms (%.2fx)\n",
                variables, Topics, static_cast<long long>(bestCopy), static_cast<long long>(bestFull), fullRatio,
                static_cast<long long>(bestDirect), directRatio, static_cast<long long>(bestTopics), topicRatio);
    kx_deleteAllSteuerPtr();
    // Exactly three times is still accepted: against a copy of 40 ms, 120 ms passes and 121 ms
    // fails.
    if (fullRatio > 3.0 || directRatio > 3.0 || topicRatio > 3.0) {
        std::fprintf(stderr, "Datenübernahme über dem Dreifachen der Kopie\n");
        return 1;
    }
    return 0;
}
