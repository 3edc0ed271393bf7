#pragma once

// The error texts of the command runner, as the enumerators log them.

#include <cstdint>
#include <string>
#include <string_view>

std::string notFoundError(const std::string &name);
std::string relativeHitError(const std::string &name);
// `systemMessage` loses its trailing line end.
std::string startFailureError(const std::string &program, std::string_view systemMessage);
std::string exitStatusError(std::uint32_t exitCode);
// The program ran to its end, but its standard output outgrew the memory to be had.
std::string outputOutOfMemoryError(const std::string &program);
