// Operator names as typed on the command line: as written, else without
// regard to case where one operator only has that name; refused with the
// candidates where case decides (JX of the batch run, Jx standard), and
// with the names a near miss was probably meant to be.

#include <gtest/gtest.h>

#include <string>

#include "core/operator_name.hpp"

namespace spme {
namespace {

struct NameCase {
  const char* name;
  OperatorNames names;
  const char* means;  // the batch label or standard name it stands for, or "" when refused
  const char* error;  // the start of the diagnostic when refused
};

constexpr OperatorNames any = OperatorNames::any;
constexpr OperatorNames batch = OperatorNames::batch_only;

TEST(OperatorNamed, AsWrittenOrWithoutRegardToCaseWhereThatIsOneOperator) {
  const NameCase cases[] = {
      // As written.
      {"Y2", any, "Y2", ""},
      {"JX", any, "JX", ""},
      {"Jx", any, "Jx", ""},
      {"R", any, "R", ""},
      {"r^2Y_2", any, "r^2Y_2", ""},
      {"l.s", any, "l.s", ""},
      {"L", any, "L", ""},
      // Without regard to case, one operator only.
      {"y2", any, "Y2", ""},
      {"sy", any, "SY", ""},
      {"jy", any, "JY", ""},
      {"r", any, "R", ""},
      {"jz", any, "Jz", ""},
      {"JZ", any, "Jz", ""},
      {"l", any, "L", ""},
      {"s", any, "S", ""},
      {"j^2", any, "J^2", ""},
      {"ijy", any, "iJy", ""},
      {"ILY", any, "iLy", ""},
      {"n", any, "N", ""},
      {"h", any, "H", ""},
      {"P^2", any, "p^2", ""},
      {"L.S", any, "l.s", ""},
      {"R^2y_2", any, "r^2Y_2", ""},
      {"c_3", any, "C_3", ""},
      {"R^4", any, "r^4", ""},
      {"s+", any, "S+", ""},
      // Where case decides between two, both are named.
      {"jx", any, "", "operator \"jx\" is JX or Jx, by case"},
      {"sX", any, "", "operator \"sX\" is SX or Sx, by case"},
      {"sz", any, "", "operator \"sz\" is SZ or Sz, by case"},
      // A standard name's own problem, whatever its case.
      {"y_13", any, "", "the rank of \"Y_13\" is above 12"},
      {"Y_13", any, "", "the rank of \"Y_13\" is above 12"},
      // Near misses.
      {"Q2", any, "", "unknown operator \"Q2\"; did you mean Y2?"},
      {"r^2Q_2", any, "", "unknown operator \"r^2Q_2\"; did you mean r^2Y_2 or r^2C_2?"},
      {"l*s", any, "", "unknown operator \"l*s\"; did you mean l.s?"},
      {"quadrupole", any, "", "unknown operator \"quadrupole\"; nearest known:"},
      // show's listings hold the batch run's operators only: "jx" is JX.
      {"jx", batch, "JX", ""},
      {"Sz", batch, "SZ", ""},
      {"r", batch, "R", ""},
      {"J", batch, "", "unknown operator \"J\"; did you mean "},
      {"r^2Y_2", batch, "", "unknown operator \"r^2Y_2\"; the listings hold Y0 Y1 Y3 Y2 Y4 JX JY SX SY SZ R"},
      {"", any, "", "unknown operator \"\""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.names == batch ? " (batch only)" : ""));
    std::string error;
    const std::optional<NamedOperator> named = operator_named(c.name, c.names, error);
    if (std::string(c.means).empty()) {
      EXPECT_FALSE(named.has_value());
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(named.has_value()) << error;
    EXPECT_EQ(error, "");
    EXPECT_NE(named->batch.has_value(), named->standard.has_value());
    EXPECT_EQ(named->batch ? std::string(label_of(*named->batch)) : name_of(*named->standard), c.means);
  }
}

}  // namespace
}  // namespace spme
