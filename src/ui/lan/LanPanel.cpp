#include "lan/LanPanel.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "lan/QrCodeWidget.h"

LanPanel::LanPanel(buzznet::LanServer& server, const buzznet::LanSettings& settings,
                   QWidget* parent)
    : QDialog(parent), server_(server), settings_(settings) {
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
  status_->setMaximumBlockCount(200);
  status_->setMinimumHeight(110);

  toggle_ = new QPushButton(this);
  toggle_->setObjectName("lanToggle");
  auto* close = new QPushButton(tr("Закрыть"), this);
  connect(toggle_, &QPushButton::clicked, this, [this] {
    if (server_.running())
      turnOff();
    else
      turnOn();
  });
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
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(url_);
  layout->addWidget(others_);
  layout->addWidget(qr_, 0, Qt::AlignHCenter);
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
  showRemoteCode(false);
  refresh();
}

void LanPanel::showRemoteCode(bool shown) {
  shown = shown && server_.running();
  // Hidden, the code is not in the label at all.
  if (shown) {
    const QString& code = server_.hostCode();
    remoteCode_->setText(tr("Код пульта: %1").arg(code.left(4) + QChar(' ') + code.mid(4)));
  } else {
    remoteCode_->clear();
  }
  showRemoteCode_->setText(shown ? tr("Скрыть код пульта") : tr("Показать код пульта"));
}

void LanPanel::hideEvent(QHideEvent* event) {
  showRemoteCode(false);
  QDialog::hideEvent(event);
}

QStringList LanPanel::reachableAddresses(const QHostAddress& bound) {
  if (bound != QHostAddress::Any && bound != QHostAddress::AnyIPv4) return {bound.toString()};
  QStringList out;
  for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
    const auto flags = nif.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
        flags.testFlag(QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& e : nif.addressEntries()) {
      if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) out << e.ip().toString();
    }
  }
  if (out.isEmpty()) out << QStringLiteral("127.0.0.1");
  return out;
}

void LanPanel::turnOn() {
  if (!server_.running()) {
    QString error;
    server_.start(settings_, &error);
  }
  refresh();
  if (!placed_ && parentWidget() != nullptr) {
    placed_ = true;
    // Beside the main window where the screen has room, so the game page stays in view.
    adjustSize();
    const QRect main = parentWidget()->window()->frameGeometry();
    const QPoint at = main.topRight() + QPoint(8, 0);
    const QScreen* screen = parentWidget()->screen();
    if (screen != nullptr && screen->availableGeometry().contains(QRect(at, size()))) move(at);
  }
  show();
  raise();
  activateWindow();
}

void LanPanel::turnOff() {
  server_.stop();
  refresh();
}

void LanPanel::addStatus(const QString& line) {
  status_->appendPlainText(QTime::currentTime().toString("HH:mm:ss ") + line);
  refresh();
}

void LanPanel::refresh() {
  if (!server_.running()) {
    url_->setText(tr("сервер выключен"));
    others_->clear();
    qr_->setText(QString());
    code_->setText(QStringLiteral("—"));
    board_->clear();
    remote_->clear();
    showRemoteCode(false);
    showRemoteCode_->setEnabled(false);
    counts_->clear();
    refreshFarHold();
    toggle_->setText(tr("Включить сервер"));
    return;
  }
  const QStringList hosts = reachableAddresses(server_.settings().address);
  const QString port = QString::number(server_.port());
  const QString url = QStringLiteral("http://%1:%2/").arg(hosts.first(), port);
  url_->setText(url);
  QStringList more;
  for (qsizetype i = 1; i < hosts.size(); ++i)
    more << QStringLiteral("http://%1:%2/").arg(hosts[i], port);
  others_->setText(more.isEmpty() ? QString() : tr("или: ") + more.join(", "));
  others_->setVisible(!more.isEmpty());
  if (qr_->text() != url) qr_->setText(url);
  const QString& code = server_.joinCode();
  code_->setText(code.left(3) + QChar(' ') + code.mid(3));
  board_->setText(tr("Табло для зала: %1board").arg(url));
  // The players see this panel too: the remote's code only when asked for.
  remote_->setText(tr("Пульт ведущего: %1host").arg(url));
  showRemoteCode_->setEnabled(true);
  counts_->setText(
      tr("Телефонов: %1, табло: %2").arg(server_.phoneCount()).arg(server_.boardCount()));
  refreshFarHold();
  toggle_->setText(tr("Выключить сервер"));
}

void LanPanel::refreshFarHold() {
  const std::optional<int> far = server_.running() ? server_.farHoldMs() : std::optional<int>();
  farHold_->setText(far ? tr("по сети: ждём до %1 мс").arg(*far) : QString());
  farHold_->setVisible(far.has_value());
}
