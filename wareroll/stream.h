#pragma once

#include <string_view>

// Unbuffered standard streams. Each call hands its whole text to the stream:
// on an interactive console as UTF-16 through the console's wide-character
// output, elsewhere as the bytes unchanged. A failed write, or a stream that
// is closed or missing, is ignored.
void writeStandardOutput(std::string_view text);
void writeStandardError(std::string_view text);
