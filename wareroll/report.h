#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "software.h"

// The complete standard-output text for a list of records, final line feed included:
// "null\n" for no record, otherwise an indented array of one object per record.
std::string formatReport(const std::vector<Software> &softwareList);

// `text` as the inside of a JSON string (without the enclosing quotes), escaped the way the
// report writes every value; always valid UTF-8.
std::string escapeJsonString(std::string_view text);
