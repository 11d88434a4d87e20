// The VAT advance returns, recapitulative statements and wage-tax
// registrations: the case's records of them read from a case file (the
// first byte even), or a data set as the tax office reads and checks it
// (odd).
#include "fuzzsupport.h"

#include <mainapp/filing/ustvaabgabe.h>
#include <platform/casefile/casefile.h>
#include <platform/core/jsonreader.h>
#include <platform/elster/ustvadata.h>
#include <tools/finanzamt/ustvapruefung.h>

#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QuonFuzz::ensureApp();
    QuonFuzz::NoAssertion guard;
    if (data[0] & 1) {
        const QJsonObject set = KLT::JsonReader::document(QuonFuzz::bytes(data + 1, size - 1)).object();
        (void)FinanzamtUStVA::pruefen(set);
        (void)FinanzamtUStVA::hinweis(set);
        (void)FinanzamtUStVA::protokoll(set);
        (void)FinanzamtUStVA::pruefenZM(set);
        (void)FinanzamtUStVA::hinweisZM(set);
        (void)FinanzamtUStVA::protokollZM(set);
        (void)FinanzamtUStVA::pruefenLStA(set);
        (void)FinanzamtUStVA::hinweisLStA(set);
        return 0;
    }
    const QString path = QuonFuzz::asFile(data + 1, size - 1);
    if (path.isEmpty())
        return 0;
    const CaseFile::LoadResult r = CaseFile::readCase(path);
    if (!r.steuer)
        return 0;
    for (const char* kind : {UStVAAbgabe::RecordPath, UStVAAbgabe::ZMRecordPath, UStVAAbgabe::LStARecordPath})
        for (int n = 1; n <= 4; ++n) {
            const DatenBase* record =
                r.steuer->findDB(QStringLiteral("%1{%2}").arg(QLatin1String(kind)).arg(n));
            if (!record)
                continue;
            const UStVAAbgabe::Werte w = UStVAAbgabe::lesen(record);
            (void)UStVAAbgabe::fehlendes(record);
            (void)UStVA::pruefen(w.zeitraum, w.steuernummer, w.kennzahlen);
            (void)UStVA::pruefenLStA(w.zeitraum, w.steuernummer, w.kennzahlen);
            (void)UStVA::vorauszahlung(w.kennzahlen);
            (void)UStVA::lstaGesamt(w.kennzahlen);
            (void)UStVA::zeitraumText(w.zeitraum, 2024);
        }
    return 0;
}
