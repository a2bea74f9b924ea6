/*
 * Renders one operator's listed elements as a standalone SVG heat map of the lower triangle.
 * svg_heat_map takes its colour scale from the largest finite magnitude. It then lays out row
 * labels to the left and rotated column labels above the grid, and draws the grid path. Each entry
 * becomes one coloured rect with a tooltip, followed by a gradient legend marked +scale, 0 and
 * -scale. All text passes through escaped, and every fill colour comes from colour_of through hex.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "core/orbit_label.hpp"
#include "output/views.hpp"
#include "text/number_text.hpp"
#include "text/utf8_text.hpp"

namespace spme {
namespace {

// The pixel side of one element's cell; grid lines, cell rects and label positions are all placed
// in multiples of it.
constexpr int cell = 22;
constexpr int half_cell = cell / 2;
constexpr int margin = 10;
constexpr int title_height = 30;
constexpr int char_width = 7;  // of the 11-pixel monospace labels
constexpr int legend_width = 14;
constexpr int legend_height = 150;

// Text for an attribute value or element content, valid UTF-8 as the
// document declares (a directory's name may hold other bytes). XML has no
// place for control characters, not even as references: each is shown as
// \xNN, as the diagnostics show them.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : valid_utf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    // The bytes of multi-byte UTF-8 sequences are all 0x80 or above, so they pass this test and
    // reach the default case unchanged.
    if (byte < 0x20 || byte == 0x7f) {
      constexpr char hex[] = "0123456789abcdef";
      out.append("\\x").append(1, hex[byte >> 4]).append(1, hex[byte & 15]);
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

using Rgb = std::array<int, 3>;
constexpr Rgb white = {255, 255, 255};
constexpr Rgb positive = {178, 24, 43};   // red
constexpr Rgb negative = {33, 102, 172};  // blue
constexpr Rgb not_a_number = {153, 153, 153};

// Two lowercase hex digits per component, so each must lie in 0 to 255; colour_of's mix of white
// and a palette colour with t in [0, 1] stays in that range.
std::string hex(const Rgb& rgb) {
  constexpr char digits[] = "0123456789abcdef";
  std::string out = "#";
  for (const int c : rgb) {
    out += digits[c >> 4];
    out += digits[c & 0xf];
  }
  return out;
}

// White at 0, the full colour of the sign at the largest finite magnitude
// and beyond (infinities).
std::string colour_of(double value, double scale) {
  if (std::isnan(value)) return hex(not_a_number);
  // Example: value -0.5 at scale 1 gives t = 0.5, and blue's components mix to 144, 178.5 and
  // 213.5, which round to 144, 179 and 214, giving #90b3d6. An infinity is capped at t = 1 by
  // std::min.
  const double t = std::min(std::fabs(value) / scale, 1.0);
  const Rgb& end = value < 0 ? negative : positive;
  Rgb mixed{};
  for (std::size_t k = 0; k < mixed.size(); ++k)
    mixed[k] = static_cast<int>(std::lround(white[k] + t * (end[k] - white[k])));
  return hex(mixed);
}

// The grid of the lower triangle as one path, so that cells of negligible
// elements still show.
std::string grid_path(int n, int left, int top) {
  std::ostringstream d;
  // Horizontal line k is the bottom of row k and spans the k+1 cells of the row below, capped at n
  // for the bottom edge. Vertical line k is the right edge of column k, which first appears in row
  // k. For n = 2 the horizontals span 1, 2 and 2 cells, and the last vertical starts one cell
  // down.
  for (int k = 0; k <= n; ++k) d << 'M' << left << ',' << top + k * cell << 'h' << std::min(k + 1, n) * cell;
  for (int k = 0; k <= n; ++k)
    d << 'M' << left + k * cell << ',' << top + std::max(k - 1, 0) * cell << 'V' << top + n * cell;
  return d.str();
}

}  // namespace

std::string svg_heat_map(const BasisSet& set, const ReadListing& op, const std::string& title) {
  const int n = static_cast<int>(set.orbits.size());
  std::vector<std::string> labels;
  std::size_t longest = 0;
  for (const Orbit& o : set.orbits) {
    labels.push_back(orbit_label(o));
    longest = std::max(longest, labels.back().size());
  }
  // The largest finite magnitude among the entries; it becomes 1 when there are none or all are
  // zero, so colour_of never divides by zero.
  double scale = 0.0;
  for (const Entry& e : op.entries)
    if (std::isfinite(e.value)) scale = std::max(scale, std::fabs(e.value));
  if (scale == 0.0) scale = 1.0;

  // Label room is estimated from byte count times char_width, and the same room serves the row
  // labels on the left and the rotated column labels above.
  const int label_extent = static_cast<int>(longest) * char_width + margin;
  const int left = margin + label_extent;
  const int top = title_height + label_extent;
  const int legend_left = left + n * cell + 3 * margin;
  // Room to the right of the legend bar for its ±scale texts, taken as twelve characters.
  const int width = legend_left + legend_width + 12 * char_width + margin;
  // The legend's height is included so a small matrix still leaves room for the whole bar.
  const int height = top + std::max(n * cell, legend_height) + 2 * margin;

  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << ' ' << height
      << "\" font-family=\"monospace\" font-size=\"11\">\n"
      // An opaque canvas first: a viewer's dark background would otherwise
      // show through the white of zero and behind the black labels.
      << "<rect x=\"0\" y=\"0\" width=\"" << width << "\" height=\"" << height << "\" fill=\"" << hex(white) << "\"/>\n"
      << "<defs><linearGradient id=\"scale\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
      << "<stop offset=\"0\" stop-color=\"" << hex(positive) << "\"/>"
      << "<stop offset=\"0.5\" stop-color=\"" << hex(white) << "\"/>"
      << "<stop offset=\"1\" stop-color=\"" << hex(negative) << "\"/>"
      << "</linearGradient></defs>\n"
      << "<text x=\"" << margin << "\" y=\"" << 2 * margin << "\" font-size=\"13\">" << escaped(title) << "</text>\n";

  svg << "<g text-anchor=\"end\">\n";
  for (int i = 0; i < n; ++i)
    svg << "<text x=\"" << left - 4 << "\" y=\"" << top + i * cell + half_cell + 4 << "\">"
        << escaped(labels[static_cast<std::size_t>(i)]) << "</text>\n";
  svg << "</g>\n<g>\n";
  for (int j = 0; j < n; ++j) {
    const int x = left + j * cell + half_cell + 4;
    const int y = top - 4;
    // Rotating by -90 about the anchor turns each label upward from just above the grid, and the
    // +4 on x does the baseline's job here.
    svg << "<text x=\"" << x << "\" y=\"" << y << "\" transform=\"rotate(-90 " << x << ' ' << y << ")\">"
        << escaped(labels[static_cast<std::size_t>(j)]) << "</text>\n";
  }
  svg << "</g>\n";

  // The grid is drawn before the cells, so listed cells paint over their lines.
  svg << "<path d=\"" << grid_path(n, left, top) << "\" fill=\"none\" stroke=\"#dddddd\" stroke-width=\"1\"/>\n";
  svg << "<g stroke=\"none\">\n";
  for (const Entry& e : op.entries) {
    std::ostringstream tooltip;
    // Row and column are 1-based and must lie in 1..n, since they index labels and place the rect
    // directly.
    tooltip << '(' << e.row << ", " << e.column << ") " << labels[static_cast<std::size_t>(e.row - 1)] << " | "
            << labels[static_cast<std::size_t>(e.column - 1)] << ": " << shortest_text(e.value);
    svg << "<rect x=\"" << left + (e.column - 1) * cell << "\" y=\"" << top + (e.row - 1) * cell << "\" width=\""
        << cell << "\" height=\"" << cell << "\" fill=\"" << colour_of(e.value, scale) << "\"><title>"
        << escaped(tooltip.str()) << "</title></rect>\n";
  }
  svg << "</g>\n";

  // The bar's gradient runs positive at the top, white midway and negative at the bottom, matching
  // the three texts placed at its top, middle and bottom.
  svg << "<path d=\"M" << legend_left << ',' << top << 'h' << legend_width << 'v' << legend_height << 'h'
      << -legend_width << "z\" fill=\"url(#scale)\" stroke=\"#999999\"/>\n"
      << "<g>\n";
  const int text_x = legend_left + legend_width + 4;
  svg << "<text x=\"" << text_x << "\" y=\"" << top + 8 << "\">+" << escaped(shortest_text(scale)) << "</text>\n"
      << "<text x=\"" << text_x << "\" y=\"" << top + legend_height / 2 + 4 << "\">0</text>\n"
      << "<text x=\"" << text_x << "\" y=\"" << top + legend_height << "\">-" << escaped(shortest_text(scale))
      << "</text>\n"
      << "</g>\n</svg>\n";
  return svg.str();
}

}  // namespace spme
