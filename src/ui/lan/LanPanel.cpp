/*
 * Shows the state of a LAN server and, when given one, of a relay listener, and turns both on and
 * off. Signals from the two, new status lines and each start or stop lead to refresh(), which
 * rewrites the labels from what the server and relay report at that moment. serving(), true while
 * either runs, decides whether the codes and counts appear. The online widgets exist only when a
 * relay was passed, so the methods that touch them test relay_ first.
 */
#include "lan/LanPanel.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "RelayListener.h"
#include "lan/OnlineChoice.h"
#include "lan/QrCodeWidget.h"

LanPanel::LanPanel(buzznet::LanServer& server, const buzznet::LanSettings& settings,
                   QWidget* parent, buzznet::RelayListener* relay, OnlineChoice* choice)
    : QDialog(parent), server_(server), settings_(settings), relay_(relay), choice_(choice) {
  setObjectName("lanPanel");
  setWindowTitle(tr("Телефоны и табло по сети"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* heading = new QLabel(tr("Игроки открывают на телефоне:"), this);
  url_ = new QLabel(this);
  url_->setObjectName("lanUrl");
  url_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont big = url_->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  url_->setFont(big);
  others_ = new QLabel(this);
  others_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  qr_ = new QrCodeWidget(this);
  qr_->setObjectName("lanQr");

  auto* codeCaption = new QLabel(tr("Код игры:"), this);
  code_ = new QLabel(this);
  code_->setObjectName("lanCode");
  QFont huge = code_->font();
  huge.setPointSize(huge.pointSize() + 14);
  huge.setBold(true);
  code_->setFont(huge);
  board_ = new QLabel(this);
  board_->setObjectName("lanBoard");
  board_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  remote_ = new QLabel(this);
  remote_->setObjectName("lanRemote");
  remote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  remoteCode_ = new QLabel(this);
  remoteCode_->setObjectName("lanRemoteCode");
  remoteCode_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont codeFont = remoteCode_->font();
  codeFont.setBold(true);
  codeFont.setPointSize(codeFont.pointSize() + 2);
  remoteCode_->setFont(codeFont);
  // Its line is kept while the code is hidden: nothing moves when it shows.
  remoteCode_->setMinimumHeight(QFontMetrics(codeFont).height());
  showRemoteCode_ = new QPushButton(this);
  showRemoteCode_->setObjectName("lanShowRemoteCode");
  // The label's own text is the state: empty means hidden, so a click shows the code, and
  // otherwise clears it.
  connect(showRemoteCode_, &QPushButton::clicked, this,
          [this] { showRemoteCode(remoteCode_->text().isEmpty()); });
  counts_ = new QLabel(this);
  counts_->setObjectName("lanCounts");
  farHold_ = new QLabel(this);
  farHold_->setObjectName("lanFarHold");
  farHold_->setVisible(false);
  status_ = new QPlainTextEdit(this);
  status_->setObjectName("lanStatus");
  status_->setReadOnly(true);
  // Beyond 200 lines the oldest are dropped, so a long game does not grow the log without end.
  status_->setMaximumBlockCount(200);
  status_->setMinimumHeight(110);

  toggle_ = new QPushButton(this);
  toggle_->setObjectName("lanToggle");
  auto* close = new QPushButton(tr("Закрыть"), this);
  // Only the LAN server is asked here. With online play alone running, a click therefore starts
  // the LAN server beside it, while switching off ends both.
  connect(toggle_, &QPushButton::clicked, this, [this] {
    if (server_.running())
      turnOff();
    else
      turnOn();
  });
  // Hiding keeps the panel and leaves the server running; hideEvent then clears the remote's code.
  connect(close, &QPushButton::clicked, this, &QDialog::hide);

  auto* codeRow = new QHBoxLayout;
  codeRow->addWidget(codeCaption);
  codeRow->addWidget(code_);
  codeRow->addStretch();
  auto* remoteRow = new QHBoxLayout;
  remoteRow->addWidget(showRemoteCode_);
  remoteRow->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(toggle_);
  buttons->addStretch();
  buttons->addWidget(close);
  // The LAN on the left, online play on the right: each its address and QR code.
  auto* lanColumn = new QVBoxLayout;
  lanColumn->addWidget(heading);
  lanColumn->addWidget(url_);
  lanColumn->addWidget(others_);
  lanColumn->addWidget(qr_, 0, Qt::AlignHCenter);
  lanColumn->addStretch();
  auto* columns = new QHBoxLayout;
  columns->addLayout(lanColumn);
  // Without a relay the online pointers stay null and the column is not built.
  if (relay_ != nullptr) {
    online_ = new QCheckBox(tr("Играть по сети"), this);
    online_->setObjectName("lanOnline");
    relayEdit_ = new QLineEdit(this);
    relayEdit_->setObjectName("lanRelay");
    relayEdit_->setPlaceholderText(tr("адрес сервера, wss://…"));
    relayEdit_->setMinimumWidth(
        QFontMetrics(relayEdit_->font()).horizontalAdvance(QString(34, 'm')));
    if (choice_ != nullptr) relayEdit_->setText(choice_->relay());
    onlineState_ = new QLabel(this);
    onlineState_->setObjectName("lanOnlineState");
    onlineState_->setWordWrap(true);
    onlineUrl_ = new QLabel(this);
    onlineUrl_->setObjectName("lanOnlineUrl");
    onlineUrl_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = onlineUrl_->font();
    bold.setBold(true);
    onlineUrl_->setFont(bold);
    onlineQr_ = new QrCodeWidget(this);
    onlineQr_->setObjectName("lanOnlineQr");
    onlineOthers_ = new QLabel(this);
    onlineOthers_->setObjectName("lanOnlineOthers");
    onlineOthers_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // clicked, unlike toggled, comes only from the user, so the setChecked in refreshOnline cannot
    // start or stop play by itself.
    connect(online_, &QCheckBox::clicked, this, [this](bool on) {
      if (on) {
        if (!playOnline(relayEdit_->text())) online_->setChecked(false);
      } else {
        stopOnline();
      }
      // Stored after the attempt: an address that playOnline turned down is remembered with the
      // box off. Reading the edit here also picks up the trimmed text.
      if (choice_ != nullptr) choice_->remember(online_->isChecked(), relayEdit_->text());
    });
    connect(relay_, &buzznet::RelayListener::statusLine, this, &LanPanel::addStatus);
    connect(relay_, &buzznet::RelayListener::changed, this, &LanPanel::refresh);
    auto* onlineColumn = new QVBoxLayout;
    onlineColumn->addWidget(online_);
    onlineColumn->addWidget(relayEdit_);
    onlineColumn->addWidget(onlineState_);
    onlineColumn->addWidget(onlineUrl_);
    onlineColumn->addWidget(onlineQr_, 0, Qt::AlignHCenter);
    onlineColumn->addWidget(onlineOthers_);
    onlineColumn->addStretch();
    columns->addSpacing(16);
    columns->addLayout(onlineColumn);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addLayout(codeRow);
  layout->addWidget(board_);
  layout->addWidget(remote_);
  layout->addLayout(remoteRow);
  layout->addWidget(remoteCode_);
  layout->addWidget(counts_);
  layout->addWidget(farHold_);
  layout->addWidget(status_);
  layout->addLayout(buttons);

  connect(&server_, &buzznet::LanServer::statusLine, this, &LanPanel::addStatus);
  connect(&server_, &buzznet::LanServer::connectionsChanged, this, &LanPanel::refresh);
  // The hold follows the phones' measured delays, which change with every
  // ping: read it once a second.
  auto* holdTimer = new QTimer(this);
  connect(holdTimer, &QTimer::timeout, this, &LanPanel::refreshFarHold);
  holdTimer->start(1000);
  // Gives the button its first caption, which refresh() sets only when nothing is serving. Both
  // calls come last because they write to widgets made above.
  showRemoteCode(false);
  refresh();
}

// The join code and the remote's code hold for the LAN and for online play alike, so either one is
// enough.
bool LanPanel::serving() const {
  return server_.running() || (relay_ != nullptr && relay_->started());
}

void LanPanel::showRemoteCode(bool shown) {
  // A request to show the code is turned into hiding it while nothing is served.
  shown = shown && serving();
  // Hidden, the code is not in the label at all.
  if (shown) {
    const QString& code = server_.hostCode();
    // Grouped for reading aloud: 12345678 is shown as 1234 5678.
    remoteCode_->setText(tr("Код пульта: %1").arg(code.left(4) + QChar(' ') + code.mid(4)));
  } else {
    remoteCode_->clear();
  }
  showRemoteCode_->setText(shown ? tr("Скрыть код пульта") : tr("Показать код пульта"));
}

// The close button and the title bar both end in a hide, so a reopened panel starts with the code
// hidden.
void LanPanel::hideEvent(QHideEvent* event) {
  showRemoteCode(false);
  QDialog::hideEvent(event);
}

// A named address is returned as it is. The "any" addresses cannot be opened by a phone, so they
// are replaced by those of the machine's interfaces.
QStringList LanPanel::reachableAddresses(const QHostAddress& bound) {
  if (bound != QHostAddress::Any && bound != QHostAddress::AnyIPv4) return {bound.toString()};
  QStringList out;
  for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
    const auto flags = nif.flags();
    // An interface can be up without running, for example with its cable unplugged, so both flags
    // are required.
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
        flags.testFlag(QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& e : nif.addressEntries()) {
      if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) out << e.ip().toString();
    }
  }
  // The list is never empty, which lets refresh() take hosts.first() without a test.
  if (out.isEmpty()) out << QStringLiteral("127.0.0.1");
  return out;
}

// Each part is started only if it is off, so calling this again just brings the panel forward. The
// panel is shown whether or not the LAN server could start.
void LanPanel::turnOn() {
  if (!server_.running()) {
    QString error;
    server_.start(settings_, &error);
  }
  // Online play resumes only if it was remembered as on; a null choice_ means nothing is
  // remembered.
  if (relay_ != nullptr && !relay_->started() && choice_ != nullptr && choice_->on())
    playOnline(choice_->relay());
  refresh();
  present();
}

void LanPanel::present() {
  // Set even when the panel turns out not to fit, so placing is tried once and a position the user
  // chose later is kept.
  if (!placed_ && parentWidget() != nullptr) {
    placed_ = true;
    // Beside the main window where the screen has room, so the game page stays in view.
    adjustSize();
    const QRect main = parentWidget()->window()->frameGeometry();
    // A main window 1000 pixels wide at x = 0 has its right edge at 999, so the panel goes to
    // 1007. If it is 600 wide, the free screen must reach at least x = 1606, and its height must
    // fit too; otherwise the panel is not moved.
    const QPoint at = main.topRight() + QPoint(8, 0);
    const QScreen* screen = parentWidget()->screen();
    if (screen != nullptr && screen->availableGeometry().contains(QRect(at, size()))) move(at);
  }
  // show() does nothing for a panel that is already visible, so raising and activating bring it
  // out from behind other windows.
  show();
  raise();
  activateWindow();
}

// Both must be off before serving() turns false; only then does refresh() remove the join code and
// hide the remote's.
void LanPanel::turnOff() {
  stopOnline();
  server_.stop();
  refresh();
}

// The address is checked before anything changes, so a bad one leaves the server and relay as they
// were and only adds a status line. Without a relay this returns before relayEdit_, which is null
// then, is used.
bool LanPanel::playOnline(const QString& relayUrl) {
  if (relay_ == nullptr) return false;
  buzznet::RelayOptions options;
  options.url = QUrl(relayUrl.trimmed());
  options.language = settings_.language;
  QString why;
  if (!buzznet::RelayListener::acceptable(options.url, &why)) {
    addStatus(tr("Игра по сети: %1").arg(why));
    return false;
  }
  relayEdit_->setText(relayUrl.trimmed());
  // The pages' language and the bounds, also with the LAN's port closed.
  server_.configure(settings_);
  // The server is attached before the relay starts, so it is ready for the first peer; stopOnline
  // goes the other way, stopping first and detaching after.
  server_.serve(*relay_);
  relay_->start(options);
  refresh();
  return true;
}

void LanPanel::stopOnline() {
  // Lets turnOff call this without knowing whether online play is on.
  if (relay_ == nullptr || !relay_->started()) return;
  relay_->stop();
  server_.unserve(*relay_);
  refresh();
}

void LanPanel::refreshOnline() {
  if (relay_ == nullptr) return;
  using State = buzznet::RelayListener::State;
  const State state = relay_->state();
  // After a refusal the box is cleared even if the relay still counts as started.
  online_->setChecked(relay_->started() && state != State::Refused);
  // The address can be edited only while the relay is stopped, so the text shown stays the one in
  // use.
  relayEdit_->setEnabled(!relay_->started());
  const QString relay = relay_->relayAddress();
  switch (state) {
    case State::Off:
      onlineState_->setText(tr("выключено"));
      break;
    case State::Connecting:
      onlineState_->setText(tr("подключение к %1…").arg(relay));
      break;
    case State::Online:
      onlineState_->setText(
          tr("комната открыта на %1, подключений: %2").arg(relay).arg(relay_->peerCount()));
      break;
    case State::Waiting:
      onlineState_->setText(tr("связь с %1 прервалась, новая попытка…").arg(relay));
      break;
    case State::Refused:
      onlineState_->setText(tr("комнату занял другой пульт"));
      break;
  }
  // The room's address stays while the link is away: phones keep it.
  const QUrl phone = relay_->started() ? relay_->phoneUrl() : QUrl();
  // An empty QUrl gives an empty string, and that alone hides the address, the QR code and the
  // other links below.
  const QString url = phone.toString();
  onlineUrl_->setText(url);
  onlineUrl_->setVisible(!url.isEmpty());
  // refresh() runs on every status line and connection change, so the code is set only when the
  // address differs.
  if (onlineQr_->text() != url) onlineQr_->setText(url);
  onlineQr_->setVisible(!url.isEmpty());
  onlineOthers_->setText(
      url.isEmpty() ? QString()
                    : tr("Табло: %1\nПульт ведущего: %2")
                          .arg(relay_->boardUrl().toString(), relay_->remoteUrl().toString()));
  onlineOthers_->setVisible(!url.isEmpty());
}

// A status line may come with a change of state, so the labels are renewed too. Nothing reached
// from refresh() may call this, or the two would call each other without end.
void LanPanel::addStatus(const QString& line) {
  status_->appendPlainText(QTime::currentTime().toString("HH:mm:ss ") + line);
  refresh();
}

// Tells three cases apart: nothing served, online play only, and the LAN server running. The
// online part and the hold come first because the first two cases return early.
void LanPanel::refresh() {
  refreshOnline();
  refreshFarHold();
  if (!server_.running()) {
    url_->setText(tr("сервер выключен"));
    others_->clear();
    qr_->setText(QString());
    board_->clear();
    remote_->clear();
    toggle_->setText(tr("Включить сервер"));
    // Stopping just the LAN server does not come here while online play goes on, so the codes stay
    // valid and visible.
    if (!serving()) {
      code_->setText(QStringLiteral("—"));
      showRemoteCode(false);
      showRemoteCode_->setEnabled(false);
      counts_->clear();
      return;
    }
    // Online only: the same join code and remote's code.
    const QString& code = server_.joinCode();
    // A code such as 123456 is shown as 123 456.
    code_->setText(code.left(3) + QChar(' ') + code.mid(3));
    showRemoteCode_->setEnabled(true);
    counts_->setText(
        tr("Телефонов: %1, табло: %2").arg(server_.phoneCount()).arg(server_.boardCount()));
    return;
  }
  // Address and port are asked of the running server, not taken from settings_.
  const QStringList hosts = reachableAddresses(server_.settings().address);
  const QString port = QString::number(server_.port());
  const QString url = QStringLiteral("http://%1:%2/").arg(hosts.first(), port);
  url_->setText(url);
  QStringList more;
  // Starts at 1 because the first host is already the main address and the QR code. With hosts A,
  // B and C the label shows A, and B and C follow "или:".
  for (qsizetype i = 1; i < hosts.size(); ++i)
    more << QStringLiteral("http://%1:%2/").arg(hosts[i], port);
  others_->setText(more.isEmpty() ? QString() : tr("или: ") + more.join(", "));
  others_->setVisible(!more.isEmpty());
  if (qr_->text() != url) qr_->setText(url);
  const QString& code = server_.joinCode();
  code_->setText(code.left(3) + QChar(' ') + code.mid(3));
  // url ends in a slash, so the page's name is simply appended.
  board_->setText(tr("Табло для зала: %1board").arg(url));
  // The players see this panel too: the remote's code only when asked for.
  remote_->setText(tr("Пульт ведущего: %1host").arg(url));
  showRemoteCode_->setEnabled(true);
  counts_->setText(
      tr("Телефонов: %1, табло: %2").arg(server_.phoneCount()).arg(server_.boardCount()));
  toggle_->setText(tr("Выключить сервер"));
}

void LanPanel::refreshFarHold() {
  // Online phones are far even with the LAN's port closed.
  const std::optional<int> far = serving() ? server_.farHoldMs() : std::optional<int>();
  // Tests whether there is a value, not whether it is above zero: a hold of 0 would still be
  // shown.
  farHold_->setText(far ? tr("по сети: ждём до %1 мс").arg(*far) : QString());
  farHold_->setVisible(far.has_value());
}
