#pragma once
// The readable rules source (JSON, see docs/formats.md "Categorisation rules")
// and the category catalogue, converted to the records of the binary rules
// file and back.
#include <autocategorization/rules_file.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QSet>
#include <QString>

namespace RulesSource {

struct Result {
    bool ok = true;
    QString error; // where and what, e.g. "rules[3].terms[0]: unknown input \"purpse\""
    static Result failure(const QString& e) { return {false, e}; }
};

// The category ids of a catalogue (a tree of {"id", "name", "children"}).
Result readCatalogue(const QByteArray& json, QSet<qint64>* ids);

// Source to records. With a catalogue every category id a rule or group names
// must be one of its ids.
Result compile(const QByteArray& json, autocategorization_manager::rules_file::definition* out,
               const QSet<qint64>* catalogue = nullptr);

// Records back to a source that compiles to the same bytes, except for rule
// records without any category, which the engine skips and the dump leaves
// out. Main rules are named "r<sequence number>".
QJsonDocument dump(const autocategorization_manager::rules_file::definition& d);

} // namespace RulesSource
