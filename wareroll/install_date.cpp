/*
 * Checks a date's shape first, then its digits, then its ranges, and hands back the caller's own
 * view, so the result is valid only as long as the text passed in.
 */
#include "install_date.h"

#include <optional>
#include <string_view>

namespace {

// Signs and spaces fail like letters do. Callers pass at most four characters, so the value cannot
// overflow.
std::optional<int> readDigits(std::string_view text) {
  int value = 0;
  for (char character : text) {
    if (character < '0' || character > '9') {
      return std::nullopt;
    }
    value = value * 10 + (character - '0');
  }
  return value;
}

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` indexes the table, so it must be 1 to 12; the caller's || chain tests that first.
int daysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

} // namespace

std::string_view parseInstallDate(std::string_view dateString) {
  if (dateString.size() != 10 || dateString[4] != '-' || dateString[7] != '-') {
    return {};
  }
  const auto year = readDigits(dateString.substr(0, 4));
  const auto month = readDigits(dateString.substr(5, 2));
  const auto day = readDigits(dateString.substr(8, 2));
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 ||
      *day > daysInMonth(*year, *month)) {
    return {};
  }
  // Fixed width with leading zeros, so the accepted input is already its own normal form.
  return dateString;
}
