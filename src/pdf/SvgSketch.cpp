/*
 * Reads a small part of SVG into a flat list of shapes and paints them with QPainter. parse folds
 * each group's attributes into the elements inside it, so a shape carries what it inherits and no
 * tree is kept. The attributes stay as text until draw turns them into a pen, a brush and
 * coordinates. paint maps the viewBox to the sketch's size before drawing, and render does the
 * same onto a white image.
 */
#include "SvgSketch.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace buzzpdf {

namespace {

double number(const QString& s) {
  // "12px", "12.5" — the unit is the chart's own pixel.
  static const QRegularExpression lead(
      QStringLiteral("^\\s*([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)"));
  // Only the start of the text counts, and text without a leading number gives 0: "12.5px" is
  // 12.5, "auto" is 0. Callers cannot tell that from a real 0.
  const QRegularExpressionMatch m = lead.match(s);
  return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

std::vector<double> numbers(const QString& s) {
  std::vector<double> out;
  static const QRegularExpression num(QStringLiteral("[-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?"));
  // What stands between the numbers is ignored, so commas, spaces or a bare sign all part them:
  // "10,20 30-5" gives 10, 20, 30, -5.
  for (auto it = num.globalMatch(s); it.hasNext();) out.push_back(it.next().captured().toDouble());
  return out;
}

// An attribute, or the same property in style="a: b; c: d".
QString prop(const QXmlStreamAttributes& a, const QString& name) {
  // The style is searched first, so its value beats a plain attribute of the same name, as in CSS.
  const QString style = a.value(QStringLiteral("style")).toString();
  for (const QString& part : style.split(QLatin1Char(';'))) {
    const qsizetype colon = part.indexOf(QLatin1Char(':'));
    // Parts without a name before a colon are passed over, such as the empty one after a closing
    // semicolon.
    if (colon > 0 && part.left(colon).trimmed() == name) return part.mid(colon + 1).trimmed();
  }
  return a.value(name).toString();
}

// An absent or unreadable colour gives the fallback, while "none" gives full transparency, which
// draw turns into no pen or no brush.
QColor colour(const QString& s, const QColor& fallback) {
  if (s.isEmpty()) return fallback;
  if (s == QLatin1String("none") || s == QLatin1String("transparent")) return Qt::transparent;
  const QColor c = QColor::fromString(s);
  return c.isValid() ? c : fallback;
}

QPolygonF points(const QString& s) {
  const std::vector<double> v = numbers(s);
  QPolygonF poly;
  // A last number without a partner is dropped: five numbers make two points.
  for (std::size_t i = 0; i + 1 < v.size(); i += 2) poly << QPointF(v[i], v[i + 1]);
  return poly;
}

// Numbers gather in args until the next command letter, when flush draws the command they belong
// to. at remembers the current point for H and V, which give one coordinate only: "M10 20 H50 V5"
// draws to (50, 20) and then to (50, 5).
QPainterPath pathOf(const QString& d) {
  QPainterPath path;
  static const QRegularExpression token(
      QStringLiteral("[MLHVZmlhvz]|[-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?"));
  QChar cmd;
  std::vector<double> args;
  QPointF at;
  const auto flush = [&] {
    std::size_t i = 0;
    const QChar c = cmd.toUpper();
    if (c == QLatin1Char('M') || c == QLatin1Char('L')) {
      // Only the first pair after M moves; further pairs are lines, as SVG has it. "M0 0 10 0 10
      // 5" is one move and two lines.
      for (bool first = true; i + 1 < args.size(); i += 2, first = false) {
        at = QPointF(args[i], args[i + 1]);
        if (c == QLatin1Char('M') && first) {
          path.moveTo(at);
        } else {
          path.lineTo(at);
        }
      }
    } else if (c == QLatin1Char('H')) {
      for (; i < args.size(); ++i) path.lineTo(at = QPointF(args[i], at.y()));
    } else if (c == QLatin1Char('V')) {
      for (; i < args.size(); ++i) path.lineTo(at = QPointF(at.x(), args[i]));
    } else if (c == QLatin1Char('Z')) {
      path.closeSubpath();
    }
    // Cleared for undrawn commands as well, or their numbers would be taken for the next
    // command's.
    args.clear();
  };
  for (auto it = token.globalMatch(d); it.hasNext();) {
    const QString t = it.next().captured();
    if (t.size() == 1 && t[0].isLetter()) {
      // Must come before cmd changes, since the gathered numbers belong to the command before this
      // letter.
      flush();
      // Relative commands are not drawn: the reports write absolute ones.
      cmd = t[0].isUpper() ? t[0] : QChar();
    } else {
      args.push_back(t.toDouble());
    }
  }
  // No letter follows the last command, so it is drawn here.
  flush();
  return path;
}

}  // namespace

SvgSketch SvgSketch::parse(const QString& svg) {
  SvgSketch s;
  QXmlStreamReader xml(svg);
  // Each level already holds the attributes of the groups around it, so the top one is all an
  // element needs.
  std::vector<QXmlStreamAttributes> groups;
  bool inRoot = false;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType t = xml.readNext();
    if (t == QXmlStreamReader::EndElement) {
      if (xml.name() == QLatin1String("g") && !groups.empty()) groups.pop_back();
      continue;
    }
    if (t != QXmlStreamReader::StartElement) continue;
    const QString kind = xml.name().toString();
    QXmlStreamAttributes attrs = groups.empty() ? QXmlStreamAttributes() : groups.back();
    for (const QXmlStreamAttribute& a : xml.attributes()) {
      // The element's own value wins over its group's.
      QXmlStreamAttributes merged;
      // Copies all but the attribute being replaced. A group with fill="red" and font-size="10"
      // around an element with fill="blue" leaves font-size="10" and fill="blue".
      for (const QXmlStreamAttribute& old : attrs)
        if (old.qualifiedName() != a.qualifiedName()) merged.append(old);
      merged.append(a);
      attrs = merged;
    }
    if (!inRoot) {
      if (kind != QLatin1String("svg")) return {};
      inRoot = true;
      const std::vector<double> box =
          numbers(xml.attributes().value(QStringLiteral("viewBox")).toString());
      s.width_ = number(xml.attributes().value(QStringLiteral("width")).toString());
      s.height_ = number(xml.attributes().value(QStringLiteral("height")).toString());
      // The viewBox also stands in for a missing size: "0 0 400 200" without width and height
      // gives a sketch of 400 by 200.
      if (box.size() == 4) {
        s.viewX_ = box[0];
        s.viewY_ = box[1];
        s.viewW_ = box[2];
        s.viewH_ = box[3];
        if (s.width_ <= 0) s.width_ = box[2];
        if (s.height_ <= 0) s.height_ = box[3];
      } else {
        // Without a viewBox one unit is one pixel of the sketch.
        s.viewW_ = s.width_;
        s.viewH_ = s.height_;
      }
      continue;
    }
    if (kind == QLatin1String("g")) {
      groups.push_back(attrs);
      continue;
    }
    // Elements of any other kind are stored too; draw paints nothing for a kind it does not know.
    Shape shape{kind, attrs, {}};
    if (kind == QLatin1String("text")) {
      // Reads on to the closing tag, so the words of nested elements join this text and do not
      // become shapes of their own. Runs of white space shrink to one space.
      shape.text = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
    }
    s.shapes_.push_back(std::move(shape));
  }
  // Broken XML keeps the shapes read before the error; only when there are none is the result
  // empty.
  if (xml.hasError() && s.shapes_.empty()) return {};
  return s;
}

void SvgSketch::paint(QPainter& painter) const {
  // Both are divided by below.
  if (viewW_ <= 0 || viewH_ <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // QPainter applies the later call to the coordinates first, so the origin is taken off in
  // viewBox units and the result is scaled. With viewBox "10 0 100 50" and a width of 200, x = 60
  // lands on (60 - 10) * 2 = 100.
  painter.scale(width_ / viewW_, height_ / viewH_);
  painter.translate(-viewX_, -viewY_);
  for (const Shape& s : shapes_) draw(painter, s);
  painter.restore();
}

QImage SvgSketch::render(double scale) const {
  // At least one pixel each way, as a QPainter cannot paint on an empty image.
  QImage image(qMax(1, qRound(width_ * scale)), qMax(1, qRound(height_ * scale)),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.scale(scale, scale);
  paint(p);
  return image;
}

void SvgSketch::draw(QPainter& p, const Shape& s) const {
  const QXmlStreamAttributes& a = s.attrs;
  const auto num = [&a](const char* name) {
    return number(a.value(QLatin1String(name)).toString());
  };
  const bool isText = s.kind == QLatin1String("text");
  const bool isLine = s.kind == QLatin1String("line") || s.kind == QLatin1String("polyline");
  // SVG's defaults: filled black, no stroke; a line or polyline shows its stroke only.
  QColor fill = colour(prop(a, QStringLiteral("fill")), isLine ? Qt::transparent : Qt::black);
  QColor stroke = colour(prop(a, QStringLiteral("stroke")), Qt::transparent);
  const QString opacity = prop(a, QStringLiteral("opacity"));
  const QString fillOpacity = prop(a, QStringLiteral("fill-opacity"));
  if (!opacity.isEmpty()) {
    // Opacities multiply: opacity 0.5 with fill-opacity 0.4 leaves the fill at 0.2 and the stroke
    // at 0.5.
    fill.setAlphaF(fill.alphaF() * number(opacity));
    stroke.setAlphaF(stroke.alphaF() * number(opacity));
  }
  if (!fillOpacity.isEmpty()) fill.setAlphaF(fill.alphaF() * number(fillOpacity));
  const QString widthText = prop(a, QStringLiteral("stroke-width"));
  // The width is in viewBox units, because the painter is already scaled.
  QPen pen(stroke, widthText.isEmpty() ? 1.0 : number(widthText));
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(stroke.alpha() == 0 ? QPen(Qt::NoPen) : pen);
  p.setBrush(fill.alpha() == 0 ? QBrush(Qt::NoBrush) : QBrush(fill));

  if (s.kind == QLatin1String("line")) {
    p.drawLine(QPointF(num("x1"), num("y1")), QPointF(num("x2"), num("y2")));
  } else if (s.kind == QLatin1String("polyline")) {
    p.drawPolyline(points(a.value(QStringLiteral("points")).toString()));
  } else if (s.kind == QLatin1String("polygon")) {
    p.drawPolygon(points(a.value(QStringLiteral("points")).toString()));
  } else if (s.kind == QLatin1String("rect")) {
    p.drawRect(QRectF(num("x"), num("y"), num("width"), num("height")));
  } else if (s.kind == QLatin1String("circle")) {
    const double r = num("r");
    p.drawEllipse(QPointF(num("cx"), num("cy")), r, r);
  } else if (s.kind == QLatin1String("path")) {
    p.drawPath(pathOf(a.value(QStringLiteral("d")).toString()));
  } else if (isText && !s.text.isEmpty()) {
    QFont font(QStringLiteral("Liberation Sans"));
    const QString size = prop(a, QStringLiteral("font-size"));
    // QFont takes only whole pixel sizes above zero, so 12.4 becomes 12 and 0.3 becomes 1.
    font.setPixelSize(qMax(1, qRound(size.isEmpty() ? 12.0 : number(size))));
    const QString weight = prop(a, QStringLiteral("font-weight"));
    // Weights come as words or numbers; "bold" reads as 0 in number, hence the separate test.
    font.setBold(weight == QLatin1String("bold") || number(weight) >= 600);
    p.setFont(font);
    // QPainter draws text with the pen, so the fill colour has to replace the stroke's pen set
    // above.
    p.setPen(fill.alpha() == 0 ? Qt::black : fill);
    // Measured as the device draws it: a PDF's words are not hinted as a screen's.
    const double w = QFontMetricsF(font, p.device()).horizontalAdvance(s.text);
    const QString anchor = prop(a, QStringLiteral("text-anchor"));
    // x is where the anchor stands, while drawText wants the left end. For a text 40 wide at x =
    // 100, "middle" starts at 80 and "end" at 60.
    double x = num("x");
    if (anchor == QLatin1String("middle")) x -= w / 2;
    if (anchor == QLatin1String("end")) x -= w;
    // The point form of drawText puts the baseline at y, which is what SVG's y means.
    p.drawText(QPointF(x, num("y")), s.text);
  }
}

}  // namespace buzzpdf
