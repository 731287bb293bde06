#pragma once
// The waveform overview above the preview's position slider: draws a file's min/max columns in
// the palette's colours (legible in light and dark themes alike, sharp at any device pixel
// ratio), shades the part played and the loop, marks A, B and the play head.
// Draws the markers with their names and the named loops too, zooms with Ctrl+wheel around the
// pointer and scrolls with the wheel. A click asks to seek there (on a marker: selects it), a
// drag asks for that stretch as the loop, a double-click on a marker to rename it, Delete to
// remove the selected one. Stateless about the sound: it only shows what it is given. GUI thread.

#include <QWidget>

#include <optional>
#include <vector>

#include "core/practice_record.h"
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

  void SetMarkers(std::vector<core::Marker> markers);
  void SetNamedLoops(std::vector<core::NamedLoop> loops);
  // The marker shown as selected (Delete removes it); nullopt for none.
  void SelectMarker(std::optional<std::size_t> index);

  // The part of the file shown: from ViewStart() on, ViewSeconds() long (the whole file
  // unzoomed). Zoom is how many times the whole file's width the view is, 1 to kMaxZoom; the
  // second at x stays where it is.
  static constexpr double kMaxZoom = 64;
  void ZoomAround(int x, double zoom);
  [[nodiscard]] double Zoom() const { return m_zoom; }
  [[nodiscard]] double ViewStart() const { return m_viewStart; }
  [[nodiscard]] double ViewSeconds() const { return m_length / m_zoom; }
  // Scrolls so that the view starts at that second (clamped to the file).
  void ScrollTo(double seconds);
  // Scrolls the least that brings the second into view, with a margin at the edges.
  void KeepInView(double seconds);

  // The second of the file at x (pixels within the widget), clamped to the file.
  [[nodiscard]] double SecondsAt(int x) const;
  [[nodiscard]] int XOf(double seconds) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  void SeekRequested(double seconds);
  void LoopSelected(double a, double b);
  void MarkerRenameRequested(std::size_t index);
  void MarkerRemoveRequested(std::size_t index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::vector<core::PeakRange> m_columns;
  std::vector<core::PeakRange> m_shown;  // m_columns at the widget's width in device pixels
  double m_length = 0;
  std::optional<double> m_playHead;
  std::optional<double> m_a;
  std::optional<double> m_b;
  bool m_loopActive = false;
  std::vector<core::Marker> m_markers;
  std::vector<core::NamedLoop> m_namedLoops;
  std::optional<std::size_t> m_selectedMarker;
  double m_zoom = 1;
  double m_viewStart = 0;
  [[nodiscard]] std::optional<std::size_t> MarkerAt(int x) const;
  std::optional<int> m_pressX;
  std::optional<int> m_dragX;
};

}  // namespace vt::ui
