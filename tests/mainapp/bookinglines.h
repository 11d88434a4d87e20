#pragma once
// What the household roads share: the info column's booking starter, fields
// of the shown form typed in as the user does, and a line's saved amount.
#include <platform/core/datenbase.h>
#include <services/finance/overview/bookingstarter.h>
#include <tests/mainapp/formrun.h>

#include <QList>
#include <QPair>
#include <QString>

namespace QuonProgramRun {

inline KLT::BookingStarter* bookingStarter()
{
    return mainWindow() ? mainWindow()->findChild<KLT::BookingStarter*>() : nullptr;
}

// The entries (field, text) typed into the shown form's record; with an
// instance, into that instance of a repeated record.
inline void enterFields(ProgramRun& run, const QString& record, const QList<QPair<QString, QString>>& entries,
                        int instance = -1)
{
    FormularApp* app = shownForm(mainWindow());
    run.check(app != nullptr, record);
    if (!app)
        return;
    kxFormView* view = app->getFormView();
    for (const auto& e : entries) {
        const int row = instance < 0 ? view->rowOf(record, e.first) : rowOfField(app, e.first, instance);
        run.check(row >= 0 && view->setFieldText(row, e.second), record + QLatin1Char('\\') + e.first);
    }
}

// The cents a case holds in the line "record\field" (0 where it has none).
inline qint64 savedCents(const DatenBase* root, const QString& line)
{
    const DatenBase* record = root ? root->findDB(line.section(QLatin1Char('\\'), 0, -2)) : nullptr;
    const Variable* v = record ? record->getVar(line.section(QLatin1Char('\\'), -1)) : nullptr;
    return v ? v->value().toEuro().cents() : 0;
}

} // namespace QuonProgramRun
