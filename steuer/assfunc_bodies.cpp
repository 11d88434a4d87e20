// The function bodies by id. The families of bodies (tax computation,
// navigation and filter, filing, persons, takeover, banking) enter their
// functions here as they are built; an id without a body is not handled.
#include "assfunc.h"
#include "assfunc_abgabe.h"
#include "assfunc_modul.h"
#include "assfunc_navi.h"
#include "assfunc_person.h"
#include "assfunc_pruefungen.h"
#include "assfunc_steuer.h"

#include <array>

namespace {

const std::array<AssiFunctionBody, ParserFunctionNames::UnknownFunction>& bodies()
{
    static const std::array<AssiFunctionBody, ParserFunctionNames::UnknownFunction> table = [] {
        std::array<AssiFunctionBody, ParserFunctionNames::UnknownFunction> t{};
        // Tax computation and assessment (ids 0 to 24, 71, 72).
        for (int id = 0; id < ParserFunctionNames::UnknownFunction; ++id)
            if (AssiFunctionBody b = AssiSteuer::body(id))
                t[std::size_t(id)] = b;
        // Persons, marital status and assessment type (ids 25 to 38, 50 to
        // 60, 62 to 70).
        for (int id = 0; id < ParserFunctionNames::UnknownFunction; ++id)
            if (AssiFunctionBody b = AssiPerson::body(id))
                t[std::size_t(id)] = b;
        // Filing, submission count, filing choice and deadline (ids 49, 75,
        // 77 to 84, 89 to 93, 132 to 139).
        for (int id = 0; id < ParserFunctionNames::UnknownFunction; ++id)
            if (AssiFunctionBody b = AssiAbgabe::body(id))
                t[std::size_t(id)] = b;
        // Checks: ids 61, 85, 108, 119.
        for (int id = 0; id < ParserFunctionNames::UnknownFunction; ++id)
            if (AssiFunctionBody b = AssiPruefungen::body(id))
                t[std::size_t(id)] = b;
        // Navigation, theme and filter (ids 44 to 47, 73, 74).
        for (int id = 0; id < ParserFunctionNames::UnknownFunction; ++id)
            if (AssiFunctionBody b = AssiNavi::body(id))
                t[std::size_t(id)] = b;
        // Pre-filled data, modules, business forms, banking, document box
        // and installation (ids 40 to 43, 94 to 107, 121 to 131, 140, 141).
        for (int id = 0; id < ParserFunctionNames::UnknownFunction; ++id)
            if (AssiFunctionBody b = AssiModul::body(id))
                t[std::size_t(id)] = b;
        return t;
    }();
    return table;
}

} // namespace

// The wage-tax functions (assfunc_lohn.cpp).
AssiFunctionBody assiLohnsteuerBody(int id);

AssiFunctionBody assiFunctionBody(int id)
{
    if (id < 0 || id >= ParserFunctionNames::UnknownFunction)
        return nullptr;
    if (AssiFunctionBody lohn = assiLohnsteuerBody(id))
        return lohn;
    return bodies()[std::size_t(id)];
}
