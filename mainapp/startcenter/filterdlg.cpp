#include <mainapp/startcenter/filterdlg.h>

#include <mainapp/filter/themefilter.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QMetaObject>
#include <QSet>
#include <QStringList>
#include <QVariant>

namespace {

enum class Antrag { Vereinfacht = 0, Vollstaendig = 1 };
enum class Feststellung { GesondertUndEinheitlich = 2, Gesondert = 3 };

const QStringList& kindPaths(int kind)
{
    static const QStringList separate = {
        QStringLiteral("Gef_[M]\\Ad0031_"), QStringLiteral("Gef_[M]\\Gef0002_"), QStringLiteral("Gef_[M]\\Ad0040"),
        QStringLiteral("Ad_[M]\\Ad0040"),   QStringLiteral("Ge_[M]\\Ge0001"),    QStringLiteral("Fb_[M]\\Fb0001"),
        QStringLiteral("Lf_[M]\\Lf0001"),   QStringLiteral("Gef_[M]\\Gef0080_"), QStringLiteral("Kv_[M]\\Kv10u11_"),
        QStringLiteral("Kv_[M]\\Kv0013_"),  QStringLiteral("Gef_[M]\\Gef006EU_")};
    static const QStringList uniform = {
        QStringLiteral("Gef_[M]\\Ad0031_"),     QStringLiteral("Gef_[M]\\Gef0002_"),
        QStringLiteral("Gef_[M]\\Ad0040"),      QStringLiteral("Ad_[M]\\Ad0040"),
        QStringLiteral("Gef_[M]\\Gef0004_"),    QStringLiteral("Gef_[M]\\Gef0050_[0]"),
        QStringLiteral("Gef_[M]\\Gef0050_[1]"), QStringLiteral("Gef_[M]\\Gef0050_[2]"),
        QStringLiteral("Gef_[M]\\Gef0050_[3]"), QStringLiteral("Gef_[M]\\GefKv03_"),
        QStringLiteral("Gef_[M]\\Gef0080_"),    QStringLiteral("Gef_[M]\\Gef0071_"),
        QStringLiteral("Gef_[M]\\Gef0015_"),    QStringLiteral("Gef_[M]\\Gef0006_"),
        QStringLiteral("Gef_[M]\\GefSa04_"),    QStringLiteral("Gef_[M]\\Gef0007_")};
    static const QStringList none;
    return kind == 3 ? separate : kind == 2 ? uniform : none;
}

// "filterActive" of the parent while a choice is open, cleared on every way out.
class FilterActiveGuard
{
public:
    explicit FilterActiveGuard(QWidget* parent) : m_parent(parent)
    {
        const QVariant active = parent ? parent->property("filterActive") : QVariant();
        m_busy = active.isValid() && active.toBool();
        if (m_parent && !m_busy)
            m_parent->setProperty("filterActive", true);
    }
    ~FilterActiveGuard()
    {
        if (m_parent && !m_busy)
            m_parent->setProperty("filterActive", false);
    }
    FilterActiveGuard(const FilterActiveGuard&) = delete;
    FilterActiveGuard& operator=(const FilterActiveGuard&) = delete;
    // A choice was already open on the parent.
    bool busy() const { return m_busy; }

private:
    QWidget* m_parent;
    bool m_busy = false;
};

void openDialogQueued(const QString& path)
{
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QMetaObject::invokeMethod(main, "openDialog", Qt::QueuedConnection, Q_ARG(QString, path));
}

KLT::DialogButton::ButtonType buttonType(bool quiet)
{
    return quiet ? KLT::DialogButton::NoButton : KLT::DialogButton::Cancel;
}

bool chooseApplicationKind(QWidget* parent, bool quiet)
{
    FilterActiveGuard guard(parent);
    if (guard.busy())
        return false;
    const bool simplified = kx_execute(QStringLiteral("isFreibetrag(KLEINER_FREIBETRAG)"), nullptr) != 0;
    using Choice = KltServices::SelectionMessage<Antrag>;
    const QSize icon(24, 24);
    Choice ask(parent, QStringLiteral("Art des Antrages auswählen"),
               QStringLiteral("<p>Bitte wählen Sie die Art des Antrags aus.</p>"),
               {{Antrag::Vereinfacht, QStringLiteral("ICON_LOSEINFACH"), icon,
                 QStringLiteral("Vereinfachter Antrag auf Lohnsteuer-Ermäßigung"),
                 QStringLiteral("<ul><li>Freibetrag vom Vorjahr übernehmen</li> <li>Geringeren Freibetrag als im "
                                "Vorjahr beantragen</li> <li>Änderung der Anzahl der Kinderfreibeträge</li> <li>Antrag "
                                "auf Änderung der Steuerklasse von 1 in 2</li></ul>")},
                {Antrag::Vollstaendig, QStringLiteral("ICON_LOSVOLLSTAENDIG"), icon,
                 QStringLiteral("Vollständiger Antrag auf Lohnsteuer-Ermäßigung"),
                 QStringLiteral("<ul><li>Erstmaliger Antrag auf Lohnsteuer-Ermäßigung</li> <li>Höheren Freibetrag als "
                                "im Vorjahr beantragen</li> <li>Bei einer wesentlichen Änderung Ihrer "
                                "Verhältnisse</li> <li>Antrag auf Steuerklassenkombination 4/4 mit "
                                "Faktorverfahren</li></ul>")}},
               buttonType(quiet), QString());
    if (ask.buttonWidgets.size() == 2)
        ask.buttonWidgets.at(simplified ? 0 : 1)->setFocus();
    ask.exec();
    const std::optional<Antrag> answer = ask.answer();
    if (!answer)
        return false;
    const ProjektIndex active = ProjektIndex::activeIndex();
    const quint32 sub = *answer == Antrag::Vereinfacht ? 0xFFFFFFFDu : 0xFFFFFFFFu;
    bool changed = false;
    if (kxTaxFilters::subFilter(active) != sub) {
        kxTaxFilters::setSubFilter(active, sub);
        GlobalInst::instance().SetWelcherFreibetrag(*answer == Antrag::Vereinfacht ? 1 : 0);
        changed = true;
    }
    openDialogQueued(QStringLiteral("UEBER[M]"));
    return changed;
}

// The records of the kind given up that the new kind does not share.
void dropKindData(int from, int to)
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return;
    const QStringList& keep = kindPaths(to);
    for (const QString& path : kindPaths(from)) {
        if (keep.contains(path))
            continue;
        DatenBase* record = steuer->GetDB(path, false, true, false, false);
        if (record && record != steuer) {
            kx_logInfo(QStringLiteral("Feststellungsart gewechselt: %1 gelöscht").arg(path));
            DatenBase::release(record);
        }
    }
    steuer->SetSichernNoetig();
}

bool chooseDeclarationKind(QWidget* parent, bool quiet)
{
    if (parent)
        parent->setProperty("gefAssiCalled", false);
    QString text = QStringLiteral("<p>Bitte wählen Sie die Art der Feststellungserklärung aus.");
    if (!quiet)
        text += QStringLiteral("<br>(Momentan ausgewählt: $IF(isFreibetrag(GESONDERTE_UND_EINHEITLICHE_FESTSTELLUNG);"
                               "Gesonderte und einheitliche Feststellung;Gesonderte Feststellung))");
    text += QStringLiteral("</p>");
    // The line of the kind in force is expanded here, where the case is known.
    text = kx_replaceMacroText(text, nullptr, nullptr);
    const bool uniform = kx_execute(QStringLiteral("isFreibetrag(GESONDERTE_UND_EINHEITLICHE_FESTSTELLUNG)"), nullptr) != 0;
    using Choice = KltServices::SelectionMessage<Feststellung>;
    const QSize icon(24, 24);
    Choice ask(parent, QStringLiteral("Feststellungserklärung auswählen"), text,
               {{Feststellung::GesondertUndEinheitlich,
                 kx_replaceMacroText(QStringLiteral("ICON_MANNFRAU$IF(!(isFENKOVersion());_MUSTER)"), nullptr, nullptr),
                 icon, QStringLiteral("<b>Gesonderte und einheitliche Feststellung</b>"),
                 QStringLiteral("<ul><li>Für Gesellschaften (z. B. KG, OHG, GbR) und Gemeinschaften (Erben-, "
                                "Grundstücksgemeinschaften) mit mehreren Beteiligten</li><li>Mehrere Beteiligte "
                                "erwirtschaften Gewinne, Überschüsse oder Verluste im Rahmen einer Gesellschaft oder "
                                "Gemeinschaft</li><li>Festgestellte Einkünfte fließen in die jeweiligen "
                                "Einkommensteuerveranlagungen der Beteiligten</li></ul>")},
                {Feststellung::Gesondert,
                 kx_replaceMacroText(QStringLiteral("ICON_MANN$IF(!(isFENKOVersion());_MUSTER)"), nullptr, nullptr),
                 icon, QStringLiteral("<b>Gesonderte Feststellung</b>"),
                 QStringLiteral("<ul><li>Für Einzelunternehmer, die nicht am Ort ihres Betriebs wohnen</li><li>Gesonderte "
                                "Feststellung des Einzelunternehmers, wenn Wohnsitzfinanzamt und "
                                "Betriebsstättenfinanzamt nicht identisch sind</li><li>Gesonderte Feststellung in "
                                "Fällen von geringer Bedeutung nicht erforderlich, <nobr>z. B.</nobr> bei "
                                "Mieteinkünften von zusammenveranlagten Ehe- bzw. Lebenspartnern und beim "
                                "gemeinschaftlich erzielten Gewinn aus einer Landwirtschaft. Voraussetzungen: Einfache "
                                "Einkunftsermittlung und feststehende Aufteilung</li></ul>")}},
               buttonType(quiet), QString());
    if (ask.buttonWidgets.size() == 2)
        ask.buttonWidgets.at(uniform ? 0 : 1)->setFocus();
    ask.exec();
    const std::optional<Feststellung> answer = ask.answer();
    const int current = GlobalInst::instance().WelcherFreibetrag();
    if (!answer || int(*answer) == current)
        return false;
    const int wanted = int(*answer);
    if ((wanted == 2 && current != 3) || (wanted == 3 && current != 2))
        return false;
    if (hasDeclarationKindData(GEF_ONLY, current)) {
        const QString question =
            wanted == 2 ? QStringLiteral("Möchten Sie wirklich zur gesondert und einheitlichen Feststellung "
                                         "umschalten?<br>Ihre bisherigen Eingaben für die gesonderte Feststellung "
                                         "werden dadurch gelöscht.")
                        : QStringLiteral("Möchten Sie wirklich zur gesonderten Feststellung umschalten?<br>Ihre "
                                         "bisherigen Eingaben für die gesonderte und einheitliche Feststellung werden "
                                         "dadurch gelöscht.");
        kltMessageQuestion ask(parent, question, false, QStringLiteral("Frage zur Umstellung"));
        if (!ask.isYes())
            return false;
        dropKindData(current, wanted);
    } else if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex())) {
        steuer->SetSichernNoetig();
    }
    GlobalInst::instance().SetWelcherFreibetrag(wanted);
    return true;
}

void refreshAfterChange(PROGRAM_MODE mode)
{
    auto* window = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
    if (window)
        window->updateSteuerData();
    if (kxFensterStack* stack = GetFensterStack(1))
        if (auto* top = qobject_cast<kxDlgPathDialog*>(stack->GetTop()))
            top->reread();
    if (mode == GEF_ONLY && window)
        window->rebuildNaviView();
}

} // namespace

bool hasDeclarationKindData(PROGRAM_MODE mode, int current)
{
    if (mode != GEF_ONLY)
        return false;
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return false;
    for (const QString& path : kindPaths(current))
        if (steuer->GetDB(path, false, true, false, false))
            return true;
    return false;
}

bool filterDlgPur(QWidget* parent, PROGRAM_MODE mode, bool& shown, bool quiet, bool themeFlag)
{
    shown = false;
    if (kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse")))
        return true;
    shown = true;
    bool changed = false;
    switch (quint32(mode)) {
    case 2:
        changed = chooseApplicationKind(parent, quiet);
        break;
    case 8:
        changed = chooseDeclarationKind(parent, quiet);
        break;
    case 1:
    case 4:
    case 0x10000: {
        // The theme filter of the income-tax family; without a case there is
        // nothing to filter.
        const ProjektIndex active = ProjektIndex::activeIndex();
        if (!GetSteuerPtr(active)) {
            KltServices::Message::message(parent, QStringLiteral("Themen auswählen"),
                                          QStringLiteral("Bitte öffnen Sie zuerst einen Fall."));
            shown = false;
            return false;
        }
        FilterActiveGuard guard(parent);
        if (guard.busy())
            return false;
        const unsigned int before = themeFilterStoredMainFilter(active);
        auto* dialog = new KLT::ThemeFilter(parent, themeFlag);
        const int result = KltServices::Interaction::execDialog(dialog);
        delete dialog;
        shown = result == QDialog::Accepted;
        return shown && themeFilterStoredMainFilter(active) != before;
    }
    default:
        return false;
    }
    if (changed && !quiet)
        refreshAfterChange(mode);
    return changed;
}

bool filterDlg(QWidget* parent, bool& shown, bool themeFlag)
{
    return filterDlgPur(parent, KLT::Project::getCurrentModi(), shown, false, themeFlag);
}
