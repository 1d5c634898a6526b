#pragma once

#include <QImage>
#include <QString>
#include <QXmlStreamAttributes>
#include <vector>

class QPainter;

namespace buzzpdf {

// A small SVG painter for the reports' own charts, where Qt Svg is not at
// hand (the Windows Qt has none): the root's width, height and viewBox, and
// line, polyline, polygon, rect, circle, path (absolute M, L, H, V, Z), text
// and g, with stroke, fill, stroke-width, opacity, font-size, font-weight
// and text-anchor as attributes or in style. Anything else is skipped, so a
// chart it does not know comes out with parts missing, never garbled.
class SvgSketch {
 public:
  // Reads one <svg> element; a text that is not one gives an empty sketch.
  static SvgSketch parse(const QString& svg);

  // The size the page gives the chart, in CSS pixels; 0 when unknown.
  double width() const { return width_; }
  double height() const { return height_; }
  // Paints the chart in its own size (width() by height()) with its top-left
  // corner at the painter's origin; the painter's transform scales it. On a
  // PDF its lines stay lines and its words text.
  void paint(QPainter& painter) const;
  // The chart on white, scale times its size.
  QImage render(double scale) const;

 private:
  struct Shape {
    QString kind;
    QXmlStreamAttributes attrs;  // its own and those it inherits from its groups
    QString text;
  };
  void draw(QPainter& p, const Shape& s) const;

  double width_ = 0;
  double height_ = 0;
  double viewX_ = 0, viewY_ = 0, viewW_ = 0, viewH_ = 0;
  std::vector<Shape> shapes_;
};

}  // namespace buzzpdf
