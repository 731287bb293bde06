#pragma once
// The preview's transport from the keyboard while the focus is in one of the given scopes (the
// file list, the speed tab): Space play/pause, Left/Right 5 s back/forward, Home to the start,
// and the keys of the A-B loop. A text field keeps every key it types; a slider, spin box or
// combo box keeps the arrows and Home it moves with, a button its Space. GUI thread.

#include <QObject>

#include <functional>

#include "ui/key_scopes.h"

class QKeyEvent;
class QWidget;

namespace vt::ui {

class TransportKeys : public QObject {
  Q_OBJECT

 public:
  enum class Key { PlayPause, SkipBack, SkipForward, ToStart, SetA, SetB, ToggleLoop, ClearLoop,
    // Markers (M, Ctrl+Left, Ctrl+Right) and the named loops (1 to 9, in this order).
    AddMarker, PreviousMarker, NextMarker,
    NamedLoop1, NamedLoop2, NamedLoop3, NamedLoop4, NamedLoop5, NamedLoop6, NamedLoop7, NamedLoop8, NamedLoop9 };
  using Handler = std::function<void(Key)>;

  // Watches the application's key presses; handler gets the keys pressed in a scope.
  explicit TransportKeys(Handler handler, QObject* parent = nullptr);
  ~TransportKeys() override;

  void AddScope(QWidget* scope);

  // The transport key a press means with that widget focused; false for none.
  [[nodiscard]] bool KeyFor(const QKeyEvent& event, const QWidget* focus, Key* key) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Handler m_handler;
  KeyScopes m_scopes;
};

}  // namespace vt::ui
