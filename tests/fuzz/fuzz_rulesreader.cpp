// The categorisation rules reader (the engine's and the file module's) on
// arbitrary bytes.
#include <autocategorization/manager.h>
#include <autocategorization/rules_file.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    autocategorization_manager::manager m;
    m.readDefinition(in);
    autocategorization_manager::rules_file::definition d;
    std::string error;
    autocategorization_manager::rules_file::parse(bytes, d, error);
    return 0;
}
