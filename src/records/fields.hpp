#pragma once
// Rendering and parsing of single fixed-width fields. Every renderer fills
// exactly `width` characters: at `field`, which has room for them, or
// appended to `out`.

#include <optional>
#include <string>
#include <string_view>

namespace spme {

// Iw: right-aligned decimal digits, asterisks when they do not fit.
void render_integer(char* field, long long value, int width);
void render_integer(std::string& out, long long value, int width);
// Fw.d: fixed point, rounded to `decimals` digits after the point.
void render_fixed(char* field, double value, int width, int decimals);
void render_fixed(std::string& out, double value, int width, int decimals);
// Ew.d / Dw.d: 0.DDDDDD followed by the exponent part, `letter` E or D.
void render_exponent(char* field, double value, int width, int decimals, char letter);
void render_exponent(std::string& out, double value, int width, int decimals, char letter);
// Aw: text right-aligned in the field, or its first `width` characters.
void render_text(char* field, std::string_view text, int width);
void render_text(std::string& out, std::string_view text, int width);

// Iw on input: blanks ignored, an optional sign and digits. Empty when the
// field is malformed or its value does not fit a 32-bit integer.
std::optional<int> parse_integer(std::string_view field);
// Fw.d on input: blanks ignored, implied decimals when there is no point,
// optional exponent. Empty when the field is malformed.
std::optional<double> parse_real(std::string_view field, int decimals);

}  // namespace spme
