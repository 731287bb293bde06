#pragma once
// Runs vltext, the program beside velotool that installs and removes the file managers'
// context-menu entries, to register, unregister or ask the state. Started directly (no shell)
// and asynchronously, so the window keeps answering; one run at a time. GUI thread.

#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTimer>
#include <memory>

#include "core/result.h"

namespace vt::core {

enum class RegistrarCommand { Status, Register, Unregister };

struct RegistrarResult {
  RegistrarCommand Command = RegistrarCommand::Status;
  // Status: whether the entries are installed. Register/Unregister: true once done. A failure
  // gives vltext's own words, or why it could not tell.
  Result<bool> Outcome = false;
};

class ShellExtensionRegistrar : public QObject {
  Q_OBJECT
 public:
  // vltextPath: the vltext program, absolute; environment: what vltext runs with (its HOME and
  // XDG_DATA_HOME decide where the entries go).
  ShellExtensionRegistrar(QString vltextPath,
                          QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                          QObject* parent = nullptr);
  ~ShellExtensionRegistrar() override;

  // The vltext that belongs to the program at programPath's folder.
  [[nodiscard]] static QString VltextBeside(const QString& programDir);

  // True when vltext is an executable file.
  [[nodiscard]] bool ShlExtLibraryExists() const;

  // Starts one run; false (and no Finished) while another is running. Finished follows, also
  // when vltext cannot be started at all.
  bool Start(RegistrarCommand command);
  [[nodiscard]] bool IsRunning() const { return m_process != nullptr; }

 Q_SIGNALS:
  void Finished(const vt::core::RegistrarResult& result);

 private:
  void Finish(Result<bool> outcome);

  QString m_vltextPath;
  QProcessEnvironment m_environment;
  RegistrarCommand m_command = RegistrarCommand::Status;
  std::unique_ptr<QProcess> m_process;
  QTimer m_deadline;
};

}  // namespace vt::core
