#pragma once

#include <string>

#include <windows.h>

// The system's own text for an error code, without line end.
std::string systemMessage(DWORD code);
