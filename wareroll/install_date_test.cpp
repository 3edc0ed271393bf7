/*
 * Runs parseInstallDate over two tables: dates that must come back unchanged and texts that must
 * give an empty result.
 */
#include "install_date.h"

#include <string>

#include <gtest/gtest.h>

namespace {

class AcceptedDate : public testing::TestWithParam<const char *> {};
TEST_P(AcceptedDate, ComesBackUnchanged) {
  EXPECT_EQ(parseInstallDate(GetParam()), GetParam());
}
// Year 2000 and year 0 divide by 400, so both have a 29 February.
INSTANTIATE_TEST_SUITE_P(Cases, AcceptedDate,
                         testing::Values("2024-01-15", "2024-02-29", "2000-02-29", "0000-01-01",
                                         "0000-02-29", "9999-12-31", "2023-01-31", "2023-04-30",
                                         "2023-02-28"));

// Parameters are std::string, not const char *, because one case ends in a NUL byte: as a C string
// it would stop after ten characters and read as a valid date.
class RejectedDate : public testing::TestWithParam<std::string> {};
TEST_P(RejectedDate, GivesEmptyText) {
  EXPECT_EQ(parseInstallDate(GetParam()), "");
}
// 1900 divides by 100 but not by 400, so its 29 February is refused.
INSTANTIATE_TEST_SUITE_P(Cases, RejectedDate,
                         testing::Values("2023-02-29", "1900-02-29", "2024-04-31", "2024-13-01",
                                         "2024-00-10", "2024-01-00", "2024-01-32", "2024-1-5",
                                         "20240115", "1/15/2024", "+024-01-15", "-024-01-15",
                                         " 2024-01-15", "", "2024-01-15 ", "2024-01-15\r",
                                         "2024-01-15 10:30:00", "2024-01-15T10:30", "2024/01/15",
                                         "2024-01-1a", "2o24-01-15", "2024-O1-15",
                                         std::string("2024-01-15\0", 11), "12024-01-15"));

} // namespace
