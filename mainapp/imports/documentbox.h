#pragma once
#include <QString>

// Fills the document-box wizard's hooks at start-up: its record and pages,
// the case's file name and the command bars after a set-up.
namespace kxBoxHooks {
void registerAll();
// Asks the signed-in account whether its document box is switched on (on
// each refresh and when a case is opened); the state known before stays
// when no one is signed in or the service does not answer.
void askState();
}
// The banking set-up wizard's hooks (bankingactions.cpp).
namespace kxBankingHooks {
void registerAll();
// For an open case of the cloud store: the account it belongs to; false otherwise.
bool cloudCaseOwner(QString& accountId, QString& accountName);
}
