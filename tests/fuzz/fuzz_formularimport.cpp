// The form import of other programs' exports (landlord, office, mini-job and
// co-payment products): the file read against an open case with the form
// set's own schema. The first byte picks the kind of import.
#include "fuzzsupport.h"

#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/kxformfield.h>
#include <platform/core/projektindex.h>
#include <platform/forms/formschema.h>
#include <platform/imports/formularimport.h>
#include <platform/resources/resourcemodule.h>

#include <cstdlib>

using namespace KltImport;

namespace {

void ensureCase()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QByteArray json;
    if (!KLT::global::kx_loadDBResource(QStringLiteral("qmisc19"), QStringLiteral("QUON_FORMULARE"), QStringLiteral("XMLRES"),
                                        json)) {
        std::fprintf(stderr, "Formularbeschreibung fehlt\n");
        std::abort();
    }
    FormSchema::Result read = FormSchema::fromJson(json);
    if (!read.schema) {
        std::fprintf(stderr, "%s\n", qPrintable(read.error));
        std::abort();
    }
    FormSchema::install(std::move(read.schema));
    kxFormSchemas::setRecordSchemaHook([](const QString& path) -> const kxRecordSchema* {
        const FormSchema* schema = FormSchema::instance();
        return schema ? schema->recordFor(path) : nullptr;
    });
    GlobalInst::instance().setSteuerjahr(2024);
    kx_neuesProjekt(ProjektIndex::activeIndex())->setSteuerjahr(2024);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QuonFuzz::ensureApp();
    ensureCase();
    QuonFuzz::NoAssertion guard;
    static const int kinds[] = {FormularImport::Vermieter, FormularImport::Buero, FormularImport::Minijob,
                                FormularImport::Zuzahlung};
    const FormularImport::Ergebnis r = FormularImport::read(QuonFuzz::bytes(data + 1, size - 1), kinds[data[0] % 4]);
    // All or nothing: a refused file takes no value.
    if (!r.ok() && !r.werte.isEmpty())
        std::abort();
    (void)FormularImport::replacements(r);
    return 0;
}
