#include "manager.h"

#include <autocategorization/constants.h>

namespace autocategorization_manager {

namespace {
const char* const notLoaded = "File not loaded!";
}

manager::manager()
    : rules(std::make_shared<types::rule_list>()), templateRules(std::make_shared<template_rule_map>()),
      logger(std::make_shared<log::logger>()),
      version(notLoaded), date(notLoaded)
{
}

std::string manager::getEngineVersion() const { return engine_version; }

} // namespace autocategorization_manager
