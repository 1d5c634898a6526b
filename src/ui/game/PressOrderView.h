#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "engine/PressOrderText.h"
#include "widgets/DrawnText.h"

// The press order on the game page, in the free space under "Сбросить": a
// heading, then one entry per event of the question. Every entry's gap and
// the team a draw chose are always drawn whole. To fit, an entry wraps onto
// further lines (indented), the font shrinks down to kMinPixels, and only then
// are names wider than a line shortened with "…"; as a last resort each entry
// takes one line (a draw two: the names, then the draw and its choice), its
// names shortened in the middle, and entries that still do not fit are left
// out for a closing "…". Assistive technology reads the heading and every
// entry whole as the view's text, as a label's; the tooltip has the same.
class PressOrderView : public QWidget, public DrawnText {
  Q_OBJECT
 public:
  static constexpr int kMinPixels = 9;

  explicit PressOrderView(QWidget* parent = nullptr);

  // heading: shown above the entries; nothing at all is shown without entries.
  void setEntries(const QString& heading, const std::vector<buzz::PressLine>& entries);

  // What is drawn, line by line, and how: tests read these.
  const QStringList& shownLines() const { return lines_; }
  // Left offset of each shown line, in pixels (continuation lines are indented).
  const std::vector<int>& lineIndents() const { return indents_; }
  const QFont& shownFont() const { return shownFont_; }
  // Every entry as one text, for the tooltip and for tests.
  QString fullText() const;
  // DrawnText: fullText().
  QString drawnText() const override { return fullText(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layOut();
  // Wraps every entry at font, shortening names wider than a line if shorten;
  // false when a word does not fit a line or the lines do not fit the height.
  bool wrapAll(const QFont& font, bool shorten);
  void oneLineEach(const QFont& font);
  void addLine(const QString& text, int indent);

  QString heading_;
  std::vector<buzz::PressLine> entries_;
  QFont shownFont_;
  QStringList lines_;
  std::vector<int> indents_;
};
