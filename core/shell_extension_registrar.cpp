/*
 * Runs the vltext program with one option per command and reports the outcome through the Finished
 * signal. A non-null m_process means a run is under way, and Start refuses a second one. A normal
 * exit, a crash, a failed launch and the deadline all end in Finish, which clears that state
 * before it emits.
 */
#include "core/shell_extension_registrar.h"

#include <QDir>
#include <QFileInfo>

#include "core/message_table.h"

namespace vt::core {

namespace {

// vltext writes three small files; this is only for a program that hangs.
constexpr int kDeadlineMs = 30000;

QString Option(RegistrarCommand command) {
  switch (command) {
    case RegistrarCommand::Status: return QStringLiteral("--status");
    case RegistrarCommand::Register: return QStringLiteral("--register");
    case RegistrarCommand::Unregister: return QStringLiteral("--unregister");
  }
  return {};
}

// vltext's own words from its standard error, without its "vltext: " prefixes.
QString ReasonFrom(const QByteArray& standardError) {
  QStringList lines;
  for (QString line : QString::fromLocal8Bit(standardError).split(u'\n', Qt::SkipEmptyParts)) {
    // 8 is the length of "vltext: "; the two must change together.
    if (line.startsWith(u"vltext: ")) line.remove(0, 8);
    if (!line.trimmed().isEmpty()) lines << line.trimmed();
  }
  return lines.join(u'\n');
}

}  // namespace

ShellExtensionRegistrar::ShellExtensionRegistrar(QString vltextPath, QProcessEnvironment environment,
                                                 QObject* parent)
    : QObject(parent), m_vltextPath(std::move(vltextPath)), m_environment(std::move(environment)) {
  m_deadline.setSingleShot(true);
  m_deadline.setInterval(kDeadlineMs);
  connect(&m_deadline, &QTimer::timeout, this, [this] {
    if (!m_process) return;
    // Disconnected first, because waitForFinished() would otherwise deliver finished and report
    // this run a second time as a crash. The wait blocks this thread for up to a second.
    m_process->disconnect(this);
    m_process->kill();
    m_process->waitForFinished(1000);
    Finish(Failure{Message(MessageId::RegistrarNoAnswer).arg(m_vltextPath).arg(kDeadlineMs / 1000)});
  });
}

ShellExtensionRegistrar::~ShellExtensionRegistrar() {
  if (m_process) {
    // Without the disconnect, the handlers could run on a half-destroyed object. A run cut off
    // here emits no Finished.
    m_process->disconnect(this);
    m_process->kill();
    m_process->waitForFinished(1000);
  }
}

QString ShellExtensionRegistrar::VltextBeside(const QString& programDir) {
  return QDir(programDir).filePath(QStringLiteral("vltext"));
}

// True only for a regular file, or a link to one, that the current user may execute.
bool ShellExtensionRegistrar::ShlExtLibraryExists() const {
  const QFileInfo info(m_vltextPath);
  return info.isFile() && info.isExecutable();
}

// True means only that the run was begun; a program that cannot be launched is still reported
// through Finished.
bool ShellExtensionRegistrar::Start(RegistrarCommand command) {
  if (m_process) return false;
  m_command = command;
  m_process = std::make_unique<QProcess>();
  m_process->setProcessEnvironment(m_environment);
  // With no input to wait for and its output discarded, only standard error stays readable, for
  // ReasonFrom.
  m_process->setStandardInputFile(QProcess::nullDevice());
  m_process->setStandardOutputFile(QProcess::nullDevice());
  QProcess* process = m_process.get();
  connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit) {
      Finish(Failure{Message(MessageId::RegistrarCrashed).arg(m_vltextPath)});
      return;
    }
    // For Status a non-zero exit code is the answer "no", not a failure. For the other commands
    // true means the command succeeded, so it also follows a successful Unregister.
    if (m_command == RegistrarCommand::Status) {
      Finish(exitCode == 0);
      return;
    }
    if (exitCode == 0) {
      Finish(true);
      return;
    }
    QString reason = ReasonFrom(process->readAllStandardError());
    if (reason.isEmpty()) reason = Message(MessageId::RegistrarFailed).arg(m_vltextPath).arg(exitCode);
    Finish(Failure{reason});
  });
  connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;  // the others end in finished
    Finish(Failure{Message(MessageId::ProgramNotStarted).arg(m_vltextPath, process->errorString())});
  });
  // Started before the process, so that a launch failure reported from within start() finds the
  // timer running and stops it.
  m_deadline.start();
  // Started directly: the path reaches exec() as it is, whatever it holds.
  m_process->start(m_vltextPath, {Option(command)});
  return true;
}

void ShellExtensionRegistrar::Finish(Result<bool> outcome) {
  m_deadline.stop();
  // The process object may be the sender of the signal being handled: delete it later.
  if (m_process) m_process.release()->deleteLater();
  // Comes last, so that a receiver may call Start from its handler: m_process is already empty,
  // and the command was copied into the report before a new one replaces it.
  Q_EMIT Finished({m_command, std::move(outcome)});
}

}  // namespace vt::core
