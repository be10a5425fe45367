// FormatFloat under the German settings: digit places, rounding, groups of
// thousands, text around the number and the three sections.
#include "platform/float_format.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char *format;
  double value;
  const char *expected;
};

class FloatFormatCases : public ::testing::TestWithParam<Case> {};

TEST_P(FloatFormatCases, WritesTheValueIntoTheFormatsPlaces) {
  const Case &c = GetParam();
  EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value).toStdString(), c.expected)
      << c.format << " " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FloatFormatCases,
    ::testing::Values(Case{"0.00", 1234.5, "1234,50"}, Case{"#,##0.00", 1234.5, "1.234,50"},
                      Case{",0.00", 1234567.891, "1.234.567,89"}, Case{"#,##0.00", 80, "80,00"},
                      Case{"#,##0.00", 0.5, "0,50"}, Case{"#,##0.00", -1234.5, "-1.234,50"},
                      Case{"0.00", -0.001, "0,00"},   // rounded to nothing: no sign
                      Case{"0", 2.5, "3"}, Case{"0", 2.6, "3"}, Case{"000", 7, "007"},
                      Case{"0.##", 1.5, "1,5"}, Case{"0.##", 2, "2"}, Case{"#.##", 0.25, ",25"},
                      Case{"0 Einträge", 3, "3 Einträge"}, Case{"\"Summe: \"0.00", 2, "Summe: 2,00"},
                      Case{"'0' 0", 4, "0 4"},        // quoted places are text
                      Case{"0.00;(0.00)", -2.5, "(2,50)"}, Case{"0.00;(0.00);null", 0, "null"},
                      Case{"0.00;;null", -1, "-1,00"},  // an empty section takes the first
                      Case{"", 1.5, "1,5"}, Case{"", 1e20, "1E20"}));

}  // namespace
