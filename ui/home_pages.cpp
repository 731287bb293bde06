#include "ui/home_pages.h"

#include <QDesktopServices>
#include <QUrl>

namespace vt::ui {

QString CompanyHomePage() { return QStringLiteral("https://www.brenvik.com/"); }
QString ProgramHomePage() { return QStringLiteral("https://www.brenvik.com/velotune-pro/"); }

void OpenHomePage(const QString& address) {
  // Opening a web page fails silently, as every home-page command does.
  (void)QDesktopServices::openUrl(QUrl(address));
}

}  // namespace vt::ui
