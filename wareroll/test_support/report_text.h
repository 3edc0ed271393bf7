#pragma once

// The report writer's bytes piece by piece, for the tests and the fuzzer.

#include <string>
#include <string_view>
#include <vector>

#include "software.h"

// The report for these records, as ReportWriter writes it.
std::string formatReport(const std::vector<Software> &softwareList);

// `text` as the inside of a JSON string (without the enclosing quotes), as ReportWriter escapes
// a record's value; always valid UTF-8.
std::string escapeJsonString(std::string_view text);
