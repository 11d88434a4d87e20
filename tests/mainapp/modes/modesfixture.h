#pragma once
// A main window in a known program mode, with the commands and GUI updates
// it is sent recorded (and kept from running), the keyboard held still and
// the mode-selection seams empty.
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxevent.h>
#include <platform/services/desktop.h>
#include <tests/mainapp/quonfixture.h>

#include <QCoreApplication>
#include <QList>
#include <QObject>

Q_DECLARE_METATYPE(PROGRAM_MODE)

// Records the command ids and GUI-update flags that reach the window.
class CommandRecorder : public QObject
{
public:
    explicit CommandRecorder(QObject* target) { target->installEventFilter(this); }
    QList<int> commands;
    QList<quint32> guiUpdates;

    // Delivers what was posted so far.
    void flush()
    {
        QCoreApplication::sendPostedEvents(nullptr, kxCommandEvt::EventType);
        QCoreApplication::sendPostedEvents(nullptr, kxUpdateGuiEvent::EventType);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == kxCommandEvt::EventType) {
            // Closing the pop-ups (3037) is sent, not posted, by every case action
            // that leaves special views; these tests look at the action posted.
            const int id = static_cast<kxCommandEvt*>(event)->getCommandId();
            if (id != 3037)
                commands << id;
            return true;
        }
        if (event->type() == kxUpdateGuiEvent::EventType) {
            guiUpdates << static_cast<kxUpdateGuiEvent*>(event)->flags();
            return true;
        }
        return false;
    }
};

struct ModesFixture {
    QuonFixture base;
    KltServices::Desktop::Recorder desktop;

    ModesFixture()
    {
        qRegisterMetaType<PROGRAM_MODE>("PROGRAM_MODE");
        kx_deleteAllSteuerPtr();
        kxTaxFilters::reset();
        kxStartCode::reset();
        kxTempCasePassword::clear();
        kxAssociationExchange::setInstance(nullptr);
        kxCloudCases::setHooks(nullptr, nullptr);
        KLT::Project::setAvailibleModi(0x1 | 0x2 | 0x4);
        KLT::Project::setCurrentModi(0x2);
        // Menu bar and toolbar interface: a start-up selection stays in the staged switch.
        setComponent("COMPONENTSDB_OPTION_FEAT_BACKSTAGE", false);
        setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", false);
    }
    ~ModesFixture()
    {
        kxAssociationExchange::setInstance(nullptr);
        kxCloudCases::setHooks(nullptr, nullptr);
        kxStartCode::reset();
        kxTempCasePassword::clear();
        kx_deleteAllSteuerPtr();
    }

    static void setComponent(const char* name, bool on)
    {
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(on ? 1 : 0), QLatin1String(name),
                                                       QStringLiteral("Components"));
    }
    static int privateInt(const char* key)
    {
        return kxOptionsGlobal::getOptionData(QLatin1String(key), QStringLiteral("Private")).toInt();
    }
};
