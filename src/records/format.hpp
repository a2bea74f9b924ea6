#pragma once
// A record format such as "(7(2X,4I2))", parsed once into a flat list of
// items and then only walked.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spme {

enum class Edit : std::uint8_t { I, F, E, D, A };

struct FormatItem {
  enum class Kind : std::uint8_t {
    data,         // Iw, Fw.d, Ew.d, Dw.d, Aw, `repeat` times in a row
    skip,         // nX: `width` columns
    literal,      // 'text'
    slash,        // /
    group_open,   // r( ... : `repeat` passes, `partner` is the matching close
    group_close,  // ) of a group, `partner` is the matching open
  };
  Kind kind{};
  Edit edit{};
  int repeat = 1;
  int width = 0;
  int decimals = 0;
  int partner = 0;
  std::string text = {};  // literal text, apostrophe pairs already collapsed
};

class Format {
 public:
  // Deepest nesting of parenthesised groups that a format may use.
  static constexpr int max_depth = 8;

  // Throws std::invalid_argument when `text` is not a record format: the
  // formats are literals of the program, so that is a programming error.
  explicit Format(std::string_view text);

  std::string_view text() const noexcept { return text_; }
  const std::vector<FormatItem>& items() const noexcept { return items_; }
  // Index of the item where the walk resumes after the final right
  // parenthesis: the opening of the last top-level group, or 0.
  std::size_t reversion_point() const noexcept { return reversion_; }

 private:
  std::string text_;
  std::vector<FormatItem> items_;
  std::size_t reversion_ = 0;
};

}  // namespace spme
