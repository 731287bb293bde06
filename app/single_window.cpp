#include "app/single_window.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QIODevice>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

namespace vt::app {
namespace {

constexpr quint32 kHandOverMagic = 0x56544831;  // "VTH1": the layout below, version 1
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
constexpr int kConnectWaitMs = 5000;
// The open window answers once its own start-up is over, which on a slow machine with a long
// list on its command line takes a while; the lock waits as long for a start doing the same.
constexpr int kReceiptWaitMs = 120000;
constexpr int kLockWaitMs = kReceiptWaitMs + kConnectWaitMs;
const QByteArray kReceipt = QByteArrayLiteral("taken\n");

enum class Attempt { NoWindow, Taken, NoReceipt };

Attempt SendHandOver(const QString& socketPath, const HandOver& handOver) {
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(kConnectWaitMs)) return Attempt::NoWindow;
  QByteArray frame;
  QDataStream out(&frame, QIODevice::WriteOnly);
  out.setVersion(kStreamVersion);
  out << EncodeHandOver(handOver);
  socket.write(frame);
  if (!socket.waitForBytesWritten(kConnectWaitMs)) return Attempt::NoReceipt;
  QByteArray answer;
  while (answer.size() < kReceipt.size() && socket.waitForReadyRead(kReceiptWaitMs)) answer += socket.readAll();
  return answer.startsWith(kReceipt) ? Attempt::Taken : Attempt::NoReceipt;
}

}  // namespace

QByteArray EncodeHandOver(const HandOver& handOver) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setVersion(kStreamVersion);
  out << kHandOverMagic << handOver.Parameters << handOver.CurrentDir << handOver.ActivationToken;
  return bytes;
}

std::optional<HandOver> DecodeHandOver(const QByteArray& bytes) {
  QDataStream in(bytes);
  in.setVersion(kStreamVersion);
  quint32 magic = 0;
  HandOver handOver;
  in >> magic;
  if (magic != kHandOverMagic) return std::nullopt;
  in >> handOver.Parameters >> handOver.CurrentDir >> handOver.ActivationToken;
  if (in.status() != QDataStream::Ok || !in.atEnd()) return std::nullopt;
  return handOver;
}

QString SingleWindowSocketPath(const QString& runtimeDir, const QString& display, const QString& platform,
                               const QString& prefsFile) {
  QString folder = runtimeDir;
  if (folder.isEmpty()) {
    folder = QDir::tempPath() + QStringLiteral("/velotune-pro-%1").arg(::getuid());
    // The user's own: nobody else may put a socket there that a start would hand its files to.
    const QByteArray name = QFile::encodeName(folder);
    (void)::mkdir(name.constData(), 0700);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0)
      return {};
  }
  const QByteArray key = (display + u'\n' + platform + u'\n' + prefsFile).toUtf8();
  const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
  // Short: a socket's path has room for 107 bytes.
  return folder + QStringLiteral("/velotune-pro-") + QString::fromLatin1(digest) + QStringLiteral(".socket");
}

QString SingleWindowSocketPath(const QString& prefsFile) {
  const QString display = qEnvironmentVariable("WAYLAND_DISPLAY") + u'/' + qEnvironmentVariable("DISPLAY");
  return SingleWindowSocketPath(qEnvironmentVariable("XDG_RUNTIME_DIR"), display,
                                qEnvironmentVariable("QT_QPA_PLATFORM"), prefsFile);
}

SingleWindow::SingleWindow(QString socketPath, QObject* parent) : QObject(parent), m_socketPath(std::move(socketPath)) {}

SingleWindow::~SingleWindow() = default;

SingleWindow::Claim SingleWindow::ClaimOrHandOver(const HandOver& handOver) {
  if (m_socketPath.isEmpty()) return Claim::Alone;
  QLockFile lock(m_socketPath + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockWaitMs)) return Claim::Alone;
  switch (SendHandOver(m_socketPath, handOver)) {
    case Attempt::Taken:
      return Claim::HandedOver;
    case Attempt::NoReceipt:
      // A window is there but does not answer: its socket stays its own.
      return Claim::Alone;
    case Attempt::NoWindow:
      break;
  }
  // What is left is the socket of a window that has ended without removing it.
  QLocalServer::removeServer(m_socketPath);
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(m_socketPath)) return Claim::Alone;
  m_server = std::move(server);
  return Claim::Window;
}

void SingleWindow::StartServing() {
  if (!m_server) return;
  connect(m_server.get(), &QLocalServer::newConnection, this, &SingleWindow::TakeConnections);
  TakeConnections();
}

void SingleWindow::TakeConnections() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    Read(socket);
  }
}

void SingleWindow::Read(QLocalSocket* socket) {
  QDataStream in(socket);
  in.setVersion(kStreamVersion);
  in.startTransaction();
  QByteArray payload;
  in >> payload;
  if (!in.commitTransaction()) return;  // not all of it yet
  socket->disconnect(this);
  const std::optional<HandOver> handOver = DecodeHandOver(payload);
  // The receipt first: what the window does with the files may ask the user (a warning about
  // a missing file), and the start that handed them over need not wait for that.
  if (handOver) {
    socket->write(kReceipt);
    socket->flush();
  }
  socket->disconnectFromServer();
  if (handOver) Q_EMIT HandOverReceived(*handOver);
}

}  // namespace vt::app
