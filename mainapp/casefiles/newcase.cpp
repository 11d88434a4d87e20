// A new case: what follows the platform's new-case assistant, and the file
// name proposed for the first save.
#include <mainapp/casefiles/casesave.h>
#include <mainapp/casefiles/filenameproposal.h>
#include <mainapp/casefiles/newcaseviews.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/taxcomputation.h>
#include <mandverw/mvdlg.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/logbook/fabuglobal.h>

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

// Records of the general section: the taxpayer's and the spouse's personal data.
const QString TaxpayerRecord = QStringLiteral("Aa_[M]\\Aa0001_");
const QString SpouseRecord = QStringLiteral("Aa_[M]\\Aa0006_");

// A missing record, a missing variable and a blank field all read as an empty string. The value is
// trimmed, so a field holding only blanks also counts as empty in the isEmpty tests of the
// callers.
QString textOf(const DatenBase* record, const QString& variable)
{
    if (!record)
        return QString();
    const Variable* v = record->getVar(variable);
    return v ? v->value().toQString().trimmed() : QString();
}

// Returns 0 for a missing record or variable and for a null or empty value. The optional found is
// the way to tell a stored 0 from no value at all.
int intOf(const DatenBase* record, const QString& variable, bool* found = nullptr)
{
    const Variable* v = record ? record->getVar(variable) : nullptr;
    const bool has = v && !v->value().isNull() && !v->value().isEmptyValue();
    if (found)
        *found = has;
    return has ? v->value().toInt() : 0;
}

// A null case gives a null record, which textOf and intOf accept, so callers can chain the calls
// without testing in between.
DatenBase* recordOf(Steuer* steuer, const QString& path)
{
    return steuer ? steuer->GetDB(path, false, true) : nullptr;
}

// Splits a display name "Vorname Nachname" at its last blank.
void splitName(const QString& display, QString& vorname, QString& nachname)
{
    // simplified() trims the ends and folds runs of blanks into one, so the last blank really
    // parts two words. "Anna Maria  Muster" gives "Anna Maria" and "Muster"; a single word such as
    // "Muster" becomes the surname with an empty first name.
    const QString s = display.simplified();
    const int cut = s.lastIndexOf(QLatin1Char(' '));
    vorname = cut < 0 ? QString() : s.left(cut);
    nachname = cut < 0 ? s : s.mid(cut + 1);
}

} // namespace

// Collects everything the proposal depends on into one Input and lets FileNameProposal::propose
// build the name from it. The index may point to a work slot instead of the open case, as when
// saveWorkSlotAs asks for a name. The case pointer may be null; the names then stay empty.
QString kxQvkMainWindow::proposeFileName(ProjektIndex index)
{
    Steuer* steuer = GetSteuerPtr(index);
    FileNameProposal::Input in;
    in.mode = KLT::Project::getCurrentModi();
    in.taxYear = GlobalInst::instance().getSteuerjahr();
    in.planspiel = isPlanspielModus();

    // The persons' names: their personal-data records, else the case's person list.
    const DatenBase* taxpayer = recordOf(steuer, TaxpayerRecord);
    const DatenBase* spouse = recordOf(steuer, SpouseRecord);
    in.vorname = textOf(taxpayer, QStringLiteral("aa1_Vorname"));
    in.nachname = textOf(taxpayer, QStringLiteral("aa1_Name"));
    // The person list steps in only when both name fields are empty. A record with just a surname
    // is used as it is, so names from the two sources are never mixed.
    if (steuer && in.vorname.isEmpty() && in.nachname.isEmpty() && !steuer->personen().isEmpty())
        splitName(steuer->personen().at(0).name, in.vorname, in.nachname);
    QString spouseFirst = textOf(spouse, QStringLiteral("aa6_Vorname"));
    QString spouseLast = textOf(spouse, QStringLiteral("aa6_Name"));
    if (steuer && spouseFirst.isEmpty() && spouseLast.isEmpty() && steuer->personen().size() > 1)
        splitName(steuer->personen().at(1).name, spouseFirst, spouseLast);
    in.spouse.setText(3, spouseLast);
    in.spouse.setText(4, spouseFirst);

    in.gefFilename = textOf(recordOf(steuer, QStringLiteral("Gef_[M]\\Gef0001_")), QStringLiteral("gef1_Dateiname"));

    // The open case's properties come from FallInfo, those of another slot from that slot's own
    // case. Without this choice a copy would be named after the properties of the open case.
    const FilePropertiesDict props = index.slot() == ProjektIndex::activeIndex().slot()
                                         ? FallInfo::activeProperties()
                                         : (steuer ? steuer->fileProperties() : FilePropertiesDict());
    in.urspruenglicherModi = quint32(props.value(QStringLiteral("FallUrspruenglicherModi")).toInt64());
    in.urspruenglicherName = props.value(QStringLiteral("FallUrspruenglicherName")).toQString();
    in.dueFilename = m_projectDueFilename;
    // Handed over as a function, so the logbook is looked up only if propose calls it. Without a
    // logbook the plate is empty.
    in.logbookPlate = [] {
        FabuGlobal* fabu = GetFabuGlobal(1);
        return fabu ? fabu->firstKennzeichen() : QString();
    };
    // Names are checked for existence in the folder of the current file. If no file name is set or
    // its folder is gone, the current directory is used instead.
    const QString folder = QFileInfo(getFName()).absoluteDir().exists() && !getFName().isEmpty()
                               ? QFileInfo(getFName()).absolutePath()
                               : QDir::currentPath();
    in.exists = [folder](const QString& name) { return QFileInfo::exists(QDir(folder).filePath(name)); };

    const FileNameProposal::Result result = FileNameProposal::propose(in);
    // The due file name serves for one proposal. Once used it is cleared, so the next call does
    // not propose it again.
    if (result.dueFilenameUsed)
        m_projectDueFilename.clear();
    return result.fileName;
}

// Tidies the records after the assistant, then refreshes the window. The order matters: records
// are dropped and filled first, the case is updated next, and the views are redrawn last. Without
// a case only the window steps run. The result is 1 in either case.
int kxQvkMainWindow::doAfterNewCase(kxCommandEvt*)
{
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->KillAll(nullptr);

    const int productYear = 2019;
    const int taken = mv_abgleichFelder(4, true, quint32(KLT::Project::getCurrentModi()), nullptr, &productYear);

    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (steuer) {
        // The tax-number records of a person: in the address section dropped
        // without a tax number, in the account data when empty; the account
        // record's federal-state selection is set when it remains.
        const auto taxNumberRecords = [steuer](const QString& person) {
            // The person letter completes the path: "M" gives "Ad_[M]\Ad0031_". The calls below
            // pass "M" for the taxpayer and "F" for the spouse.
            DatenBase* address = recordOf(steuer, QStringLiteral("Ad_[%1]\\Ad0031_").arg(person));
            if (address && (address->IstLeerAll() || textOf(address, QStringLiteral("ad31_Steuernummer")).isEmpty()))
                DatenBase::release(address);
            DatenBase* account = recordOf(steuer, QStringLiteral("Kont_[%1]\\Ad0031_").arg(person));
            if (account && account->IstLeerAll())
                DatenBase::release(account);
            // An account record without a federal state passes 0 here, because intOf reads an
            // empty field as 0.
            if (account)
                GlobalInst::instance().SetBundesland(intOf(account, QStringLiteral("ad31_Bundesland")));
        };

        DatenBase* taxpayer = recordOf(steuer, TaxpayerRecord);
        if (taxpayer && taxpayer->IstLeerAll())
            DatenBase::release(taxpayer);
        if (taxpayer)
            GlobalInst::instance().SetBundesland(intOf(taxpayer, QStringLiteral("aa1_Bundesland")));
        taxNumberRecords(QStringLiteral("M"));

        DatenBase* spouse = recordOf(steuer, SpouseRecord);
        if (spouse) {
            // An empty status field reads 0.
            const int status = intOf(taxpayer, QStringLiteral("aa1_Status"));
            // A status of 0 or 6 drops the spouse's record even when it is filled in. The test for
            // the taxpayer is needed because intOf also gives 0 for a null record; without it, a
            // missing taxpayer record would discard a filled spouse. In that situation only an
            // empty spouse record goes.
            if (taxpayer && (status == 0 || status == 6))
                DatenBase::release(spouse);
            else if (spouse->IstLeerAll())
                DatenBase::release(spouse);
        }
        if (spouse) {
            GlobalInst::instance().SetBundesland(intOf(spouse, QStringLiteral("aa6_Bundesland")));
            // The spouse lives at the taxpayer's address unless it has its own.
            static const char* const Address[] = {"Strasse", "Hausnummer", "PLZ", "Ort"};
            for (const char* field : Address) {
                const QString own = QStringLiteral("aa6_") + QLatin1String(field);
                const QString from = QStringLiteral("aa1_") + QLatin1String(field);
                // Each field is decided on its own: an empty aa6_Ort takes aa1_Ort, while a filled
                // one stays. The taxpayer's text being non-empty also proves that its record and
                // variable exist, so getVar(from) can be used without a null test.
                if (textOf(spouse, own).isEmpty() && !textOf(taxpayer, from).isEmpty())
                    spouse->getVar(own, QString(), true)->setValue(taxpayer->getVar(from)->value());
            }
        }
        taxNumberRecords(QStringLiteral("F"));
        steuer->setEditingStatusAllChilds(5);
    }

    // taken comes from the field transfer above; this refresh is skipped when nothing was taken
    // over or the EUE mode is active.
    if (taken > 0 && !KLT::Project::isModiActive(EUE))
        updateGui(8);

    if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"))) {
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));
        updateGui(22);
        updateGui(150);
        // Queued, so the toolbar is rebuilt only when control is back in the event loop, after the
        // case and its views have been updated below.
        QMetaObject::invokeMethod(this, "updateToolbar", Qt::QueuedConnection);
        if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_TOOLBAR"))) {
            if (kxOptionsGlobal::isProg(QStringLiteral("FK*")))
                QMetaObject::invokeMethod(this, "showBackStageQueued", Qt::QueuedConnection);
        } else {
            // Without the toolbar component the back stage closes at once. With it, this branch
            // leaves the back stage alone, except that programs matching "FK*" have it shown
            // through a queued call.
            closeBackStage();
        }
    } else {
        updateGui(22);
        updateGui(150);
        if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_BACKSTAGE")))
            closeBackStage();
        QMetaObject::invokeMethod(this, "updateToolbar", Qt::QueuedConnection);
    }

    // Must come after the records were released and filled above and before the views are
    // refreshed, which read the case.
    if (steuer)
        steuer->UpdateAll();
    NewCaseViews::showTheNewCase(this);
    setMainCaption();
    // The new case starts on its first page once the start center has gone.
    QTimer::singleShot(0, this, [this] { showCasePage(true); });
    return 1;
}

namespace NewCaseViews {

void showTheNewCase(kxQvkMainWindow* window)
{
    if (!window)
        return;
    // Runs before the loop, so that the views below pick up the new case's data rather than
    // figures computed earlier.
    window->updateSteuerData();
    // The views still shown (the computation's above all) show the new case,
    // not the one before.
    for (FormularApp* viewer : window->findChildren<FormularApp*>()) {
        // findChildren searches the whole child tree, so views nested in other widgets are reached
        // too. The content is reloaded first, then the result text is renewed for the same view.
        viewer->updateFormularInhalt(nullptr, nullptr, nullptr, QString());
        QuonTaxCalc::updateErgebnistext(viewer);
    }
}

} // namespace NewCaseViews
