#pragma once
// Fills the document-box wizard's hooks at start-up: its record and pages,
// the case's file name and the command bars after a set-up.
namespace kxBoxHooks {
void registerAll();
}
// The banking set-up wizard's hooks (quonbanking.cpp).
namespace kxBankingHooks {
void registerAll();
}
