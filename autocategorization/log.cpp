/*
 * Formats log messages and sends them to one destination, after a level check and with an optional
 * header.
 */
#include "log.h"

#include <cstdio>
#include <ctime>
#include <iostream>

namespace autocategorization_manager {
namespace log {

const char* level_name(std::uint32_t level)
{
    switch (level) {
    case NONE: return "NONE";
    case DEBUG: return "DEBUG";
    case INFO: return "INFO";
    case WARNING: return "WARNING";
    case ERROR: return "ERROR";
    }
    // A number outside the known levels gives an empty name in the header.
    return "";
}

std::string logger::header() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "[%d-%02d-%02d - %02d:%02d:%02d - %s]\n", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  level_name(level));
    return text;
}

void logger::write(std::uint32_t messageLevel, const std::string& message)
{
    if (!enabled(messageLevel))
        return;
    // The buffer comes first, then a stream the caller set, then standard output, so a set stream
    // gets nothing while buffering is on.
    std::ostream& out = toBuffer ? static_cast<std::ostream&>(buffer)
                                 : stream ? stream->stream() : std::cout;
    if (withHeader)
        out << header();
    out << message << "\n\n";
}

} // namespace log
} // namespace autocategorization_manager
