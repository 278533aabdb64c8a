// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A small SVG writer for the guide's plots: fixed font and sizes, numbers with two decimals,
// nothing that changes from run to run, so the same data always gives the same bytes.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace guide {

enum class Anchor { Start, Middle, End };

class Svg {
 public:
  Svg(double width, double height);
  void Line(double x1, double y1, double x2, double y2, std::string_view stroke, double width = 1,
            bool dashed = false);
  void Rect(double x, double y, double w, double h, std::string_view fill, std::string_view stroke = "none");
  void Polyline(const std::vector<std::pair<double, double>>& points, std::string_view stroke, double width = 1);
  void Text(double x, double y, std::string_view text, double size = 12, Anchor anchor = Anchor::Start,
            std::string_view fill = "#222");
  void Save(const std::string& path) const;  // throws std::runtime_error when it cannot

 private:
  std::string body_;
  double width_, height_;
};

std::string Number(double value);  // "12.5", "3", "-0.25"
std::string Fixed(double value, int decimals);  // "4.50" with 2

// A rectangle of the picture that data ranges map onto, y growing upwards unless flipped.
struct PlotArea {
  double left, top, width, height;
  double x_min, x_max, y_min, y_max;
  bool y_down = false;  // screen rows: 0 at the top
  double X(double x) const { return left + (x - x_min) / (x_max - x_min) * width; }
  double Y(double y) const {
    const double f = (y - y_min) / (y_max - y_min);
    return y_down ? top + f * height : top + height - f * height;
  }
  // The frame, ticks every `x_step` and `y_step`, and the axes' names.
  void Axes(Svg& svg, double x_step, double y_step, std::string_view x_name, std::string_view y_name) const;
};

}  // namespace guide
