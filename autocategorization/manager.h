#pragma once
// The engine object: the rules read from a rules file, the category groups,
// the template term lists, the user's own accounts and the engine log.
#include <autocategorization/booking.h>
#include <autocategorization/category.h>
#include <autocategorization/log.h>
#include <autocategorization/rule.h>

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace autocategorization_manager {

using template_rule_map = std::map<std::uint32_t, std::shared_ptr<types::rule_list>>;

class manager {
public:
    manager();

    std::string getVersion() const { return version; }
    std::string getDate() const { return date; }
    std::string getEngineVersion() const;

    void setLogLevel() { logger->setLevel(log::NONE); }
    void setLogLevelDebug() { logger->setLevel(log::DEBUG); }
    void setLogLevelInfo() { logger->setLevel(log::INFO); }
    void setLogLevelWarning() { logger->setLevel(log::WARNING); }
    void setLogLevelError() { logger->setLevel(log::ERROR); }
    int setLogStream(std::ostream& out)
    {
        logger->setStream(out);
        return 0;
    }
    void setLogToBuffer(bool b) { logger->setToBuffer(b); }
    std::string getLogBuffer() const { return logger->getBuffer(); }
    const std::shared_ptr<log::logger>& getLogger() const { return logger; }

    void setAccounts(const std::vector<account_record>& list) { accounts = list; }

private:
    std::vector<account_record> accounts;
    std::vector<types::template_rule_list> templateTermLists;
    std::shared_ptr<types::rule_list> rules;
    std::shared_ptr<template_rule_map> templateRules;
    std::vector<category_group> categoryGroups;
    std::set<std::uint32_t> groupMemberIds;
    std::shared_ptr<log::logger> logger;
    std::string version;
    std::string date;
};

} // namespace autocategorization_manager
