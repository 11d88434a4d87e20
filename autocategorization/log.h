#pragma once
// The engine's own log, independent of the program's logging. Off (NONE) by
// default; writes to standard output, to a caller's stream or into a buffer.
#include <autocategorization/constants.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace autocategorization_manager {
namespace log {

// Holds a caller's stream without owning it.
class log_stream {
public:
    explicit log_stream(std::ostream& out) : out(&out) {}
    std::ostream& stream() const { return *out; }

private:
    std::ostream* out;
};

const char* level_name(std::uint32_t level);

class logger {
public:
    void setLevel(std::uint32_t l) { level = l; }
    std::uint32_t getLevel() const { return level; }
    // A message of level m is written when the level is set and not above m.
    bool enabled(std::uint32_t m) const { return level != NONE && level <= m; }

    void debug(const std::string& message) { write(DEBUG, message); }
    void info(const std::string& message) { write(INFO, message); }
    void warning(const std::string& message) { write(WARNING, message); }
    void error(const std::string& message) { write(ERROR, message); }

    void setToBuffer(bool b) { toBuffer = b; }
    bool getToBuffer() const { return toBuffer; }
    std::string getBuffer() const { return buffer.str(); }
    void setWithHeader(bool b) { withHeader = b; }
    bool getWithHeader() const { return withHeader; }
    void setStream(std::ostream& out) { stream = std::make_shared<log_stream>(out); }

    // "[2019-05-03 - 14:02:09 - DEBUG]" for the current local time, naming
    // the logger's level (not the message's).
    std::string header() const;

private:
    void write(std::uint32_t messageLevel, const std::string& message);

    std::shared_ptr<log_stream> stream;
    std::uint32_t level = NONE;
    bool toBuffer = false;
    std::ostringstream buffer;
    bool withHeader = true;
};

} // namespace log
} // namespace autocategorization_manager
