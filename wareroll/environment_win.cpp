#include "environment_win.h"

#include <optional>
#include <string>

#include <windows.h>

std::optional<std::wstring> environmentVariable(const wchar_t *name) {
  // With no buffer the call gives the size needed, terminator included, so an
  // empty variable gives 1 and only a missing one gives 0.
  const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0) {
    return std::nullopt;
  }
  std::wstring value(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), needed);
  // A value grown since the first call gives the size again instead: taken as empty.
  value.resize(length < needed ? length : 0);
  return value;
}
