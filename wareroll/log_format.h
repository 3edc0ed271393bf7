#pragma once

#include <string>
#include <string_view>

// The fields of a local wall-clock time, as the operating system reports them.
struct LocalTime {
  int year;
  int month;
  int day;
  int hour;
  int minute;
  int second;
  int millisecond;
};

// One log line: "YYYY/MM/DD HH:MM:SS ", the message and a line feed unless the
// message already ends with one. Fractions of a second are dropped.
std::string formatLogLine(const LocalTime &time, std::string_view message);
