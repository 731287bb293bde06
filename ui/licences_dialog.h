#pragma once
// The licences window of the About box: the libraries the program is built on and the
// encoders it starts, each with its licence, and the full text of the program's own licence.
// Lives only while it is shown; GUI thread.

#include <QDialog>
#include <QString>
#include <vector>

#include "core/message_table.h"

namespace vt::ui {

struct LicencedPart {
  const char* Name;
  core::MessageId Use;  // what the program uses it for
  const char* Licence;  // SPDX expression
};

// The libraries linked into the program, and the encoders it starts as programs of their own.
[[nodiscard]] const std::vector<LicencedPart>& LinkedLibraries();
[[nodiscard]] const std::vector<LicencedPart>& StartedPrograms();

// The program's own licence (the GPL's full text), as shipped in the program.
[[nodiscard]] QString ProgramLicenceText();

class TfmLicences : public QDialog {
  Q_OBJECT
 public:
  explicit TfmLicences(QWidget* owner);
};

}  // namespace vt::ui
