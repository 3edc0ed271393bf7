/*
 * Stamps one log line with the local time, to the millisecond, under a lock that makes concurrent
 * lines come out in time order.
 */
#include "platform.h"

#include <mutex>
#include <string>

#include <windows.h>

#include "log_format.h"

void logLine(const std::string &message) {
  static std::mutex lineLock;
  std::lock_guard lock(lineLock);
  SYSTEMTIME now;
  GetLocalTime(&now);
  LocalTime time{now.wYear,   now.wMonth,  now.wDay,         now.wHour,
                 now.wMinute, now.wSecond, now.wMilliseconds};
  writeStandardError(formatLogLine(time, message));
}
