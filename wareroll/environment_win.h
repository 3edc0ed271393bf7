#pragma once

#include <optional>
#include <string>

// A variable of this process's environment as it is now: nullopt when it is not set, an empty
// text when it is set empty.
std::optional<std::wstring> environmentVariable(const wchar_t *name);
