#include "teilduwizzarddialog.h"

#include "teilduwizzarddata.h"

#include <platform/casefile/casefile.h>
#include <platform/casefile/casepassword.h>
#include <platform/casefile/casetakeover.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainprogressbar.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExp>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString Private = QStringLiteral("Private");
const QString FileProperties = QStringLiteral("FileProperties");
const QString PersonalPath = QStringLiteral("Aa_[M]\\Aa0001_");

bool isPersonal(const DUWizzardTopic& t) { return t.path.contains(QLatin1String("Aa0001_")); }
bool isVehicle(const DUWizzardTopic& t) { return t.path.contains(QLatin1String("Fw0000_")); }

void removeVehicles(Steuer* s)
{
    DatenBase* fw = s ? s->GetDB(QStringLiteral("Fw_[M]"), false, true, false, false) : nullptr;
    if (!fw)
        return;
    const QList<DatenBase*> children = fw->GetChildlist();
    for (DatenBase* child : children) {
        if (!child)
            break;
        DatenBase::release(child);
    }
}

void removeRecord(Steuer* s, const QString& path)
{
    if (DatenBase* record = s ? s->GetDB(path, false, true, false, false) : nullptr)
        DatenBase::release(record);
}

// The topics of the navigation as it shows now.
DUWizzardTopicTable topicsOfTree()
{
    DUWizzardTopicTable table;
    kxNaviTree_* tree = kxNaviTree_::getTree();
    if (tree && !tree->nodes().isEmpty())
        table.addNaviNode(tree, -1, GetSteuerPtr(ProjektIndex::activeIndex()), QString(), false);
    return table;
}

} // namespace

// ---------------------------------------------------------------- frame

namespace {
TeilDUWizzardDialog::PasswordCheck& passwordCheck()
{
    static TeilDUWizzardDialog::PasswordCheck check;
    return check;
}
} // namespace

void TeilDUWizzardDialog::setPasswordCheck(PasswordCheck check)
{
    passwordCheck() = std::move(check);
}

bool TeilDUWizzardDialog::checkPassword(QWidget* parent, const QString& path, const QString& verifier, const QString& hint)
{
    if (passwordCheck())
        return passwordCheck()(parent, path, verifier, hint);
    return CasePassword::ask(path, verifier, hint);
}

TeilDUWizzardDialog::TeilDUWizzardDialog(QWidget* parent, const QString& title)
    : DueWizardFrame(parent, title)
{
}

TeilDUWizzardDialog::~TeilDUWizzardDialog() = default;

void TeilDUWizzardDialog::initDialog()
{
    setUpFrame();
    m_data = dynamic_cast<TeilDUWizzardData*>(GetEditDaten());
}

TeilDUWizzardData* TeilDUWizzardDialog::data() const
{
    return m_data ? m_data : dynamic_cast<TeilDUWizzardData*>(GetEditDaten());
}

TeilDUWizzardDialog::TopicClass TeilDUWizzardDialog::classify(const DUWizzardTopic& t) const
{
    TeilDUWizzardData* d = data();
    if (d && d->flag("due_Heirat"))
        return TopicClass::Free;
    if (isPersonal(t))
        return TopicClass::Personal;
    if (!m_target.topicByPath(t.path).isEmpty())
        return TopicClass::Existing;
    if (!m_married && (t.path.contains(QLatin1String("Aa0006_")) || t.owner == 2))
        return TopicClass::Spouse;
    return TopicClass::Free;
}

void TeilDUWizzardDialog::copyChosenParts(ProjektIndex target)
{
    TeilDUWizzardData* d = data();
    if (!d)
        return;
    Steuer* chosen = GetSteuerPtr(ProjektIndex::defaultIndex());
    Steuer* open = GetSteuerPtr(target);
    const bool heirat = d->flag("due_Heirat");
    for (const DUWizzardTopic& t : m_source.inDisplayOrder()) {
        if (isPersonal(t))
            continue;
        const bool on = t.number() >= 0 && d->navibutton(t.number());
        if (!on) {
            if (isVehicle(t))
                removeVehicles(chosen);
            else
                removeRecord(chosen, t.path);
        } else if (!heirat) {
            // What the open case fills stays the open case's.
            if (isVehicle(t)) {
                if (open && open->GetDB(QStringLiteral("Fw_[M]"), false, true, false, false))
                    removeVehicles(chosen);
            } else if (open && open->GetDB(t.path, false, true, false, false)) {
                removeRecord(chosen, t.path);
            }
        }
    }
}

int TeilDUWizzardDialog::start(QWidget* parent, bool heirat)
{
    const ProjektIndex def = ProjektIndex::defaultIndex();
    Steuer* open = GetSteuerPtr(def);
    DatenBase* personal = open ? open->GetDB(PersonalPath, false, true, false, false) : nullptr;
    if (!personal || personal->getEditingStatus() == 2) {
        kltMessageWarnung(parent, QStringLiteral("Bitte erst die persönlichen Daten des Steuerpflichtigen eingeben."),
                          false, QStringLiteral("Achtung"));
        return 3;
    }
    if (kltWizzardRunGuard::isActive())
        return 0;
    const DueWizardStart around(parent);

    // What the run must give back as it was.
    const quint32 filter = open->getThemenfilter();
    const quint32 filterFlags = open->getThemenfilterFlags();
    const QString hint = kxOptionsGlobal::getOptionData(QLatin1String(FallInfo::KeyPasswortHint), FileProperties).toQString();
    const bool neededSave = open->SichernNoetig();
    const FilePropertiesDict props = FallInfo::activeProperties();

    const ProjektIndex backup = kx_getNextFreeSteuerPtrIndex();
    if (!backup.isValid() || !kx_copySteuerPtr(def, backup, 0)) {
        kltMessageError(parent, QStringLiteral("Die Teildatenübernahme konnte nicht vorbereitet werden. Ihr Fall bleibt unverändert."));
        return 2;
    }

    int answer = 2;
    {
        TeilDUWizzardDialog wizard(parent, QStringLiteral("Teile einer Einkommensteuererklärung übernehmen"));
        wizard.setWizzardTitle(QStringLiteral("Teile einer Einkommensteuererklärung übernehmen"));
        auto* data = dynamic_cast<TeilDUWizzardData*>(
            kxDialogFactory::buildDatenBasePtr(&wizard, QStringLiteral("TeilDUWizzardData")));
        if (!data) {
            KLT_LOG_ASSERT(QStringLiteral("TeilDUWizzardData nicht erzeugt"));
            DeleteSteuerPtr(true, backup);
            return 2;
        }
        data->setFlag("due_Heirat", heirat);
        if (PersonenList* persons = PN(def))
            data->setHochzeitsdatum(persons->getVerheiratetSeit());
        wizard.showProgress(true);
        wizard.noReturnFromLastPage(true);
        data->setIsAssistent(true);
        wizard.appendPage(new TeilDUWizzardPage01(&wizard, zResId(PageDatei, QString())));
        wizard.appendPage(new TeilDUWizzardPage02(&wizard, zResId(PagePlatzhalter, QString())));

        {
            kltWizzardRunGuard running;
            wizard.showWizzard(4);
        }

        if (wizard.hasStatus(StatusFinished)) {
            answer = wizard.runTakeover(backup) ? 1 : 2;
        } else {
            kx_copySteuerPtr(backup, def, 0);
            DeleteSteuerPtr(true, backup);
            if (PersonenList* persons = PN(def))
                persons->setAllData();
        }
    }

    // The open case's own settings, whatever the chosen file brought.
    if (Steuer* now = GetSteuerPtr(def)) {
        now->setThemenfilter(filter);
        now->setThemenfilterFlags(filterFlags);
        now->ensureFilter();
        if (neededSave || answer == 1)
            now->SetSichernNoetig();
        else
            now->ClearSichernNoetig();
    }
    FallInfo::setActiveProperties(props);
    kxOptionsGlobal::updateOptionData(DatenTyp(hint), QLatin1String(FallInfo::KeyPasswortHint), FileProperties);
    kx_rebuildNaviTree();
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QMetaObject::invokeMethod(main, "openDialog", Qt::QueuedConnection,
                                  Q_ARG(QString, heirat ? QStringLiteral("AA[M]\\AA0006") : QStringLiteral("DEFAULTDLG")));
    return answer;
}

bool TeilDUWizzardDialog::runTakeover(ProjektIndex backup)
{
    const ProjektIndex def = ProjektIndex::defaultIndex();
    KltServices::WaitCursor cursor;
    const bool ownProgress = !kxMainProgressBar::isVisible();
    if (ownProgress) {
        hide();
        kxMainProgressBar::start(QStringLiteral("Teildatenübernahme"), 1, 5, true, true);
    }
    const auto step = [ownProgress] {
        if (ownProgress)
            kxMainProgressBar::step(1);
    };
    const int kind = data() && data()->flag("due_Heirat") ? 2 : 3;
    copyChosenParts(backup);
    step();
    const ProjektIndex merge = [&] {
        for (int i = 0; i < ProjektIndex::SlotCount; ++i)
            if (i != def.slot() && i != backup.slot() && !GetSteuerPtr(i))
                return ProjektIndex(i);
        return ProjektIndex::invalid();
    }();
    // Each step is checked: on a failure the open case comes back from the
    // backup, unchanged, and the user is told.
    bool ok = merge.isValid() && kx_copySteuerPtr(def, merge, 0) && kx_copySteuerPtr(backup, def, 0);
    step();
    if (ok)
        ok = kx_trennenZusammenfuehren(kind, merge, def, data() ? data()->hochzeitsdatum() : zDate());
    step();
    if (!ok) {
        kx_copySteuerPtr(backup, def, 0);
        if (PersonenList* persons = PN(def))
            persons->setAllData();
    } else {
        if (PersonenList* persons = PN(def))
            persons->setAllData();
        if (Steuer* s = GetSteuerPtr(def)) {
            s->UpdateAll();
            s->SetSichernNoetig();
        }
    }
    step();
    DeleteSteuerPtr(true, backup);
    if (merge.isValid() && GetSteuerPtr(merge)) {
        DocumentContainer::cleanup(merge);
        DeleteSteuerPtr(true, merge);
    }
    step();
    if (ownProgress)
        kxMainProgressBar::close();
    if (!ok)
        kltMessageError(parentWidget(), QStringLiteral("Die Teildatenübernahme ist fehlgeschlagen. Ihr Fall bleibt unverändert."));
    return ok;
}

// ---------------------------------------------------------------- file choice

TeilDUWizzardPage01::TeilDUWizzardPage01(kltOverlayWizzardDialog* wizard, const zResId& resId)
    : DueFirstPage(wizard, resId, true), m_data(dynamic_cast<TeilDUWizzardData*>(wizard->GetEditDaten()))
{
}

bool TeilDUWizzardPage01::tryToReadXml()
{
    QWidget* box = nullptr;
    QVBoxLayout* column = nullptr;
    const bool ok = readWithChoices(QStringLiteral("due_Dateiauswahl"), box, column);
    const int year = GlobalInst::instance().getSteuerjahr();
    m_previous = new QRadioButton(QStringLiteral("Eine Datei des Vorjahres (%1)").arg(year - 1), box);
    m_previous->setObjectName(QStringLiteral("radio100"));
    m_current = new QRadioButton(QStringLiteral("Eine Datei des Jahres %1").arg(year), box);
    m_current->setObjectName(QStringLiteral("radio101"));
    auto* group = new QButtonGroup(box);
    group->addButton(m_previous, 1);
    group->addButton(m_current, 0);
    (m_data && m_data->number("due_Dateiauswahl") == 1 ? m_previous : m_current)->setChecked(true);
    connect(group, QOverload<int>::of(&QButtonGroup::buttonClicked), this, [this](int kind) {
        if (!m_data)
            return;
        m_data->setNumber("due_Dateiauswahl", kind);
        m_data->updateDateiInfo();
        postEditGui(kind == 1 ? QStringLiteral("radio100") : QStringLiteral("radio101"));
    });
    column->addWidget(m_previous);
    column->addWidget(m_current);
    auto* line = new QHBoxLayout;
    m_path = new QLineEdit(box);
    m_path->setObjectName(QStringLiteral("due_fallpath"));
    auto* browse = new QPushButton(QStringLiteral("Durchsuchen..."), box);
    browse->setObjectName(QStringLiteral("due_fallpathButton"));
    line->addWidget(m_path, 1);
    line->addWidget(browse);
    column->addLayout(line);
    m_info = new QLabel(box);
    m_info->setObjectName(QStringLiteral("due_DateiInfo"));
    m_info->setTextFormat(Qt::RichText);
    column->addWidget(m_info);
    connect(m_info, &QLabel::linkActivated, this, [this](const QString& link) { slot_doLink(link); });
    connect(m_path, &QLineEdit::textChanged, this, [this](const QString& path) {
        if (!m_data)
            return;
        m_data->setText("due_fallpath", path);
        postEditGui(QStringLiteral("due_fallpath"));
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = KltServices::Interaction::getOpenFileName(
            this, QStringLiteral("Datei für die Teildatenübernahme auswählen"), m_path->text(),
            QStringLiteral("Steuerfälle (*.quon)"));
        if (!file.isEmpty())
            m_path->setText(file);
    });
    showInfo();
    return ok;
}

void TeilDUWizzardPage01::updateDateiauswahl()
{
    if (m_path && m_data)
        m_path->setProperty("art", m_data->number("due_Dateiauswahl") == 1 ? 4 : 3);
}

void TeilDUWizzardPage01::initBeforeShow()
{
    updateDateiauswahl();
    setFirstFocusWidget(QStringLiteral("due_Dateiauswahl"));
    showInfo();
}

void TeilDUWizzardPage01::showInfo()
{
    const bool ok = m_data && m_data->flag("due_dateiIstOK");
    if (m_info && m_data)
        m_info->setText(m_data->text("due_fallpath").isEmpty()
                            ? QString()
                            : (ok ? QString() : QStringLiteral("<p><b>Diese Datei kann nicht übernommen werden.</b></p>"))
                                  + m_data->text("due_DateiInfo"));
    if (QPushButton* next = wizzard()->nextButton())
        next->setEnabled(ok);
}

void TeilDUWizzardPage01::followEdit(const QString& varName)
{
    if (varName == QLatin1String("radio100") || varName == QLatin1String("radio101"))
        updateDateiauswahl();
    showInfo();
}

int TeilDUWizzardPage01::progressAllowed(int)
{
    return m_data && m_data->flag("due_dateiIstOK") ? 4 : 2;
}

bool TeilDUWizzardPage01::eingabeOk()
{
    if (!kltOverlayWizzardPage::eingabeOk() || !m_data || !m_data->flag("due_dateiIstOK"))
        return false;
    const QString path = m_data->text("due_fallpath");
    // The file's own password, asked here; a refused password loads nothing.
    // Once accepted, its key serves this one file's load and no other.
    FilePropertiesDict props;
    if (FallInfo::StoreIntoDictExt(path, &props) > 0 && FallInfo::isPasswortgeschuetzt(props)) {
        const QString verifier = props.value(QLatin1String(FallInfo::KeyPasswort)).toQString();
        const QString hint = props.value(QLatin1String(FallInfo::KeyPasswortHint)).toQString();
        if (!TeilDUWizzardDialog::checkPassword(this, path, verifier, hint)) {
            kxOptionsGlobal::updateOptionData(DatenTyp(QString()), QStringLiteral("PasswortAbgefragt"), Private);
            return false;
        }
    }
    KltServices::WaitCursor cursor;
    const bool ownProgress = !kxMainProgressBar::isVisible();
    if (ownProgress)
        kxMainProgressBar::start(QStringLiteral("Vorbereitung zur Teildatenübernahme . . ."), 1, 5, true, true);
    const auto step = [ownProgress] {
        if (ownProgress)
            kxMainProgressBar::step(1);
    };
    auto* frame = dynamic_cast<TeilDUWizzardDialog*>(wizzard());
    const ProjektIndex def = ProjektIndex::defaultIndex();
    if (frame) {
        PersonenList* persons = PN(ProjektIndex::activeIndex());
        frame->setStpflVerheiratet(persons && persons->getStpflVerheiratet());
        kx_rebuildNaviTree();
        frame->setTargetTopics(topicsOfTree());
    }
    const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
    DB_ERROR loaded = CaseFile::ErrRead;
    if (slot.isValid()) {
        loaded = KLT::global::kx_ladenDB(path, slot, m_data->number("due_Dateiauswahl") == 1 ? CaseFile::AlsVorjahr : CaseFile::AlsFall,
                                         nullptr, 0x8A0);
        // Only a file that loaded goes into the default slot: a failed load
        // leaves the open case (the wizard keeps its backup anyway).
        if (CaseFile::isSuccess(loaded) && !kx_copySteuerPtr(slot, def, 0))
            loaded = CaseFile::ErrRead;
        if (GetSteuerPtr(slot))
            DocumentContainer::cleanup(slot);
        DeleteSteuerPtr(true, slot);
    }
    // The password served this load only.
    kxOptionsGlobal::updateOptionData(DatenTyp(QString()), QStringLiteral("PasswortAbgefragt"), Private);
    if (!CaseFile::isSuccess(loaded)) {
        if (ownProgress)
            kxMainProgressBar::close();
        kltMessageError(this, QStringLiteral("Die ausgewählte Datei konnte nicht geladen werden."), false,
                        QStringLiteral("Fehler"));
        return false;
    }
    step();
    if (PersonenList* persons = PN(ProjektIndex::activeIndex()))
        persons->setAllData();
    kx_rebuildNaviTree();
    step();
    if (frame) {
        frame->setSourceTopics(topicsOfTree());
        step();
        // One topic page: a second pass replaces the first one's.
        if (kltOverlayWizzardPage* old = frame->topicPage())
            frame->removePage(old);
        auto* page = new TeilDUWizzardPage03(frame, zResId(TeilDUWizzardDialog::PageThemen, QString()));
        frame->appendPage(page);
        frame->setTopicPage(page);
        frame->overjumpPage(true, TeilDUWizzardDialog::PagePlatzhalter);
    }
    step();
    if (ownProgress)
        kxMainProgressBar::close();
    return true;
}

// ---------------------------------------------------------------- placeholder

TeilDUWizzardPage02::TeilDUWizzardPage02(kltOverlayWizzardDialog* wizard, const zResId& resId)
    : kltOverlayWizzardPage(wizard, resId, 0)
{
    SetEditDaten(wizard->GetEditDaten());
}

// ---------------------------------------------------------------- topic page

TeilDUWizzardPage03::TeilDUWizzardPage03(kltOverlayWizzardDialog* wizard, const zResId& resId)
    : DueTopicPage(wizard, resId), m_data(dynamic_cast<TeilDUWizzardData*>(wizard->GetEditDaten()))
{
    SetEditDaten(m_data);
}

TeilDUWizzardDialog* TeilDUWizzardPage03::frame() const
{
    return dynamic_cast<TeilDUWizzardDialog*>(wizzard());
}

QString TeilDUWizzardPage03::buildPageXml(const QString& resourceXml)
{
    QString xml = resourceXml;
    TeilDUWizzardDialog* f = frame();
    if (!m_data || !f)
        return xml;
    const DUWizzardTopicTable source = f->sourceTopics();
    m_data->setNumber("due_NoOfToogles", 0);
    m_data->setNumber("due_NoOfChoosedToogles", 0);
    int all = 0;
    int chosen = 0;
    int ctrlId = 200;
    int index = 0;
    QString c;
    QString l;
    const bool withSum = DueWizardFrame::withSums();
    for (const QString& group : source.groups()) {
        const QStringList names = source.children(group);
        if (names.isEmpty())
            continue;
        const QString para = QStringLiteral("duePara%1").arg(index);
        c += DueWizardFrame::paragraphXml(para, group) + QLatin1Char('\n');
        l += QStringLiteral("<para name=\"%1\">\n").arg(para);
        for (const QString& name : names) {
            const DUWizzardTopic t = source.topic(name);
            const TeilDUWizzardDialog::TopicClass kind = f->classify(t);
            const bool note = kind == TeilDUWizzardDialog::TopicClass::Personal
                              || kind == TeilDUWizzardDialog::TopicClass::Existing;
            const bool free = kind == TeilDUWizzardDialog::TopicClass::Free;
            m_data->setNavibutton(t.number(), free);
            if (!note) {
                ++all;
                if (free)
                    ++chosen;
            }
            const QString text = DueWizardFrame::topicText(t, withSum);
            if (note) {
                QString base = t.name;
                base.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
                c += DueWizardFrame::staticTextXml(base + QStringLiteral("Text"), ctrlId, text) + QLatin1Char('\n');
                c += QStringLiteral("<control varname=\"%1ChooseText\" ctrltype=\"kxStaticText\" ctrlid=\"-1\">\n"
                                    "  <text><![CDATA[<font size=\"-1\" color=\"$COLOR(COLOR_TEXT)\">Wird nicht übernommen.<br>"
                                    "(Es sind Daten vorhanden.)</font>]]></text>\n</control>\n")
                         .arg(base);
                // The note below the title: side by side they overlap in narrow pages.
                l += QStringLiteral("<row>\n  <ctrl varname=\"%1Text\" col=\"max\" />\n</row>\n"
                                    "<row>\n  <ctrl varname=\"%1ChooseText\" col=\"max\" />\n</row>\n")
                         .arg(base);
            } else {
                c += DueWizardFrame::toggleXml(t.name, ctrlId, free, text) + QLatin1Char('\n');
                l += DueWizardFrame::layoutRow(t.name);
            }
            ++ctrlId;
            ++index;
        }
        l += QStringLiteral("</para>\n");
    }
    m_data->setNumber("due_NoOfToogles", all);
    m_data->setNumber("due_NoOfChoosedToogles", chosen);
    DueWizardFrame::fillTopicXml(xml, c, l);
    return xml;
}

bool TeilDUWizzardPage03::tryToReadXml()
{
    const QByteArray raw = loadResource(kx_getXmlResourceDll(1), resId().number(), QStringLiteral("XMLRES"));
    const QString text = buildPageXml(raw.isNull() ? QString() : QString::fromUtf8(raw));
    const bool ok = readTopicXml(text);
    if (m_data)
        m_data->Rechnung();
    return ok;
}

void TeilDUWizzardPage03::recount()
{
    TeilDUWizzardDialog* f = frame();
    if (!m_data || !f)
        return;
    const bool heirat = m_data->flag("due_Heirat");
    int all = 0;
    int chosen = 0;
    for (const DUWizzardTopic& t : f->sourceTopics().inDisplayOrder()) {
        if (!heirat && isPersonal(t))
            continue;
        ++all;
        if (m_data->navibutton(t.number()))
            ++chosen;
    }
    m_data->setNumber("due_NoOfToogles", all);
    m_data->setNumber("due_NoOfChoosedToogles", chosen);
    m_data->Rechnung();
}

void TeilDUWizzardPage03::postEditGui(const QString& varName)
{
    recount();
    kltOverlayWizzardPage::postEditGui(varName);
}

void TeilDUWizzardPage03::slot_doLink(const QString& link)
{
    TeilDUWizzardDialog* f = frame();
    if (!m_data || !f)
        return;
    if (link == QLatin1String("allesuebernehmen")) {
        for (const DUWizzardTopic& t : f->sourceTopics().inDisplayOrder())
            m_data->setNavibutton(t.number(), f->classify(t) == TeilDUWizzardDialog::TopicClass::Free);
    } else if (link == QLatin1String("nichtsuebernehmen")) {
        for (const DUWizzardTopic& t : f->sourceTopics().inDisplayOrder())
            m_data->setNavibutton(t.number(), false);
    } else {
        return;
    }
    // The toggles show the new values; the counts stay as they were.
    kltOverlayWizzardPage::postEditGui(QString());
}
