#pragma once
// The About box: the program's icon, name and version, its maker and the maker's home page,
// the licence notice and a button to the licences of the program and of its libraries.
// Lives only while it is shown; GUI thread.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace vt::ui {

class LinkLabel;

class TfmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TfmAbout(QWidget* owner);

  // Esc and the window's close button end the box like OK.
  void reject() override;

 private:
  void laWebSiteAddressClick();
  void laWebSiteAddressMouseEnter();
  void laWebSiteAddressMouseLeave();
  void btLicencesClick();

  QLabel* imgMain = nullptr;
  QLabel* laProgramName = nullptr;
  QLabel* laCompany = nullptr;
  LinkLabel* laWebSiteAddress = nullptr;
  QFrame* bevTop = nullptr;
  QFrame* bevBottom = nullptr;
  QLabel* laLicence = nullptr;
  QPushButton* btLicences = nullptr;
  QPushButton* btOk = nullptr;
};

// Shows the About box over owner until it is closed.
void ShowAboutBox(QWidget* owner);

}  // namespace vt::ui
