#pragma once

// The pipe that carries a child's standard output, shared with the benchmark's baseline so
// that both read the same way.

#include <windows.h>

// Large pipe and reads: a listing of many megabytes then needs few round trips. Each read asks
// for no more than the pipe holds, since under Wine a far larger request is slow.
inline constexpr DWORD kOutputPipeSize = 1024 * 1024;
inline constexpr DWORD kOutputReadChunk = kOutputPipeSize;
