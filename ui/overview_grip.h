#pragma once
// The handle under the waveform overview that makes it as tall as the user likes: drag it, or
// focus it and press Up/Down (Page Up/Down for larger steps). It only sets the overview's
// height and reports it; the panel keeps it between runs. GUI thread.

#include <QWidget>

#include <optional>

namespace vt::ui {

class OverviewGrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMinimumHeight = 40;
  static constexpr int kMaximumHeight = 2000;

  // target: the widget whose height the grip sets.
  OverviewGrip(QWidget& target, QWidget* parent = nullptr);

  // Sets the target's height (clamped) and reports it.
  void SetTargetHeight(int pixels);
  [[nodiscard]] int TargetHeight() const;

  QSize sizeHint() const override;

 Q_SIGNALS:
  void HeightChanged(int pixels);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget& m_target;
  std::optional<double> m_pressY;  // global y of the press
  int m_pressHeight = 0;
};

}  // namespace vt::ui
