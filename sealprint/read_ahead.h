#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <span>
#include <string_view>

#include "input_file.h"

// Files whose first read comes back shorter than this many bytes are read on the caller's
// thread alone; a first read that fills it (a file of exactly 64 KiB too) starts the reader.
inline constexpr std::size_t kFirstReadSize = 64 * 1024;
// The ring a second thread reads ahead into, for larger files: large enough that the reader is
// woken only a few hundred times a gigabyte, small enough to keep the run's memory in bounds.
inline constexpr std::size_t kRingSlotSize = 512 * 1024;
inline constexpr std::size_t kRingSlotCount = 16;

using ReadPiece = std::function<ReadCount(std::span<char> buffer)>;
using TakePiece = std::function<void(std::string_view piece)>;

// Calls read until it reports the end of data (0 bytes) or a failure, and hands every piece, in
// order, to take on the caller's thread. Once the first read fills kFirstReadSize, a second
// thread makes the reads while take runs (what it buys: bench/sealprint.sh, CONTRIBUTING's
// Benchmarks); when that thread or its ring cannot be had, the caller reads on alone. Gives the
// error number of the read that failed, if one did: the pieces taken until then are to be
// dropped. Nothing is read after the end or a failure.
[[nodiscard]] std::expected<void, int> readAhead(const ReadPiece &read, const TakePiece &take);
