// SPDX-License-Identifier: GPL-2.0-or-later
#include "svg.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace guide {

// Builds an SVG picture as text. Each drawing call appends an element to one body string, so later
// shapes paint over earlier ones, and Save wraps that body in the root element. PlotArea::Axes
// maps data values to picture positions and draws through the same calls.
std::string Number(double value) {
  char text[32];
  // Rounding first sends exact halves away from zero: 0.125 becomes 12.5, then 13, then 0.13,
  // where printf alone may give 0.12.
  std::snprintf(text, sizeof text, "%.2f", std::round(value * 100.0) / 100.0);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  // Stripping zeros stops at the point, so 100.00 becomes "100." and then "100", keeping its own
  // zeros.
  if (out.back() == '.') out.pop_back();
  // A small negative such as -0.001 rounds to "-0.00" and is stripped to "-0".
  return out == "-0" ? "0" : out;
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

namespace {

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

Svg::Svg(double width, double height) : width_(width), height_(height) {}

void Svg::Line(double x1, double y1, double x2, double y2, std::string_view stroke, double width, bool dashed) {
  body_ += "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) + "\" y2=\"" +
           Number(y2) + "\" stroke=\"" + std::string(stroke) + "\" stroke-width=\"" + Number(width) + "\"" +
           (dashed ? " stroke-dasharray=\"4 3\"" : "") + "/>\n";
}

void Svg::Rect(double x, double y, double w, double h, std::string_view fill, std::string_view stroke) {
  body_ += "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(w) + "\" height=\"" +
           Number(h) + "\" fill=\"" + std::string(fill) + "\" stroke=\"" + std::string(stroke) + "\"/>\n";
}

void Svg::Polyline(const std::vector<std::pair<double, double>>& points, std::string_view stroke, double width) {
  body_ += "<polyline fill=\"none\" stroke=\"" + std::string(stroke) + "\" stroke-width=\"" + Number(width) +
           "\" points=\"";
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i) body_ += ' ';
    body_ += Number(points[i].first) + "," + Number(points[i].second);
  }
  body_ += "\"/>\n";
}

void Svg::Text(double x, double y, std::string_view text, double size, Anchor anchor, std::string_view fill) {
  // Indexed by the Anchor value, so the order must match the enum.
  constexpr const char* kAnchors[] = {"start", "middle", "end"};
  body_ += "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" font-size=\"" + Number(size) +
           "\" text-anchor=\"" + kAnchors[static_cast<int>(anchor)] + "\" fill=\"" + std::string(fill) + "\">" +
           Escaped(text) + "</text>\n";
}

void Svg::Save(const std::string& path) const {
  // Binary mode keeps "\n" as one byte on Windows too.
  std::ofstream out(path, std::ios::binary);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Number(width_) << "\" height=\""
      << Number(height_) << "\" viewBox=\"0 0 " << Number(width_) << ' ' << Number(height_)
      << "\" font-family=\"DejaVu Sans Mono, monospace\">\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n"
      << body_ << "</svg>\n";
  // Flushing pushes out buffered text so that late write errors show here; a failed open also ends
  // up here.
  if (!out.flush()) throw std::runtime_error(path + ": cannot write");
}

// Ticks and labels lie outside the frame, so the caller must leave margins, with the x name's
// baseline 32 below it.
void PlotArea::Axes(Svg& svg, double x_step, double y_step, std::string_view x_name, std::string_view y_name) const {
  svg.Rect(left, top, width, height, "none", "#444");
  // Starts at the first multiple of the step not below x_min: 3 with step 5 gives 5. The 1e-9
  // keeps the last tick when repeated addition lands just above x_max. Steps must be positive.
  for (double x = std::ceil(x_min / x_step) * x_step; x <= x_max + 1e-9; x += x_step) {
    svg.Line(X(x), top + height, X(x), top + height + 4, "#444");
    svg.Text(X(x), top + height + 16, Number(x), 11, Anchor::Middle);
  }
  for (double y = std::ceil(y_min / y_step) * y_step; y <= y_max + 1e-9; y += y_step) {
    svg.Line(left - 4, Y(y), left, Y(y), "#444");
    // Text is placed by its baseline, so 4 down roughly centres the label on its tick.
    svg.Text(left - 6, Y(y) + 4, Number(y), 11, Anchor::End);
  }
  svg.Text(left + width / 2, top + height + 32, x_name, 12, Anchor::Middle);
  svg.Text(left, top - 8, y_name, 12, Anchor::Start);
}

}  // namespace guide
