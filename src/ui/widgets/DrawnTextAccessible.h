#pragma once

#include <QAccessibleWidget>

class DrawnText;

// The accessible face of a widget that is a DrawnText. A widget inside a
// window is read as a label: the role the widget names (read-only text by
// default) and what it shows as its name, unless an accessible name was set
// explicitly; the tooltip stays its description, as for any widget. A window
// (the hall's board) stays a window named by its title, and what it shows is
// its one label-like child after its child widgets.
//
// Qt's accessibility cache owns every interface; install() only registers the
// factory, once however often it is called.
class DrawnTextAccessible : public QAccessibleWidget {
 public:
  // Registers the factory; the constructor of every DrawnText widget calls it.
  static void install();
  // Tells assistive technology that what widget shows has changed. Does
  // nothing while none is listening.
  static void textChanged(QWidget* widget);

  // widget must be a DrawnText (the factory makes sure of it).
  explicit DrawnTextAccessible(QWidget* widget);
  ~DrawnTextAccessible() override;

  QString text(QAccessible::Text t) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

 private:
  // The window's text child; null for a widget inside a window.
  QAccessibleInterface* textChild() const;
  // The widget as what it shows; null once it is being destroyed.
  const DrawnText* drawn() const;

  mutable QAccessible::Id textChild_ = 0;
};
