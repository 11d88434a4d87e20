#pragma once
// The program's start-up registrations. The lower layers leave hooks,
// registries and seams for the program to fill (message macros, the form
// engine's colours, images and mode titles, form paths and viewers, the
// assistant functions' module hooks, the toolbar's case hooks, the peers of
// the message bus, the client database); every one of them is filled here,
// so what the running program has registered can be read in one place.
// A hook left unset (in a test or a tool) keeps the behaviour of "none
// there" that the calling code defines, never a made-up success.
#include <platform/core/identifikator.h>

#include <QList>
#include <QString>
#include <QVector>

class kxQvkMainWindow;

namespace QuonStartup {

// Process-wide hooks; called from kxQuonHooks::initAllLocal after the
// database slots are read. Safe to call again (every step replaces).
void registerProgramHooks();
// Parts of registerProgramHooks: the compiled-in help pages, the flyouts'
// entries and their handler.
void registerHelp();
void registerFlyouts();
// What the start-up opened for the process (the client database); called
// from kxQuonHooks::shutdownLocal.
void releaseProgramHooks();
// The hooks of one main window: toolbar flags, cash book, bus peers. Called
// right after the window is made.
void registerWindowHooks(kxQvkMainWindow* window);

// A form the view controller opens by number: the record of the case it shows.
struct FormRecord {
    int formNr;
    QString path;   // data path of the record
    QString title;  // the form's German title
};
// The forms of our cases (the form set's records with a form number and
// fields), in the order the form viewer lists them.
QVector<FormRecord> formTable();
// The pages of the active case: one per form of formTable() whose record
// the case has (a repeated record's page shows each instance). Empty
// without a case.
QList<Identifikator> casePages();

// The form engine's program texts.
QString paletteColor(const QString& key);   // "#rrggbb", empty for an unknown key
QString imageSource(const QString& key);    // resource path of an existing image, else empty
QString modiTitle(int kind, qint64 mode);   // kind 0 with its year, 1 without; mode < 0: current

} // namespace QuonStartup
