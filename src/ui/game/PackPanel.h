#pragma once

#include <QWidget>

#include "engine/FactListener.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;
namespace buzz {
class Console;
struct CommandResult;
}  // namespace buzz

// The question pack on the quiz master's screen: the round's grid (theme
// names whole, wrapped; a cell per price, played ones dark and not
// clickable), the rounds, or the list's "Вопрос" and "Показать вопрос"; the
// question on play with what only the quiz master sees (the answer, the
// comments, the sources, what the console cannot carry), the stake, the team
// a secret or stake question goes to, and whether the hall's screen shows the
// answer. A view of the facts: every click is a console command naming what
// it saw, and a refusal is shown under the grid. console must outlive it.
class HallMedia;

class PackPanel : public QWidget, public buzz::FactListener {
  Q_OBJECT
 public:
  explicit PackPanel(buzz::Console& console, QWidget* parent = nullptr);
  ~PackPanel() override;

  void onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) override;
  // Shows the question's sound as media plays it ("Звучит: ..."); not owned,
  // must outlive the panel; null: no line.
  void setHallMedia(HallMedia* media);

 private:
  void showSound();
  void redraw(const buzz::GameSnapshot& now);
  void rebuildGrid(const buzz::GameSnapshot& now);
  void tell(const buzz::CommandResult& r);

  buzz::Console& console_;
  QLabel* title_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* question_ = nullptr;  // a list's "Вопрос"
  QPushButton* reveal_ = nullptr;
  QWidget* gridHost_ = nullptr;
  QGridLayout* grid_ = nullptr;
  QLabel* hall_ = nullptr;
  QLabel* answer_ = nullptr;
  QLabel* notes_ = nullptr;
  QCheckBox* toHall_ = nullptr;
  QSpinBox* stake_ = nullptr;
  QPushButton* enterStake_ = nullptr;
  QComboBox* team_ = nullptr;
  QPushButton* give_ = nullptr;
  QLabel* refusal_ = nullptr;
  QLabel* sound_ = nullptr;
  HallMedia* media_ = nullptr;
  bool drawing_ = false;
};
