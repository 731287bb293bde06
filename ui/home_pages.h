#pragma once
// The maker's and the product's home pages, and how the window opens them: in the desktop's
// web browser, without waiting and without checking the outcome. GUI thread.

#include <QString>

namespace vt::ui {

// The two addresses: set here and nowhere else.
[[nodiscard]] QString CompanyHomePage();
[[nodiscard]] QString ProgramHomePage();

// Hands the address to the desktop; a desktop without a browser does nothing.
void OpenHomePage(const QString& address);

}  // namespace vt::ui
