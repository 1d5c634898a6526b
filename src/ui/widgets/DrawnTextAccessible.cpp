/*
 * Gives widgets that paint their own text an accessible interface, so that assistive technology
 * can read it. The installed factory answers only for a QWidget that is also a DrawnText. Inside a
 * window the interface itself carries the drawn text as its name; a top-level window gets an extra
 * WindowText child for it instead. No text is stored here: each query asks the widget again, and
 * textChanged only announces that the name is new.
 */
#include "widgets/DrawnTextAccessible.h"

#include <QPointer>
#include <QWidget>

#include "widgets/DrawnText.h"

namespace {

const DrawnText* drawnOf(QObject* object) {
  // During ~QWidget the object is no DrawnText any more: null then.
  return dynamic_cast<const DrawnText*>(object);
}

QAccessibleInterface* create(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  // Null declines the object, which leaves it to Qt's other factories.
  if (widget == nullptr || drawnOf(widget) == nullptr) return nullptr;
  return new DrawnTextAccessible(widget);
}

// What a window shows, as a label inside it: it has no widget of its own,
// so it lives in the accessibility cache under the id its window keeps.
class WindowText : public QAccessibleInterface {
 public:
  explicit WindowText(QWidget* window) : window_(window) {}

  // The guarded pointer turns null with the window, and the cast fails once its DrawnText part is
  // gone, so an interface still held by then reports itself invalid.
  bool isValid() const override { return drawnOf(window_.data()) != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    const DrawnText* d = drawnOf(window_.data());
    return d != nullptr && t == QAccessible::Name ? d->drawnText() : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!window_) return {};
    return QRect(window_->mapToGlobal(QPoint(0, 0)), window_->size());
  }
  QAccessible::Role role() const override {
    const DrawnText* d = drawnOf(window_.data());
    return d != nullptr ? d->drawnRole() : QAccessible::StaticText;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    s.invisible = !window_ || !window_->isVisible();
    return s;
  }

 private:
  QPointer<QWidget> window_;
};

}  // namespace

void DrawnTextAccessible::install() {
  // Qt ignores a factory it already has.
  QAccessible::installFactory(&create);
}

void DrawnTextAccessible::textChanged(QWidget* widget) {
  if (widget == nullptr || !QAccessible::isActive()) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  if (auto* own = dynamic_cast<DrawnTextAccessible*>(iface)) {
    // A window's own name is its title, so the event has to come from the child whose name is the
    // drawn text; it is created here if nothing has asked for it yet.
    if (QAccessibleInterface* text = own->textChild()) iface = text;
  }
  if (iface == nullptr) return;
  QAccessibleEvent event(iface, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

// For a widget inside a window the cast is used unchecked, so the widget must already be a
// DrawnText when its interface is made.
DrawnTextAccessible::DrawnTextAccessible(QWidget* widget)
    : QAccessibleWidget(widget,
                        widget->isWindow() ? QAccessible::Window : drawnOf(widget)->drawnRole()) {}

DrawnTextAccessible::~DrawnTextAccessible() {
  // The child was registered by hand under its own id, so it is removed together with its window's
  // interface; 0 means it was never created.
  if (textChild_ != 0) QAccessible::deleteAccessibleInterface(textChild_);
}

const DrawnText* DrawnTextAccessible::drawn() const {
  return isValid() ? drawnOf(widget()) : nullptr;
}

QString DrawnTextAccessible::text(QAccessible::Text t) const {
  // A window is named by its title; an explicit accessible name wins, as on a label.
  if (t != QAccessible::Name || widget()->isWindow() || !widget()->accessibleName().isEmpty())
    return QAccessibleWidget::text(t);
  const DrawnText* d = drawn();
  return d != nullptr ? d->drawnText() : QString();
}

QAccessibleInterface* DrawnTextAccessible::textChild() const {
  if (!widget()->isWindow()) return nullptr;
  // Created on first request and kept by id, so later calls give the same child, which
  // indexOfChild relies on to recognise it.
  if (textChild_ == 0)
    textChild_ = QAccessible::registerAccessibleInterface(new WindowText(widget()));
  return QAccessible::accessibleInterface(textChild_);
}

int DrawnTextAccessible::childCount() const {
  // Counted even before the text child exists; child() creates it on demand.
  return QAccessibleWidget::childCount() + (widget()->isWindow() ? 1 : 0);
}

QAccessibleInterface* DrawnTextAccessible::child(int index) const {
  const int widgets = QAccessibleWidget::childCount();
  // With two child widgets, indexes 0 and 1 are the widgets, 2 is the text and childCount is 3.
  if (index == widgets && widget()->isWindow()) return textChild();
  return QAccessibleWidget::child(index);
}

int DrawnTextAccessible::indexOfChild(const QAccessibleInterface* child) const {
  // While the id is 0 no text child exists, so the argument cannot be it and none is created just
  // to compare.
  if (child != nullptr && textChild_ != 0 && child == QAccessible::accessibleInterface(textChild_))
    return QAccessibleWidget::childCount();
  return QAccessibleWidget::indexOfChild(child);
}
