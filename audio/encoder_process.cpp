#include "audio/encoder_process.h"

#include <QByteArray>
#include <QDir>
#include <QRegularExpression>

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
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio/wav_header.h"
#include "core/file_name_bytes.h"
#include "core/file_path.h"
#include "core/file_system.h"

extern char** environ;

namespace vt::audio {

static_assert(std::endian::native == std::endian::little, "PCM is written as it lies in memory");

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kCaptureLimit = 64 * 1024;
constexpr int kDetailLines = 5;
constexpr int kPollSliceMs = 50;  // how often a wait looks at the cancel request
constexpr auto kTermGrace = std::chrono::milliseconds(500);  // from TERM to KILL
constexpr auto kQuietExitWait = std::chrono::seconds(5);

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

}  // namespace

QString EncoderMessageLines(const QString& output) {
  // What a terminal would show: a text ended by a lone CR is overwritten by the next one.
  QStringList lines;
  QString current;
  for (qsizetype i = 0; i < output.size(); ++i) {
    const QChar c = output[i];
    if (c == u'\r' && !(i + 1 < output.size() && output[i + 1] == u'\n')) {
      current.clear();
    } else if (c == u'\n') {
      lines.append(current);
      current.clear();
    } else if (c != u'\r') {
      current.append(c);
    }
  }
  lines.append(current);

  static const QRegularExpression kProgress(QStringLiteral("[\\[(]\\s*\\d+(?:[.,]\\d+)?\\s*%\\s*[\\])]"));
  static const QRegularExpression kTrouble(
      QStringLiteral("error|fail|cannot|can't|could not|couldn't|unable|unrecogni[sz]ed|invalid|unknown|"
                     "not found|no such|denied|no space|warning"),
      QRegularExpression::CaseInsensitiveOption);
  QStringList kept;
  QStringList trouble;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || kProgress.match(line).hasMatch()) continue;
    kept.append(line);
    if (kTrouble.match(line).hasMatch()) trouble.append(line);
  }
  if (!trouble.isEmpty()) return trouble.mid(0, kDetailLines).join(u'\n');
  return kept.mid(std::max<qsizetype>(0, kept.size() - kDetailLines)).join(u'\n');
}

struct EncoderProcess::Impl {
  QString Program;
  pid_t Pid = -1;  // also the id of the program's own process group
  int Input = -1;  // our end of the program's standard input
  // A second read end of that pipe, kept by us: what is left in the pipe once the program has
  // ended is what it never read, and an early end does not break the pipe under a write.
  int InputReadEnd = -1;
  std::thread Reader;
  // Set once the program has been waited for: the reader then takes what is left in the pipe
  // and stops, even if a process the program started in the background still holds it open.
  std::atomic<bool> ProgramEnded{false};
  mutable std::mutex CaptureLock;
  QByteArray Capture;

  std::function<bool()> CancelRequested;
  int StallTimeoutMs = 60000;
  int ExitTimeoutMs = 60000;
  QString OutputPath;  // absolute; empty = not checked
  QString OutputShownAs;

  bool Reaped = false;
  bool WaitLost = false;
  int WaitStatus = 0;
  bool EndedEarly = false;  // the program ended while input was still being written
  bool Stalled = false;
  bool Cancelled = false;
  bool Killed = false;  // did not end in time after its input
  int WriteError = 0;
  int UnreadBytes = 0;
  bool Finished = false;

  bool Reap(bool block);
  void Stop();
  bool CancelNow();
  bool WriteAll(const void* data, std::size_t size);
  EncodeResult Wait(bool quietly);
};

bool EncoderProcess::Impl::Reap(bool block) {
  if (Reaped) return true;
  int status = 0;
  pid_t r = -1;
  do {
    r = ::waitpid(Pid, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == Pid) {
    Reaped = true;
    WaitStatus = status;
  } else if (r < 0) {
    Reaped = true;  // nothing left to wait for
    WaitLost = true;
  }
  return Reaped;
}

void EncoderProcess::Impl::Stop() {
  // The whole group: a wrapper script's encoder goes with it.
  ::kill(-Pid, SIGTERM);
  const auto giveUp = Clock::now() + kTermGrace;
  while (!Reap(false) && Clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!Reaped) {
    ::kill(-Pid, SIGKILL);
    ::kill(Pid, SIGKILL);
    (void)Reap(true);
  }
}

bool EncoderProcess::Impl::CancelNow() {
  if (Cancelled) return true;
  if (!CancelRequested || !CancelRequested()) return false;
  Cancelled = true;
  Stop();
  return true;
}

bool EncoderProcess::Impl::WriteAll(const void* data, std::size_t size) {
  if (Input < 0 || EndedEarly || Stalled || Cancelled || WriteError != 0) return false;
  const auto* p = static_cast<const char*>(data);
  std::optional<Clock::time_point> stallSince;
  while (size > 0) {
    const ssize_t n = ::write(Input, p, size);
    if (n > 0) {
      p += n;
      size -= std::size_t(n);
      stallSince.reset();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (!stallSince) stallSince = Clock::now();
      pollfd fd{Input, POLLOUT, 0};
      const int ready = ::poll(&fd, 1, kPollSliceMs);
      if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
      if (ready < 0) {
        WriteError = errno;
        return false;
      }
      if (Reap(false)) {
        EndedEarly = true;
        return false;
      }
      if (CancelNow()) return false;
      if (Clock::now() - *stallSince >= std::chrono::milliseconds(StallTimeoutMs)) {
        Stalled = true;
        return false;
      }
      continue;
    }
    if (n < 0 && errno == EPIPE) {
      EndedEarly = true;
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
  // A program that took nothing for so long is not waited for again.
  if (Stalled && !Reap(false)) Stop();
  const auto deadline = Clock::now() + (quietly ? std::chrono::milliseconds(kQuietExitWait)
                                                : std::chrono::milliseconds(ExitTimeoutMs));
  while (!Reap(false)) {
    if (!quietly && CancelNow()) break;
    if (Clock::now() >= deadline) {
      ::kill(-Pid, SIGKILL);
      ::kill(Pid, SIGKILL);
      (void)Reap(true);
      Killed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (InputReadEnd >= 0) {
    int left = 0;
    if (Reaped && !WaitLost && ::ioctl(InputReadEnd, FIONREAD, &left) == 0) UnreadBytes = left;
    ::close(InputReadEnd);
    InputReadEnd = -1;
  }
  ProgramEnded.store(true);
  if (Reader.joinable()) Reader.join();

  const QString output = EncoderMessageLines(QString::fromUtf8(Capture));
  auto withOutput = [&output](QString text) {
    if (!output.isEmpty()) text += u'\n' + output;
    return text;
  };
  const QString name = core::FileNameOfPath(Program);
  const int status = WaitStatus;
  if (Cancelled)
    return EncodeFailure{EncodeStatus::Cancelled,
                         QStringLiteral("%1 was stopped: the conversion was cancelled.").arg(name)};
  if (Killed)
    return EncodeFailure{EncodeStatus::ExitStatus,
                         withOutput(QStringLiteral("%1 did not end and was stopped.").arg(name))};
  if (WaitLost) return EncodeFailure{EncodeStatus::ExitStatus, QStringLiteral("%1 could not be waited for.").arg(name)};
  // Stopped by us after the stall: its signal is ours, not its failure.
  if (Stalled) {
    return EncodeFailure{EncodeStatus::WriteFailed,
                         withOutput(QStringLiteral("%1 stopped taking its input.").arg(name))};
  }
  if (WIFSIGNALED(status)) {
    return EncodeFailure{EncodeStatus::ExitStatus,
                         withOutput(QStringLiteral("%1 was ended by signal %2.").arg(name, QString::number(WTERMSIG(status))))};
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    return EncodeFailure{EncodeStatus::ExitStatus,
                         withOutput(QStringLiteral("%1 ended with exit status %2.").arg(name, QString::number(WEXITSTATUS(status))))};
  }
  // An exit with 0 that left input unread has silently dropped the end of the audio.
  if (EndedEarly || UnreadBytes > 0) {
    return EncodeFailure{EncodeStatus::BrokenPipe,
                         withOutput(QStringLiteral("%1 stopped reading its input early.").arg(name))};
  }
  if (WriteError != 0) {
    return EncodeFailure{EncodeStatus::WriteFailed,
                         QStringLiteral("Writing to %1 failed: %2").arg(name, core::SystemErrorText(WriteError))};
  }
  if (!OutputPath.isEmpty()) {
    const core::PathInfo info = core::StatPath(OutputPath);
    const QString file = core::DisplayFileName(OutputShownAs.isEmpty() ? core::FileNameOfPath(OutputPath) : OutputShownAs);
    if (!info.IsRegularFile) {
      return EncodeFailure{EncodeStatus::NoOutput,
                           withOutput(QStringLiteral("%1 ended without writing %2.").arg(name, file))};
    }
    if (info.Size == 0)
      return EncodeFailure{EncodeStatus::NoOutput,
                           withOutput(QStringLiteral("%1 left %2 empty.").arg(name, file))};
  }
  return {};
}

EncoderProcess::EncoderProcess(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

EncoderProcess::~EncoderProcess() {
  if (!m_impl->Finished) (void)m_impl->Wait(true);
}

core::Result<std::unique_ptr<EncoderProcess>, EncodeFailure> EncoderProcess::Start(const EncoderStart& start) {
  IgnoreSigpipeOnce();
  auto fail = [](QString why) { return EncodeFailure{EncodeStatus::StartFailed, std::move(why)}; };
  if (start.Program.isEmpty()) return fail(QStringLiteral("No program to start."));
  if (start.SampleRate <= 0 || start.Channels <= 0) return fail(QStringLiteral("No audio format."));
  if (!start.WorkingDirectory.isEmpty() && !core::StatPath(start.WorkingDirectory).IsDirectory) {
    return fail(QStringLiteral("The folder %1 does not exist.").arg(core::DisplayFileName(start.WorkingDirectory)));
  }

  // With a working folder the child changes folder before exec: a relative path must be
  // made absolute first so that it names the same file. Every name goes over as its bytes.
  const bool hasSlash = start.Program.contains(u'/');
  const QString currentDir = core::CurrentDirectory();
  QByteArray program = core::EncodeFileName(
      hasSlash ? QDir::cleanPath(QDir(currentDir).absoluteFilePath(start.Program)) : start.Program);
  std::vector<QByteArray> args;
  args.push_back(program);
  for (const QString& a : start.Arguments) args.push_back(core::EncodeFileName(a));
  std::vector<char*> argv;
  for (QByteArray& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<QByteArray> env = ChildEnvironment();
  std::vector<char*> envp;
  for (QByteArray& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const QByteArray workDir = core::EncodeFileName(start.WorkingDirectory);

  int inPipe[2];
  int outPipe[2];
  if (::pipe2(inPipe, O_CLOEXEC) != 0) return fail(core::SystemErrorText(errno));
  if (::pipe2(outPipe, O_CLOEXEC) != 0) {
    const int e = errno;
    ::close(inPipe[0]);
    ::close(inPipe[1]);
    return fail(core::SystemErrorText(e));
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
  // A group of its own: the run decides when it ends (a terminal's Ctrl+C reaches only us), and
  // stopping it reaches whatever it started.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  pid_t pid = -1;
  const int rc = hasSlash ? posix_spawn(&pid, program.constData(), &actions, &attr, argv.data(), envp.data())
                          : posix_spawnp(&pid, program.constData(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  const int readEnd = rc == 0 ? ::fcntl(inPipe[0], F_DUPFD_CLOEXEC, 3) : -1;
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  if (rc != 0) {
    ::close(inPipe[1]);
    ::close(outPipe[0]);
    return fail(QStringLiteral("Cannot start %1: %2").arg(core::DisplayFileName(start.Program), core::SystemErrorText(rc)));
  }

  auto impl = std::make_unique<Impl>();
  impl->Program = start.Program;
  impl->Pid = pid;
  impl->Input = inPipe[1];
  impl->InputReadEnd = readEnd;
  impl->CancelRequested = start.CancelRequested;
  impl->StallTimeoutMs = start.StallTimeoutMs;
  impl->ExitTimeoutMs = start.ExitTimeoutMs;
  if (!start.OutputFile.isEmpty()) {
    const QString folder = start.WorkingDirectory.isEmpty() ? currentDir : start.WorkingDirectory;
    impl->OutputPath = QDir::cleanPath(QDir(folder).absoluteFilePath(start.OutputFile));
    impl->OutputShownAs = start.OutputShownAs;
  }
  ::fcntl(impl->Input, F_SETFL, ::fcntl(impl->Input, F_GETFL) | O_NONBLOCK);
  Impl* d = impl.get();
  const int outFd = outPipe[0];
  impl->Reader = std::thread([d, outFd] {
    constexpr auto kLeftoverTime = std::chrono::seconds(2);
    char buf[4096];
    std::optional<Clock::time_point> stopAt;
    while (true) {
      // Once the program has ended, everything it wrote is already in the pipe: read until it
      // is empty, not until every other holder of its write end has closed it too.
      const bool ended = d->ProgramEnded.load();
      if (ended && !stopAt) stopAt = Clock::now() + kLeftoverTime;
      if (stopAt && Clock::now() >= *stopAt) break;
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
  return std::unique_ptr<EncoderProcess>(new EncoderProcess(std::move(impl)));
}

bool EncoderProcess::Write(const std::int16_t* samples, std::size_t count) {
  return m_impl->WriteAll(samples, count * sizeof(std::int16_t));
}

EncodeResult EncoderProcess::Finish() {
  if (m_impl->Finished) return EncodeFailure{EncodeStatus::ExitStatus, QStringLiteral("Finished twice.")};
  return m_impl->Wait(false);
}

QString EncoderProcess::CapturedOutput() const {
  const std::lock_guard lock(m_impl->CaptureLock);
  return QString::fromUtf8(m_impl->Capture);
}

}  // namespace vt::audio
