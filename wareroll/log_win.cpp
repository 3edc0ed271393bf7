#include "platform.h"

#include <string>

#include <windows.h>

#include "log_format.h"

// No lock: only the main thread logs (the pipe readers of a running command never do), and each
// line reaches standard error in one write.
void logLine(const std::string &message) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  LocalTime time{now.wYear,   now.wMonth,  now.wDay,         now.wHour,
                 now.wMinute, now.wSecond, now.wMilliseconds};
  writeStandardError(formatLogLine(time, message));
}
