#include "log_format.h"

#include <cstdio>
#include <string>
#include <string_view>

std::string formatLogLine(const LocalTime &time, std::string_view message) {
  // Room for six full-width ints, so no field value can truncate the stamp.
  char stamp[96];
  const int length = std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ", time.year,
                                   time.month, time.day, time.hour, time.minute, time.second);
  std::string line(stamp, static_cast<std::size_t>(length));
  line += message;
  if (!message.ends_with('\n')) {
    line += '\n';
  }
  return line;
}
