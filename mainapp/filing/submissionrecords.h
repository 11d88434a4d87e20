#pragma once
// What the persons of the case change in the navigation and the page
// titles: titles that speak of the persons ("Persönliche Daten -
// $STEUERPFLICHTIGER") are expanded for the active case, and the spouse's
// pages show only while spouse data may be entered (§26 EStG held on at
// least one day of the year).
#include <QString>

class DatenBase;
class kxNaviTree_;
struct kxNaviNode;

class QWidget;

namespace QuonNavigation {
// Expands the person macros of a page title; a title without "$" stays.
QString pageTitle(const QString& title);
// Whether the node shows a page of the spouse.
bool isSpouseNode(const kxNaviNode& node);
// Whether the node is the joint page ("[B]") of a top-level page of the
// taxpayer; like the spouse's pages it shows only for a joint return.
bool isJointTwin(const kxNaviTree_& tree, const kxNaviNode& node);
// Applies both rules to a tree the form set built.
void applyPersonRules(kxNaviTree_* tree);
// Whether a change of the record or field at `path` can change the rules
// (the taxpayer's personal data: marital status, sex, names).
bool changesPersons(const QString& path);
// After a change of the person record at `path`: the state (and an empty
// town) from the postcode (KLT::Address), and an empty state of the tax
// office from the taxpayer's state. True when a value was filled in.
bool completeFromPostcode(DatenBase* root, const QString& path);
// After a change of the person record at `path` whose postcode lies in a
// region shared by several states (04107 Leipzig, 53113 Bonn): the postcode
// does not tell the state, so the user is asked for it at once (the state of
// the region's main town proposed). The answer fills the person's state and
// an empty state of the tax office. Asked once per postcode typed; true when
// a state was filled in.
bool askStateForPostcode(QWidget* parent, DatenBase* root, const QString& path);
// After a change of the bank account record at `path`: an empty bank name
// and BIC from the German IBAN (ktoblzcheck's bank data). True when filled in.
bool completeFromIban(DatenBase* root, const QString& path);
} // namespace QuonNavigation
