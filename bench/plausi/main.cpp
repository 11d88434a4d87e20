// The entry check of a large case: 200 records of 250 fields (50,000
// variables) and 2,000 checks. Prints the time of the list (the checks run
// and the rows filled, as "Aktualisieren" does) against the same checks
// evaluated in a plain loop, and their ratio. Each step runs several times;
// the best time counts. Exits with 1 when the list takes more than 1.5
// times the loop or 300 ms or more.
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserstruct.h>
#include <platform/forms/formschema.h>
#include <platform/forms/plausiliste.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <functional>

namespace {

// Generates a form schema as JSON, installs it and fills the active case with values that make
// some of the checks fire. Three timings then run over the same data: a plain loop over the
// conditions, the checks without the list, and the refresh of the list. The loop also supplies the
// expected number of messages, so a list that is fast but incomplete fails. Record paths and field
// names are spelled out both in the schema and where the case is filled, and must agree.
constexpr int Records = 200;
constexpr int Fields = 250;
// Check c uses the fields c, c + 1 and c + 2, so this number plus 2 must not exceed Fields; with
// 10 checks the last field used is f11.
constexpr int ChecksPerRecord = 10;

// Returns the shortest run in milliseconds, with fractions, since it divides nanoseconds. One-off
// costs of a first run drop out through the minimum.
double bestMs(int runs, const std::function<void()>& step)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

QByteArray schemaJson()
{
    QJsonArray nodes, records, checks;
    nodes.append(QJsonObject{{"path", "BENCH[M]"}, {"title", "Bench"}});
    for (int r = 0; r < Records; ++r) {
        const QString node = QStringLiteral("BENCH[M]\\B%1").arg(r);
        nodes.append(QJsonObject{{"path", node}, {"title", QStringLiteral("Seite %1").arg(r)}});
        QJsonArray fields;
        for (int f = 0; f < Fields; ++f)
            fields.append(QJsonObject{{"name", QStringLiteral("f%1").arg(f)}, {"type", "integer"}, {"label", "Feld"}});
        const QString path = QStringLiteral("Bench_[M]\\B%1_").arg(r);
        records.append(QJsonObject{{"path", path}, {"class", QStringLiteral("B%1_").arg(r)}, {"title", "Bench"},
                                   {"node", node}, {"fields", fields}});
        // Even numbers become errors and odd ones hints, five of each per record. Check C4_3
        // belongs to record 4 and its condition names f3, f4 and f5.
        for (int c = 0; c < ChecksPerRecord; ++c)
            checks.append(QJsonObject{{"id", QStringLiteral("C%1_%2").arg(r).arg(c)},
                                      {"kind", c % 2 ? "hint" : "error"},
                                      {"record", path},
                                      {"field", QStringLiteral("f%1").arg(c)},
                                      {"condition", QStringLiteral("get(f%1)>get(f%2) && get(f%3)!=").arg(c).arg(c + 1).arg(c + 2)},
                                      {"text", QStringLiteral("Feld %1 ist größer als $GET(f%2).").arg(c).arg(c + 1)}});
    }
    QJsonObject root{{"format", "quon-formulare"}, {"version", 1}, {"nodes", nodes}, {"records", records},
                     {"checks", checks}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FormSchema::Result read = FormSchema::fromJson(schemaJson());
    if (!read.schema) {
        std::printf("schema: %s\n", qPrintable(read.error));
        return 1;
    }
    FormSchema::install(std::move(read.schema));
    const FormSchema* schema = FormSchema::instance();
    Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
    for (int r = 0; r < Records; ++r) {
        DatenBase* record = steuer->GetDB(QStringLiteral("Bench_[M]\\B%1_").arg(r), true);
        // The values run from 0 to 12 and differ between neighbouring fields, so the comparisons
        // come out mixed. Record 0 starts with 0, 7, 1, 8: f1 > f2 holds, f0 > f1 does not. Adding
        // r shifts the pattern from record to record.
        for (int f = 0; f < Fields; ++f)
            record->getVar(QStringLiteral("f%1").arg(f), QString(), true)->setValue(DatenTyp((f * 7 + r) % 13));
    }

    int loopHits = 0;
    const double loop = bestMs(15, [&] {
        // The step runs 15 times; without the reset the hits of all runs would add up and never
        // match the list.
        loopHits = 0;
        for (const FormCheck& check : schema->checks()) {
            // The record is looked up for each check inside the timed step, so the lookup is part
            // of the loop's time.
            parseStruct ps(steuer->GetDB(check.record));
            if (kx_execute(check.condition, &ps) != 0)
                ++loopHits;
        }
    });
    const double checksOnly = bestMs(15, [&] { kxPlausi::runForActiveCase(0x3F7801, 3); });
    // The list is built outside the timed step; only refresh() counts. It gets the same 0x3F7801
    // and 3 as the run of the checks alone.
    kltPlausilistenWidget list(nullptr, QStringLiteral("Prüfung"), 0x3F7801, 31, false, 3);
    const double shown = bestMs(15, [&] { list.refresh(); });
    std::printf("checks: %lld, variables: %d, messages: %lld (loop: %d)\n",
                static_cast<long long>(schema->checks().size()), Records * Fields,
                static_cast<long long>(list.messages().size()), loopHits);
    std::printf("checks of the list alone: %.1f ms\n", checksOnly);
    std::printf("loop of the checks: %.1f ms\nlist (checks and rows): %.1f ms\nratio: %.2f\n", loop, shown,
                shown / loop);
    // The verdict below needs only the times, loopHits and the list's messages; `schema` is not
    // read after this line.
    FormSchema::install(nullptr);
    kx_deleteAllSteuerPtr();
    // The list may take at most 1.5 times the plain loop and stays under 300 ms.
    constexpr double MaxRatio = 1.5;
    constexpr double MaxMs = 300.0;
    bool ok = true;
    // Compares the numbers only, not which checks fired. All three conditions are tested before
    // the exit, so one run reports every miss.
    if (list.messages().size() != loopHits) {
        std::printf("FAIL: the list has %lld messages, the loop %d\n",
                    static_cast<long long>(list.messages().size()), loopHits);
        ok = false;
    }
    // A ratio of exactly 1.5 still passes, while a list of exactly 300 ms fails the next test.
    // With a loop of 100 ms the list may take 150 ms.
    if (shown / loop > MaxRatio) {
        std::printf("FAIL: ratio %.2f above %.2f\n", shown / loop, MaxRatio);
        ok = false;
    }
    if (shown >= MaxMs) {
        std::printf("FAIL: list %.1f ms, limit %.0f ms\n", shown, MaxMs);
        ok = false;
    }
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
