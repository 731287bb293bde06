#pragma once
// The waveform overview above the preview's position slider: draws a file's min/max columns in
// the palette's colours (legible in light and dark themes alike, sharp at any device pixel
// ratio), shades the part played and the loop, marks A, B and the play head.
// A click asks to seek there, a drag asks for that stretch as the loop. Stateless about the
// sound: it only shows what it is given. GUI thread.

#include <QWidget>

#include <optional>
#include <vector>

#include "core/waveform_overview.h"

namespace vt::ui {

class WaveformView : public QWidget {
  Q_OBJECT

 public:
  explicit WaveformView(QWidget* parent = nullptr);

  // The overview of a file lengthSeconds long; empty columns = nothing to show (yet).
  void SetColumns(std::vector<core::PeakRange> columns, double lengthSeconds);
  void Clear();
  [[nodiscard]] bool HasColumns() const { return !m_columns.empty(); }
  [[nodiscard]] double LengthSeconds() const { return m_length; }

  // The play head in seconds of the file; nullopt hides it.
  void SetPlayHead(std::optional<double> seconds);
  // The loop marks in seconds (either may be missing); active shades the stretch between them.
  void SetLoop(std::optional<double> a, std::optional<double> b, bool active);

  // The second of the file at x (pixels within the widget), clamped to the file.
  [[nodiscard]] double SecondsAt(int x) const;
  [[nodiscard]] int XOf(double seconds) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  void SeekRequested(double seconds);
  void LoopSelected(double a, double b);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::vector<core::PeakRange> m_columns;
  std::vector<core::PeakRange> m_shown;  // m_columns at the widget's width in device pixels
  double m_length = 0;
  std::optional<double> m_playHead;
  std::optional<double> m_a;
  std::optional<double> m_b;
  bool m_loopActive = false;
  std::optional<int> m_pressX;
  std::optional<int> m_dragX;
};

}  // namespace vt::ui
