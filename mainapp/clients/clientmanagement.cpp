// Client-management helpers of the main window: the predicates of the two
// outside-party modes, the client text, the exit from special views, the
// default dialog, the sample-letter folders and the database viewer.
#include <mainapp/clients/clientdatabase.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/views/sampleletterfolders.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mandverw/mvlink.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/varkelparameter.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxdatabaseviewdlg.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/mandantglobal.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interaction.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <services/musterbriefe/patternletter.h>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>

namespace {

QString textOf(const DatenBase* record, const char* variable)
{
    if (!record)
        return QString();
    const Variable* v = record->getVar(QString::fromLatin1(variable));
    return v ? v->value().toQString().trimmed() : QString();
}

bool hasData(const DatenBase* record)
{
    return record && !record->IstLeerAll();
}

// The database viewer shows client data: only for developers and testers.
bool databaseViewerAllowed()
{
    return (KLT::global::kx_getTestFlags() & TESTFLAG_DEVELOPER) != 0 || kx_isAnyTest();
}

} // namespace

bool kxQvkMainWindow::isClientManagementMode()
{
    return kx_getConstVarkelParameterPtr()->isMVMode();
}

bool kxQvkMainWindow::isAssociationMode()
{
    return kx_getConstVarkelParameterPtr()->isEKVMode();
}

bool kxQvkMainWindow::isPlatformCase()
{
    kxAssociationExchange* connector = kxAssociationExchange::instance();
    return (connector && connector->isConnected()) || isClientManagementMode();
}

QString kxQvkMainWindow::mandantText()
{
    if (!isClientManagementMode() || isAssociationMode()) {
        kxAssociationExchange* connector = kxAssociationExchange::instance();
        if (!connector || !connector->isConnected())
            return QString();
        try {
            return connector->getMandantInfo(0);
        } catch (const kxAssociationExchange::Failure& failure) {
            kx_logWarning(QStringLiteral("Mandanteninformation der Plattform: %1").arg(failure.text));
            return QString();
        }
    }
    ClientDatabase::ClientFields fields;
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    const DatenBase* general = steuer ? steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0001_")) : nullptr;
    const DatenBase* master = steuer ? steuer->GetDB(QStringLiteral("Kont_[M]\\Stamm001_")) : nullptr;
    if (hasData(general)) {
        fields.number = textOf(general, "aa1_Mandantennummer");
        fields.name = textOf(general, "aa1_Vorname") + QLatin1Char(' ') + textOf(general, "aa1_Name");
        fields.telephone = textOf(general, "aa1_Telefon");
        if (const DatenBase* personal = steuer->GetDB(QStringLiteral("Ad_[M]\\Ad0031_"))) {
            fields.taxNumber = textOf(personal, "ad31_Steuernummer.Mann");
            if (fields.taxNumber.isEmpty())
                fields.taxNumber = textOf(personal, "ad31_Steuernummer.Beide");
        }
    } else if (hasData(master)) {
        fields.name = textOf(master, "st1_Name");
        if (fields.name.isEmpty())
            fields.name = ClientDatabase::joinWithBlank(textOf(master, "st1_Namensteil1"), textOf(master, "st1_Namensteil2"));
        fields.telephone = textOf(master, "st1_Telefon");
    }
    const int number = mv_getMandantNr();
    const QString connection = QString::fromLatin1(MandantGlobal::ConnectionName);
    // The exchange with the client-management program opens the connection.
    if (number != 0 && QSqlDatabase::contains(connection)) {
        const ClientDatabase::ClientRow row =
            ClientDatabase::readClientRow(QSqlDatabase::database(connection, false), number);
        if (!row.error.isEmpty())
            kx_logWarning(row.error);
        ClientDatabase::mergeRow(fields, row);
    }
    return ClientDatabase::composeMandantText(fields);
}

bool kxQvkMainWindow::leaveSpecialViews()
{
    if (leavePlanspielModus(false))
        return true;
    ViewControllerBase* control = viewController();
    if (control && control->existViewer(15)) {
        control->deleteViewer(15);
        return false;
    }
    if (kxOptionsGlobal::getBoolOption(QStringLiteral("Formularerfassung"), QString())) {
        toggleFormularDirekt();
        return false;
    }
    if (control && control->existViewer(14))
        selectDefaultViewer(false);
    return false;
}

void kxQvkMainWindow::openDefaultDialog()
{
    kx_logInfo(QStringLiteral("openDefaultDialog: DEFAULTDLG"));
    if (!QMetaObject::invokeMethod(this, "openDialog", Qt::DirectConnection, Q_ARG(QString, QStringLiteral("DEFAULTDLG"))))
        kx_logWarning(QStringLiteral("openDefaultDialog: keine Dialoge nach Pfad"));
}

void kxQvkMainWindow::openDialogNachPlanspiel(QString path)
{
    if (path.isEmpty())
        return;
    if (!QMetaObject::invokeMethod(this, "openDialog", Qt::DirectConnection, Q_ARG(QString, path)))
        kx_logWarning(QStringLiteral("openDialogNachPlanspiel: %1 kann nicht geöffnet werden").arg(path));
    // The interview assistant's question on an empty branch (command 932)
    // comes with the interview engine.
}

void kxQvkMainWindow::musterbriefe_activated(int id)
{
    musterbriefe_activated(id, 0);
}

void kxQvkMainWindow::musterbriefe_activated(int id, int kind)
{
    SampleLetterFolders::Inputs in;
    in.clientManagement = isClientManagementMode();
    if (in.clientManagement) {
        if (const MandantGlobal* client = GetMandantGlobal(1)) {
            in.clientsRoot = client->GetMandantenDir();
            in.clientFolder = client->GetMandantDir();
        }
    }
    const DatenTyp own = kxOptionsGlobal::getOptionData(QStringLiteral("MusterbriefeEigenesVorlagendir"), QString());
    in.ownTemplatesOn = !own.isNull() && !own.toQString().isEmpty();
    in.templateDirExists = kxOptionsGlobal::getOption(QStringLiteral("MusterbriefeVorlagendir"), QString()) != nullptr;
    in.templateDir = kxOptionsGlobal::getOptionData(QStringLiteral("MusterbriefeVorlagendir"), QString()).toQString();
    in.kind = kind;
    in.homeDir = KLT_ApplicationDirectories::getWriteableHomeDir();
    in.associationName = kx_replaceMacroText(QStringLiteral("$LHVKUERZEL-Musterschreiben"), nullptr, nullptr);
    if (kind >= 30 && !SampleLetterFolders::isSinglePathComponent(in.associationName))
        kx_logWarning(QStringLiteral("Musterschreiben: Vorlagenordner \"%1\" ist kein Ordnername").arg(in.associationName));
    // The folders through the program's letter-folder hook, as the letter macros take them.
    QString first, second;
    SampleLetterFolders::templateFolders(in, first, second);
    kx_logInfo(QStringLiteral("Musterschreiben %1 (Art %2): Ordner \"%3\", Vorlagen \"%4\"")
                   .arg(id)
                   .arg(kind)
                   .arg(first, second));
    // The letter in the sample-letter browser; a saved copy is proposed in
    // the own templates' folder, else in the letters' folder.
    const QString saveFolder = !second.isEmpty() && QDir(second).exists() ? second
                               : !first.isEmpty() && QDir(first).exists() ? first
                                                                          : QString();
    KLT::PatternLetter::call(this, id, saveFolder);
}

void kxQvkMainWindow::openDBViewer()
{
    if (!databaseViewerAllowed()) {
        kx_logWarning(QStringLiteral("openDBViewer: nur im Entwickler- oder Testmodus"));
        return;
    }
    QMap<QString, int> offered{{QStringLiteral("VARKDB"), 8}};
    if (KLT::Project::isModiActive(EUE))
        offered.insert(QStringLiteral("KONTODB"), 5);
    if (KLT::Project::isModiActive(FAHRTENBUCH))
        offered.insert(QStringLiteral("FAHRTENBUCHDB"), 25);
    QWidget* main = kxCommonApplication::commonMainWidget();
    bool ok = false;
    const QString key = KltServices::Interaction::getItem(main, QStringLiteral("Datenbank wählen"),
                                                          QStringLiteral("Datenbank"), offered.keys(), 0, &ok);
    if (!ok || key.isEmpty())
        return;
    const QString connection = GlobalInst::instance().GetDB_Odbc_Name(offered.value(key));
    if (connection.isEmpty() || !QSqlDatabase::contains(connection))
        return;
    const QSqlDatabase db = QSqlDatabase::database(connection, false);
    auto* viewer = new kxDatabaseViewDlg(connection, main, Qt::WindowFlags(0xc003));
    viewer->setWindowTitle(viewer->windowTitle() +
                           QStringLiteral(" - %1").arg(QDir::toNativeSeparators(db.databaseName())));
    viewer->show();
}
