#include "audio/encoder_process.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio/wav_header.h"

extern char** environ;

namespace vt::audio {

static_assert(std::endian::native == std::endian::little, "PCM is written as it lies in memory");

namespace {

constexpr std::size_t kCaptureLimit = 64 * 1024;
constexpr int kWriteStallMs = 60000;  // an encoder that takes nothing for this long is stuck
constexpr auto kExitWait = std::chrono::seconds(60);
constexpr int kDetailLines = 5;

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool IsUtf8Locale(const char* value) {
  if (value == nullptr || *value == '\0') return false;
  const QByteArray v = QByteArray(value).toLower();
  return v.contains("utf-8") || v.contains("utf8");
}

// Our environment with a UTF-8 character set for the child: the user's locale when it is
// UTF-8, else C.UTF-8, so that tag texts in the arguments arrive intact.
std::vector<QByteArray> ChildEnvironment() {
  const char* all = std::getenv("LC_ALL");
  const char* ctype = std::getenv("LC_CTYPE");
  const char* lang = std::getenv("LANG");
  const char* effective = (all != nullptr && *all != '\0') ? all : (ctype != nullptr && *ctype != '\0') ? ctype : lang;
  const bool keep = IsUtf8Locale(effective);
  std::vector<QByteArray> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const QByteArray entry(*e);
    if (!keep && (entry.startsWith("LC_ALL=") || entry.startsWith("LC_CTYPE="))) continue;
    env.push_back(entry);
  }
  if (!keep) env.emplace_back("LC_CTYPE=C.UTF-8");
  return env;
}

void IgnoreSigpipeOnce() {
  // A broken pipe is an error value of write(), not the end of the program.
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

QString FirstLines(const QString& text) {
  QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
  for (QString& line : lines) line = line.trimmed();
  lines.removeAll(QString());
  return lines.mid(0, kDetailLines).join(u'\n');
}

}  // namespace

struct EncoderProcess::Impl {
  QString Program;
  pid_t Pid = -1;
  int Input = -1;  // our end of the program's standard input
  std::thread Reader;
  // Set once the program has been waited for: the reader then takes what is left in the pipe
  // and stops, even if a process the program started in the background still holds it open.
  std::atomic<bool> ProgramEnded{false};
  mutable std::mutex CaptureLock;
  QByteArray Capture;
  bool BrokenPipe = false;
  bool Stalled = false;
  int WriteError = 0;
  bool Finished = false;

  bool WriteAll(const void* data, std::size_t size);
  EncodeResult Wait(bool quietly);
};

bool EncoderProcess::Impl::WriteAll(const void* data, std::size_t size) {
  if (Input < 0 || BrokenPipe || Stalled || WriteError != 0) return false;
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(Input, p, size);
    if (n > 0) {
      p += n;
      size -= std::size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd fd{Input, POLLOUT, 0};
      const int ready = ::poll(&fd, 1, kWriteStallMs);
      if (ready == 0) {
        Stalled = true;
        return false;
      }
      continue;
    }
    if (n < 0 && errno == EPIPE) {
      BrokenPipe = true;
    } else {
      WriteError = n < 0 ? errno : EIO;
    }
    return false;
  }
  return true;
}

EncodeResult EncoderProcess::Impl::Wait(bool quietly) {
  Finished = true;
  if (Input >= 0) {
    ::close(Input);
    Input = -1;
  }
  int status = 0;
  bool ended = false;
  bool killed = false;
  const auto deadline = std::chrono::steady_clock::now() + (quietly ? std::chrono::seconds(5) : kExitWait);
  while (true) {
    const pid_t r = ::waitpid(Pid, &status, WNOHANG);
    if (r == Pid || (r < 0 && errno != EINTR)) {
      ended = r == Pid;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(Pid, SIGKILL);
      while (::waitpid(Pid, &status, 0) < 0 && errno == EINTR) {
      }
      killed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ProgramEnded.store(true);
  if (Reader.joinable()) Reader.join();

  const QString output = FirstLines(QString::fromUtf8(Capture));
  auto withOutput = [&output](QString text) {
    if (!output.isEmpty()) text += u'\n' + output;
    return text;
  };
  const QString name = QFileInfo(Program).fileName();
  if (killed) return {EncodeStatus::ExitStatus, withOutput(QStringLiteral("%1 did not end and was stopped.").arg(name))};
  if (!ended) return {EncodeStatus::ExitStatus, QStringLiteral("%1 could not be waited for.").arg(name)};
  if (WIFSIGNALED(status)) {
    return {EncodeStatus::ExitStatus,
            withOutput(QStringLiteral("%1 was ended by signal %2.").arg(name, QString::number(WTERMSIG(status))))};
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    return {EncodeStatus::ExitStatus,
            withOutput(QStringLiteral("%1 ended with exit status %2.").arg(name, QString::number(WEXITSTATUS(status))))};
  }
  if (BrokenPipe) {
    return {EncodeStatus::BrokenPipe, withOutput(QStringLiteral("%1 stopped reading its input early.").arg(name))};
  }
  if (Stalled) {
    return {EncodeStatus::WriteFailed, withOutput(QStringLiteral("%1 stopped taking its input.").arg(name))};
  }
  if (WriteError != 0) {
    return {EncodeStatus::WriteFailed, QStringLiteral("Writing to %1 failed: %2").arg(name, ErrnoText(WriteError))};
  }
  return {};
}

EncoderProcess::EncoderProcess(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

EncoderProcess::~EncoderProcess() {
  if (!m_impl->Finished) (void)m_impl->Wait(true);
}

EncoderStartResult EncoderProcess::Start(const EncoderStart& start) {
  IgnoreSigpipeOnce();
  auto fail = [](QString why) { return EncoderStartResult{nullptr, {EncodeStatus::StartFailed, std::move(why)}}; };
  if (start.Program.isEmpty()) return fail(QStringLiteral("No program to start."));
  if (start.SampleRate <= 0 || start.Channels <= 0) return fail(QStringLiteral("No audio format."));
  if (!start.WorkingDirectory.isEmpty() && !QFileInfo(start.WorkingDirectory).isDir()) {
    return fail(QStringLiteral("The folder %1 does not exist.").arg(start.WorkingDirectory));
  }

  // With a working folder the child changes folder before exec: a relative path must be
  // made absolute first so that it names the same file.
  QByteArray program = QFile::encodeName(start.Program);
  const bool hasSlash = program.contains('/');
  if (hasSlash) program = QFile::encodeName(QFileInfo(start.Program).absoluteFilePath());
  std::vector<QByteArray> args;
  args.push_back(program);
  for (const QString& a : start.Arguments) args.push_back(a.toUtf8());
  std::vector<char*> argv;
  for (QByteArray& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<QByteArray> env = ChildEnvironment();
  std::vector<char*> envp;
  for (QByteArray& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const QByteArray workDir = QFile::encodeName(start.WorkingDirectory);

  int inPipe[2];
  int outPipe[2];
  if (::pipe2(inPipe, O_CLOEXEC) != 0) return fail(ErrnoText(errno));
  if (::pipe2(outPipe, O_CLOEXEC) != 0) {
    const int e = errno;
    ::close(inPipe[0]);
    ::close(inPipe[1]);
    return fail(ErrnoText(e));
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!workDir.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.constData());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t noMask;
  sigemptyset(&noMask);
  posix_spawnattr_setsigmask(&attr, &noMask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  const int rc = hasSlash ? posix_spawn(&pid, program.constData(), &actions, &attr, argv.data(), envp.data())
                          : posix_spawnp(&pid, program.constData(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  if (rc != 0) {
    ::close(inPipe[1]);
    ::close(outPipe[0]);
    return fail(QStringLiteral("Cannot start %1: %2").arg(start.Program, ErrnoText(rc)));
  }

  auto impl = std::make_unique<Impl>();
  impl->Program = start.Program;
  impl->Pid = pid;
  impl->Input = inPipe[1];
  ::fcntl(impl->Input, F_SETFL, ::fcntl(impl->Input, F_GETFL) | O_NONBLOCK);
  Impl* d = impl.get();
  const int outFd = outPipe[0];
  impl->Reader = std::thread([d, outFd] {
    constexpr auto kLeftoverTime = std::chrono::seconds(2);
    char buf[4096];
    std::optional<std::chrono::steady_clock::time_point> stopAt;
    while (true) {
      // Once the program has ended, everything it wrote is already in the pipe: read until it
      // is empty, not until every other holder of its write end has closed it too.
      const bool ended = d->ProgramEnded.load();
      if (ended && !stopAt) stopAt = std::chrono::steady_clock::now() + kLeftoverTime;
      if (stopAt && std::chrono::steady_clock::now() >= *stopAt) break;
      pollfd fd{outFd, POLLIN, 0};
      const int ready = ::poll(&fd, 1, ended ? 0 : 50);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) break;
      if (ready == 0) {
        if (ended) break;
        continue;
      }
      const ssize_t n = ::read(outFd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      const std::lock_guard lock(d->CaptureLock);
      const qsizetype room = qsizetype(kCaptureLimit) - d->Capture.size();
      if (room > 0) d->Capture.append(buf, std::min<qsizetype>(room, n));
    }
    ::close(outFd);
  });
  const auto header = detail::WavHeader(start.SampleRate, start.Channels, 0);
  impl->WriteAll(header.data(), header.size());
  return {std::unique_ptr<EncoderProcess>(new EncoderProcess(std::move(impl))), {}};
}

bool EncoderProcess::Write(const std::int16_t* samples, std::size_t count) {
  return m_impl->WriteAll(samples, count * sizeof(std::int16_t));
}

EncodeResult EncoderProcess::Finish() {
  if (m_impl->Finished) return {EncodeStatus::ExitStatus, QStringLiteral("Finished twice.")};
  return m_impl->Wait(false);
}

QString EncoderProcess::CapturedOutput() const {
  const std::lock_guard lock(m_impl->CaptureLock);
  return QString::fromUtf8(m_impl->Capture);
}

}  // namespace vt::audio
