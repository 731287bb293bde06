#pragma once
// One window for every start of the program on one desktop: a start that finds a window
// open hands its command line to that window over a local socket and ends, instead of
// opening a second window. GUI thread.
//
// A socket in XDG_RUNTIME_DIR rather than a name on the session bus: the window starts and
// takes hand-overs where no session bus runs (a bare X server, a remote login), and the
// socket file is the user's alone. A lock file beside it makes "is a window there?" and
// "then I am the window" one step, so two starts at the same moment never both become it.

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace vt::app {

// What a start hands to the open window: its parameters as it got them, where it was started
// (relative paths and list files are read against it) and the desktop's activation token of
// the start (XDG_ACTIVATION_TOKEN, else DESKTOP_STARTUP_ID; may be empty).
struct HandOver {
  QStringList Parameters;
  QString CurrentDir;
  QByteArray ActivationToken;
  friend bool operator==(const HandOver&, const HandOver&) = default;
};

[[nodiscard]] QByteArray EncodeHandOver(const HandOver& handOver);
// Empty for bytes that are not a whole hand-over.
[[nodiscard]] std::optional<HandOver> DecodeHandOver(const QByteArray& bytes);

// Where the socket of a window lies. Windows on one display that keep one preferences file
// are one window; another display, platform or preferences file (a test's, a second
// configuration) has a window of its own. runtimeDir is XDG_RUNTIME_DIR; without one a
// folder of the user's own in the temporary folder stands in; empty when that folder is
// another user's or open to others (the window then starts on its own).
[[nodiscard]] QString SingleWindowSocketPath(const QString& runtimeDir, const QString& display,
                                             const QString& platform, const QString& prefsFile);
// The same from this process's environment.
[[nodiscard]] QString SingleWindowSocketPath(const QString& prefsFile);

class SingleWindow : public QObject {
  Q_OBJECT
 public:
  enum class Claim {
    Window,      // no window was open: this process is the window and listens for starts
    HandedOver,  // an open window took the hand-over: this process ends
    Alone,       // neither (no socket could be made): this process opens its own window
  };

  explicit SingleWindow(QString socketPath, QObject* parent = nullptr);
  ~SingleWindow() override;

  // Blocks for as long as it takes another start to become the window, or the open window
  // to take the hand-over (it does once its start-up is over).
  [[nodiscard]] Claim ClaimOrHandOver(const HandOver& handOver);
  // After Claim::Window, once the window is up: hand-overs that came meanwhile and from now
  // on are read and each is given to HandOverReceived.
  void StartServing();

 Q_SIGNALS:
  void HandOverReceived(const vt::app::HandOver& handOver);

 private:
  void TakeConnections();
  void Read(QLocalSocket* socket);

  QString m_socketPath;
  std::unique_ptr<QLocalServer> m_server;
};

}  // namespace vt::app
