#pragma once
// The program's one door into the categorisation engine: files a list of
// bank bookings into tax categories with the rules file "rules.bin".
#include <platform/core/boxitem.h>

#include <QList>

#include <memory>

namespace autocategorization_manager {
class manager;
}

class ZorvaneAutokategorization
{
public:
    // The same items in the same order; every valid booking (type 1) carries
    // the category the rules give it ("0" when no rule matched). Other items
    // come back unchanged, and so does a booking the engine could not file:
    // that failure is logged once per call.
    //
    // "rules.bin" in the writable home folder is written from the resource
    // module when it is missing, when it does not load, and when it is older
    // than the resource's; each call tries such a rewrite at most once.
    // A returned debit ("Rücklastschrift") the rules left open takes the
    // category of the debit of the list it reverses.
    static QList<KLT::BoxItem> doAutokategorization(const QList<KLT::BoxItem>& bookings);
    // That last step alone; answers how many it filed.
    static int fileReturnedDebits(QList<KLT::BoxItem>& bookings);

    // The same, one booking at a time: the rules loaded (and rules.bin
    // rewritten where needed) once when made, the failures logged once when
    // it ends. For an import that makes its items one by one.
    class Filing
    {
    public:
        Filing();
        ~Filing();
        Filing(const Filing&) = delete;
        Filing& operator=(const Filing&) = delete;
        // A valid booking gets the category the rules give it; other items stay.
        void file(KLT::BoxItem& item);

    private:
        std::unique_ptr<autocategorization_manager::manager> m_engine;
        int m_failed = 0;
    };
};
