#include "duwizzarddialog.h"

#include "dudirect.h"
#include "duwizzarddata.h"

#include <platform/casefile/casetakeover.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainprogressbar.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QApplication>
#include <QButtonGroup>
#include <QDesktopWidget>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QRegExp>
#include <QScreen>

namespace {

const QString Private = QStringLiteral("Private");

bool isPersonalPath(const QString& path)
{
    return path.contains(QLatin1String("Aa0001_")) || path.contains(QLatin1String("Aa0006_"));
}

// Whether the topic counts for the persons taken over.
bool counts(const DUWizzardTopic& t, bool stpfl, bool frau)
{
    return (stpfl && t.owner == 1) || (frau && t.owner == 2) || ((stpfl || frau) && t.owner == 3);
}


} // namespace

// ---------------------------------------------------------------- frame

DUWizzardDialog::DUWizzardDialog(QWidget* parent, const QString& title)
    : DueWizardFrame(parent, title)
{
}

DUWizzardDialog::~DUWizzardDialog() = default;

void DUWizzardDialog::registerAtStartup()
{
    Q_INIT_RESOURCE(datenuebernahme);
}

void DUWizzardDialog::initDialog()
{
    setUpFrame();
    m_data = dynamic_cast<DUWizzardData*>(GetEditDaten());
    if (m_data)
        m_data->initPersonen();
}

int DUWizzardDialog::start(QWidget* parent, const QString& file)
{
    if (kltWizzardRunGuard::isActive())
        return 0;
    const DueWizardStart around(parent);

    DUWizzardDialog wizard(parent, QStringLiteral("Datenübernahme"));
    auto* data = dynamic_cast<DUWizzardData*>(kxDialogFactory::buildDatenBasePtr(&wizard, QStringLiteral("DUWizzardData")));
    if (!data) {
        KLT_LOG_ASSERT(QStringLiteral("DUWizzardData nicht erzeugt"));
        return 2;
    }
    data->setText("due_fallpath", file);
    wizard.setWizzardTitle(QStringLiteral("Datenübernahme"));
    wizard.showProgress(true);
    data->setIsAssistent(true);
    wizard.appendPage(new DUWizzardPage01(&wizard, zResId(PageUmfang, QString())));
    wizard.appendPage(new DUWizzardPage02(&wizard, zResId(PageThemen, QString())));

    wizard.showWizzard(4);

    if (!wizard.hasStatus(StatusFinished) || wizard.runFailed())
        return 2;
    if (wizard.m_data && wizard.m_data->umfang() == 2 && kxOptionsGlobal::getBoolOption(QStringLiteral("EkvConnected"), Private))
        return 4;
    return 1;
}

bool DUWizzardDialog::runTakeover()
{
    if (!m_data)
        return false;
    KltServices::DarkenWidgetRAII darken(kxCommonApplication::commonMainWidget());
    KltServices::WaitCursor cursor;
    const bool disableStatus = kxOptionsGlobal::getBoolOption(QStringLiteral("disableStatusCalcAtDue"), Private);
    const bool prepare = m_data->umfang() == 0
                         || (m_data->flag("due_Verstorben") && m_data->flag("due_UebernehmeFrau"));
    const int steps = (prepare ? 8 : 5) + 3 - (disableStatus ? 1 : 0);
    m_ownProgress = !kxMainProgressBar::isVisible();
    if (m_ownProgress) {
        hide();
        kxMainProgressBar::start(QStringLiteral("Datenübernahme"), 1, steps, true, true);
    }
    const auto step = [this] {
        if (m_ownProgress)
            kxMainProgressBar::step(1);
    };
    const ProjektIndex def;
    if (prepare) {
        const ProjektIndex prepared = copyCase(m_ownProgress);
        // The source itself (not a copy) waits outside its slot until the
        // new case stands, and goes back unchanged when it does not.
        std::unique_ptr<Steuer> kept = prepared.isValid() ? kx_takeSteuerPtr(def) : nullptr;
        bool ok = kept != nullptr;
        if (ok) {
            kept->fileProperties() = FallInfo::activeProperties();
            ok = kx_copySteuerPtr(prepared, def, 0);
            if (!ok) {
                const FilePropertiesDict props = kept->fileProperties();
                kx_setSteuerPtr(def, std::move(kept));
                FallInfo::setActiveProperties(props);
            }
        }
        if (prepared.isValid())
            DeleteSteuerPtr(true, prepared);
        kept.reset();
        if (!ok) {
            m_failed = true;
            if (m_ownProgress)
                kxMainProgressBar::close();
            DueRun::reportFailure();
            return false;
        }
    } else {
        kx_convertVorjahresdaten(GetSteuerPtr(def));
    }
    Steuer* active = GetSteuerPtr(ProjektIndex::activeIndex());
    if (active)
        active->ensureFilter();
    step();
    kx_rebuildNaviTree();
    DueRun::setDueStatusAllTopics();
    kx_setEditingStatusFromDueStatusAllNodes(kxNaviTree_::getTree(), active);
    step();
    step(); // takeover hints reset with the status
    if (m_data->umfang() == 0)
        kx_rebuildNaviTree();
    step();
    if (!disableStatus && active)
        active->UpdateAll();
    if (!disableStatus)
        step();
    if (active)
        active->SetSichernNoetig();
    if (Protokoll_* p = ProjektIndex::activeIndex().GetProtokoll())
        p->Add(802, 0);
    if (kxOptionsGlobal::getOptionsDict(QStringLiteral("FileProperties"))) {
        QString location = kxOptionsGlobal::getOptionData(QLatin1String(FallInfo::KeySpeicherort),
                                                          QStringLiteral("FileProperties")).toQString();
        if (!m_data->text("due_fallpath").isEmpty())
            location = m_data->text("due_fallpath");
        DueRun::writeTakeoverFileProperties(location, 0);
    }
    step();
    return true;
}

ProjektIndex DUWizzardDialog::copyCase(bool ownProgress)
{
    const auto step = [ownProgress] {
        if (ownProgress)
            kxMainProgressBar::step(1);
    };
    const ProjektIndex def;
    const ProjektIndex fresh = kx_getNextFreeSteuerPtrIndex();
    if (!fresh.isValid() || !KopiereSteuerPtr(def, fresh, true))
        return ProjektIndex::invalid();
    if (Steuer* copy = GetSteuerPtr(fresh))
        copy->fileProperties() = FallInfo::activeProperties();
    step();
    const bool stpfl = m_data->flag("due_UebernehmeStpfl");
    const bool frau = m_data->flag("due_UebernehmeFrau");
    bool ok = true;
    if (stpfl && !frau) {
        ok = DueRun::singlePersonConversion(fresh);
    } else if (!stpfl && frau) {
        // Mark the new slot as taken so the further one is another.
        const ProjektIndex further = [&] {
            for (int i = 0; i < ProjektIndex::SlotCount; ++i)
                if (i != ProjektIndex::activeIndex().slot() && i != fresh.slot() && !GetSteuerPtr(i))
                    return ProjektIndex(i);
            return ProjektIndex::invalid();
        }();
        ok = further.isValid() && KopiereSteuerPtr(fresh, further, true)
             && kx_trennenZusammenfuehren(1, further, fresh, zDate());
        if (further.isValid())
            DeleteSteuerPtr(true, further);
    }
    if (!ok) {
        DeleteSteuerPtr(true, fresh);
        return ProjektIndex::invalid();
    }
    step();
    // Topics left off go; the toggle of a topic is the number in its name.
    Steuer* target = GetSteuerPtr(fresh);
    for (const DUWizzardTopic& t : m_topics.inDisplayOrder()) {
        const int n = t.number();
        if (n < 0 || m_data->navibutton(n) || isPersonalPath(t.path))
            continue;
        if (t.path.contains(QLatin1String("Fw0000_"))) {
            if (DatenBase* fw = target->GetDB(QStringLiteral("Fw_[M]"), false, true, false, false)) {
                const QList<DatenBase*> children = fw->GetChildlist();
                for (DatenBase* child : children) {
                    if (!child)
                        break;
                    DatenBase::release(child);
                }
            }
        } else if (DatenBase* record = target->GetDB(t.path, false, true, false, false)) {
            DatenBase::release(record);
        }
    }
    target->UpdateAll();
    step();
    return fresh;
}

// ---------------------------------------------------------------- scope page

DUWizzardPage01::DUWizzardPage01(kltOverlayWizzardDialog* wizard, const zResId& resId)
    : DueFirstPage(wizard, resId, false), m_data(dynamic_cast<DUWizzardData*>(wizard->GetEditDaten()))
{
    if (m_data)
        m_data->initDateiInfo();
}

bool DUWizzardPage01::tryToReadXml()
{
    // The three scopes: chosen topics (0), everything (1), nothing (2).
    QWidget* box = nullptr;
    QVBoxLayout* column = nullptr;
    const bool ok = readWithChoices(QStringLiteral("due_UmfangAuswahl"), box, column);
    m_scope = new QButtonGroup(box);
    const struct {
        const char* name;
        int scope;
        const char* text;
    } choices[] = {{"radio101", 1, "Alle Daten übernehmen"},
                   {"radio100", 0, "Nur ausgewählte Themen übernehmen"},
                   {"radio102", 2, "Keine Daten übernehmen"}};
    for (const auto& c : choices) {
        auto* b = new QRadioButton(QString::fromUtf8(c.text), box);
        b->setObjectName(QLatin1String(c.name));
        m_scope->addButton(b, c.scope);
        column->addWidget(b);
    }
    if (QAbstractButton* b = m_scope->button(m_data ? m_data->umfang() : 1))
        b->setChecked(true);
    connect(m_scope, QOverload<int>::of(&QButtonGroup::buttonClicked), this, [this](int scope) {
        if (!m_data)
            return;
        m_data->setUmfang(scope);
        postEditGui(QStringLiteral("radio10%1").arg(scope == 1 ? 1 : scope == 0 ? 0 : 2));
    });
    return ok;
}

void DUWizzardPage01::applyScope()
{
    if (!m_data)
        return;
    const int scope = m_data->umfang();
    const bool noTopics = scope == 1 || scope == 2;
    wizzard()->noReturnFromLastPage(noTopics);
    wizzard()->overjumpPage(noTopics, DUWizzardDialog::PageThemen);
    wizzard()->setState(noTopics ? kltOverlayWizzardDialog::StateLastPage : kltOverlayWizzardDialog::StateNormal);
}

void DUWizzardPage01::initBeforeShow()
{
    applyScope();
    if (m_scope)
        if (QAbstractButton* b = m_scope->button(m_data ? m_data->umfang() : 1))
            b->setChecked(true);
    setFirstFocusWidget(QStringLiteral("due_Umfang"));
}

void DUWizzardPage01::followEdit(const QString& varName)
{
    if (varName == QLatin1String("radio100") || varName == QLatin1String("radio101")
        || varName == QLatin1String("radio102"))
        applyScope();
}

bool DUWizzardPage01::eingabeOk()
{
    const bool ok = kltOverlayWizzardPage::eingabeOk();
    if (!ok || !m_data)
        return ok;
    if (m_data->umfang() == 1) {
        auto* wizard = static_cast<DUWizzardDialog*>(wizzard());
        wizard->runTakeover();
    }
    return ok;
}

// ---------------------------------------------------------------- topic page

DUWizzardPage02::DUWizzardPage02(kltOverlayWizzardDialog* wizard, const zResId& resId)
    : DueTopicPage(wizard, resId), m_data(dynamic_cast<DUWizzardData*>(wizard->GetEditDaten()))
{
    SetEditDaten(m_data);
}

QString DUWizzardPage02::buildPageXml(const QString& resourceXml)
{
    QString xml = resourceXml;
    auto* wizard = static_cast<DUWizzardDialog*>(wizzard());
    if (!m_data)
        return xml;
    m_data->setNumber("due_NoOfToogles", 0);
    m_data->setNumber("due_NoOfChoosedToogles", 0);
    kxNaviTree_* tree = kxNaviTree_::getTree();
    DUWizzardTopicTable table;
    if (tree && !tree->nodes().isEmpty()) {
        table.addNaviNode(tree, -1, GetSteuerPtr(ProjektIndex()), QString(), false);
        const bool withSum = DueWizardFrame::withSums();
        int counted = 0;
        int ctrlId = 200;
        QString c;
        QString l;
        for (const QString& group : table.groups()) {
            const QStringList names = table.children(group);
            if (names.isEmpty())
                continue;
            const QString para = QStringLiteral("duePara%1").arg(table.topic(names.first()).number());
            c += DueWizardFrame::paragraphXml(para, group) + QLatin1Char('\n');
            l += QStringLiteral("<para name=\"%1\">\n").arg(para);
            for (const QString& name : names) {
                const DUWizzardTopic t = table.topic(name);
                m_data->setNavibutton(t.number(), true);
                QString fragment = DueWizardFrame::toggleXml(t.name, ctrlId++, !isPersonalPath(t.path),
                                                             DueWizardFrame::topicText(t, withSum));
                // The hide condition by owner, our own text.
                if (t.owner == 1 || t.owner == 2) {
                    const QString cond = t.owner == 1 ? QStringLiteral("get(due_UebernehmeStpfl) == 0")
                                                      : QStringLiteral("get(due_UebernehmeFrau) == 0");
                    const int end = fragment.lastIndexOf(QLatin1String("</control>"));
                    if (end >= 0)
                        fragment.insert(end, QStringLiteral("<condition action=\"hide\"><![CDATA[%1]]></condition>").arg(cond));
                }
                ++counted;
                c += fragment + QLatin1Char('\n');
                l += DueWizardFrame::layoutRow(t.name);
            }
            l += QStringLiteral("</para>\n");
        }
        m_data->setNumber("due_NoOfToogles", counted);
        m_data->setNumber("due_NoOfChoosedToogles", counted);
        DueWizardFrame::fillTopicXml(xml, c, l);
    }
    wizard->setTopics(table);
    return xml;
}

bool DUWizzardPage02::tryToReadXml()
{
    QByteArray raw = loadResource(kx_getXmlResourceDll(1), resId().number(), QStringLiteral("XMLRES"));
    QString text = raw.isNull() ? QString() : QString::fromUtf8(raw);
    const bool geschieden = m_data && (m_data->flag("due_Geschieden")
                                       || (m_data->flag("due_Verstorben") && m_data->flag("due_UebernehmeFrau")));
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(geschieden ? 1 : 0), QStringLiteral("DatenuebernahmeAssiGeschieden"), Private);
    kx_rebuildNaviTree();
    text = buildPageXml(text);
    if (geschieden) {
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("DatenuebernahmeAssiGeschieden"), Private);
        kx_rebuildNaviTree();
    }
    const bool ok = readTopicXml(text);
    count();
    return ok;
}

void DUWizzardPage02::count()
{
    if (!m_data)
        return;
    auto* wizard = static_cast<DUWizzardDialog*>(wizzard());
    const bool stpfl = m_data->flag("due_UebernehmeStpfl");
    const bool frau = m_data->flag("due_UebernehmeFrau");
    int all = 0;
    int chosen = 0;
    for (const DUWizzardTopic& t : wizard->getTopics().inDisplayOrder()) {
        if (!counts(t, stpfl, frau))
            continue;
        ++all;
        if (m_data->navibutton(t.number()))
            ++chosen;
    }
    m_data->setNumber("due_NoOfToogles", all);
    m_data->setNumber("due_NoOfChoosedToogles", chosen);
    // The page's count line ("5 von 12 ausgewählt") follows the counters.
    m_data->Rechnung();
}

void DUWizzardPage02::postEditGui(const QString& varName)
{
    if (m_data)
        m_data->postEditDB(varName);
    count();
    kltOverlayWizzardPage::postEditGui(varName);
}

void DUWizzardPage02::slot_doLink(const QString& link)
{
    if (!m_data)
        return;
    auto* wizard = static_cast<DUWizzardDialog*>(wizzard());
    if (link == QLatin1String("allesuebernehmen")) {
        for (const DUWizzardTopic& t : wizard->getTopics().inDisplayOrder())
            m_data->setNavibutton(t.number(), true);
    } else if (link == QLatin1String("persoenlichesuebernehmen")) {
        for (const DUWizzardTopic& t : wizard->getTopics().inDisplayOrder())
            m_data->setNavibutton(t.number(), t.personal);
    } else {
        return;
    }
    postEditGui(QString());
}

bool DUWizzardPage02::eingabeOk()
{
    const bool ok = kltOverlayWizzardPage::eingabeOk();
    if (ok && m_data && m_data->umfang() == 0)
        static_cast<DUWizzardDialog*>(wizzard())->runTakeover();
    return ok;
}
