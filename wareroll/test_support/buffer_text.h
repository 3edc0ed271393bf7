#pragma once

#include <string_view>

#include "byte_buffer.h"

// A buffer holding `text`, as a runner hands over a listing program's output.
inline ByteBuffer bufferHolding(std::string_view text) {
  ByteBuffer buffer;
  buffer.append(text);
  return buffer;
}
