#include "log/ProtocolPage.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>

#include "console/Console.h"
#include "log/ScoreLogError.h"
#include "text/Cp1251.h"
#include "widgets/DialogUnits.h"
#include "widgets/ErrorBox.h"
#include "widgets/OpenModal.h"

using buzzui::duRect;

namespace {

// The editor's text with CR LF between lines. The document's raw text is used,
// not toPlainText(), which would turn a no-break space (a Windows-1251
// character, 0xA0) into an ordinary space behind the quiz master's back.
QString editorTextWithCrLf(const QPlainTextEdit& editor) {
  QString text = editor.document()->toRawText();
  QString out;
  out.reserve(text.size() + text.size() / 16);
  for (QChar c : text) {
    switch (c.unicode()) {
      case QChar::ParagraphSeparator:
      case QChar::LineSeparator:  // Shift+Enter: a line break all the same
        out += QStringLiteral("\r\n");
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Where the first character Windows-1251 cannot hold sits: 1-based line and the
// character; line 0 when every character can be written.
std::pair<int, QString> firstUnwritable(const QString& text) {
  int line = 1;
  for (char32_t cp : text.toUcs4()) {
    if (cp == U'\n') ++line;
    if (!buzz::cp1251Represents(cp)) return {line, QString::fromUcs4(&cp, 1)};
  }
  return {0, QString()};
}

}  // namespace

ProtocolPage::ProtocolPage(buzz::Console& console, QWidget* parent)
    : QWidget(parent), console_(console) {
  setObjectName(QStringLiteral("logPage"));
  setMinimumSize(buzzui::duX(354), buzzui::duY(214));

  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName(QStringLiteral("logEditor"));
  editor_->setGeometry(duRect(7, 7, 340, 162));
  // One log line per editor line: no wrapping, Enter breaks the line, Tab
  // moves on to the buttons as in a dialog.
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor_->setTabChangesFocus(true);
  editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  currentScore_ = new QPushButton(tr("Текущий счет"), this);
  currentScore_->setObjectName(QStringLiteral("currentScore"));
  currentScore_->setGeometry(duRect(16, 176, 58, 14));
  connect(currentScore_, &QPushButton::clicked, this, [this] { OnCurrentScore(); });

  save_ = new QPushButton(tr("Сохранить"), this);
  save_->setObjectName(QStringLiteral("saveLog"));
  save_->setGeometry(duRect(82, 176, 55, 14));
  connect(save_, &QPushButton::clicked, this, [this] { OnSaveLog(); });
}

ProtocolPage::~ProtocolPage() = default;

bool ProtocolPage::OnSetActive() {
  showLog();
  return true;
}

bool ProtocolPage::hasUnsavedEdits() const {
  return editor_->document()->isModified();
}

void ProtocolPage::settleEdits(std::function<void(bool)> then) {
  if (!hasUnsavedEdits()) {
    then(true);
    return;
  }
  auto* box = new QMessageBox(QMessageBox::Question, tr("Протокол"),
                              tr("Сохранить изменения протокола?"), QMessageBox::NoButton, this);
  box->setObjectName(QStringLiteral("protocolQuestion"));
  QPushButton* save = box->addButton(tr("Сохранить"), QMessageBox::AcceptRole);
  QPushButton* discard = box->addButton(tr("Не сохранять"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box->addButton(tr("Отмена"), QMessageBox::RejectRole);
  save->setObjectName(QStringLiteral("save"));
  discard->setObjectName(QStringLiteral("discard"));
  cancel->setObjectName(QStringLiteral("cancel"));
  // Enter keeps the work; Esc and the close box keep the page.
  box->setDefaultButton(save);
  box->setEscapeButton(cancel);
  openBox(box, this, [this, save, discard, then = std::move(then)](QAbstractButton* clicked) {
    if (clicked == save) {
      then(saveEdits());
    } else if (clicked == discard) {
      // The text goes with the next showing, which reads the file again.
      editor_->document()->setModified(false);
      then(true);
    } else {
      then(false);
    }
  });
}

void ProtocolPage::showLog() {
  editor_->clear();
  editor_->document()->setModified(false);
  std::string utf8;
  try {
    utf8 = console_.readProtocol();
  } catch (const buzz::ScoreLogError& e) {
    // An editor that could not be filled must not be saved: an empty or stale
    // text would replace the whole log. Saving comes back with the next good read.
    save_->setEnabled(false);
    editor_->setReadOnly(true);
    openScoreLogError(this, e);
    return;
  }
  save_->setEnabled(true);
  editor_->setReadOnly(false);
  QString text = QString::fromStdString(utf8);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  editor_->setPlainText(text);
  editor_->document()->setModified(false);
  // The end of the log in view, the caret on the last (empty) line.
  editor_->moveCursor(QTextCursor::End);
  editor_->ensureCursorVisible();
  editor_->verticalScrollBar()->setValue(editor_->verticalScrollBar()->maximum());
}

void ProtocolPage::OnCurrentScore() {
  // The snapshot shows the file again, which would wipe unsaved edits.
  settleEdits([this](bool mayLeave) {
    if (!mayLeave) return;
    try {
      console_.writeCurrentScores();
    } catch (const buzz::ScoreLogError& e) {
      openScoreLogError(this, e);
      // The lines already appended are in the file; show them.
    }
    showLog();
  });
}

void ProtocolPage::OnSaveLog() {
  saveEdits();
}

bool ProtocolPage::saveEdits() {
  const QString text = editorTextWithCrLf(*editor_);
  const std::string utf8 = text.toStdString();
  if (!buzz::cp1251Holds(utf8)) {
    // Refused whole rather than written with substitutes: a mangled name
    // would silently become another team at the next replay.
    const auto [line, ch] = firstUnwritable(text);
    const QString code = QString::number(ch.isEmpty() ? 0u : ch.toUcs4().value(0), 16)
                             .toUpper()
                             .rightJustified(4, '0');
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"),
                                tr("Протокол не сохранен: в строке %1 есть символ \"%2\" (U+%3), "
                                   "которого нет в кодировке Windows-1251.\n"
                                   "Исправьте текст и сохраните снова.")
                                    .arg(line)
                                    .arg(ch, code),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("unwritableText"));
    openBox(box, this);
    return false;
  }
  std::optional<buzz::ScoreLogError> unread;
  try {
    unread = console_.saveProtocol(utf8);
  } catch (const buzz::ScoreLogError& e) {
    // The old log is still whole; the table keeps what it had and the editor
    // keeps the quiz master's text for another try.
    openScoreLogError(this, e);
    return false;
  }
  if (unread) openScoreLogError(this, *unread);
  showLog();
  return true;
}
