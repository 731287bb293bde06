#include "shellext/detached_start.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vt::shellext {

namespace {

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Between fork and exec only async-signal-safe calls are made; the grandchild reports a
// failed exec through the pipe, whose write end closes on a successful exec.
[[noreturn]] void RunGrandchild(const char* program, char* const* argv, int nullFd, int reportFd) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, nullptr);
  if (nullFd >= 0) dup2(nullFd, STDIN_FILENO);
  // Descriptors the file manager left open are none of the program's business; marked
  // close-on-exec rather than closed, so that the report pipe works until the exec.
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  execv(program, argv);
  const int error = errno;
  ssize_t ignored = write(reportFd, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

}  // namespace

core::Result<void> StartDetached(const QString& program, const QStringList& arguments) {
  const QByteArray programBytes = QFile::encodeName(program);
  std::vector<QByteArray> argBytes;
  argBytes.push_back(programBytes);
  for (const QString& a : arguments) argBytes.push_back(QFile::encodeName(a));
  std::vector<char*> argv;
  for (QByteArray& a : argBytes) argv.push_back(a.data());
  argv.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return core::Failure{SystemError(errno)};
  const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

  const pid_t child = fork();
  if (child < 0) {
    const QString why = SystemError(errno);
    ::close(report[0]);
    ::close(report[1]);
    if (nullFd >= 0) ::close(nullFd);
    return core::Failure{why};
  }
  if (child == 0) {
    // The middle process only detaches and leaves, so that the program is adopted by init
    // (or the session's subreaper) and never becomes a zombie of ours.
    ::close(report[0]);
    setsid();
    const pid_t grandchild = fork();
    if (grandchild < 0) {
      const int error = errno;
      ssize_t ignored = write(report[1], &error, sizeof error);
      (void)ignored;
      _exit(1);
    }
    if (grandchild == 0) RunGrandchild(programBytes.constData(), argv.data(), nullFd, report[1]);
    _exit(0);
  }

  ::close(report[1]);
  if (nullFd >= 0) ::close(nullFd);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof error)) return core::Failure{SystemError(error)};
  return {};
}

}  // namespace vt::shellext
