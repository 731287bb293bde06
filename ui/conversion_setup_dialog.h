#pragma once
// The "Conversion Setup" dialog shown before every conversion from the window: destination and
// overwrite handling, the output format with its encoder settings, and the extras. It edits a
// copy of the options only through ApplyPreferences and ChangePreferences. GUI thread.

#include <QDialog>
#include <QString>

#include "core/conversion_options.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;

namespace vt::ui {

class TfmConversionSetup : public QDialog {
  Q_OBJECT

 public:
  explicit TfmConversionSetup(QWidget* owner);

  // Options to controls.
  void ApplyPreferences(const core::ConversionOptions& options);
  // Controls to options; a destination typed with blanks around it is promoted without them.
  void ChangePreferences(core::ConversionOptions& options) const;
  // Where the outside encoders are looked for, as the run looks (the program's folder and $PATH
  // unless set): the format page tells which encoder a format will use, or that it is missing.
  void SetEncoderSearch(const QString& programDir, const QString& searchPath);

 private:
  QWidget* BuildOutputOptionsPage();
  QWidget* BuildFormatPage();
  QWidget* BuildExtrasPage();
  void cmbFormatChange();
  // The encoder texts of the format page for the encoders found now.
  void ShowEncoders();
  void btBrowseClick();
  // The folder that a destination text names: the shown text of an item or of the folder chosen
  // with Browse gives that folder (its bytes), any other text is the folder as typed.
  [[nodiscard]] QString FolderOfText(const QString& text) const;
  [[nodiscard]] QString FolderOfItem(int index) const;

  QTabWidget* pcMain = nullptr;
  QComboBox* cmbDestinationFolder = nullptr;
  QPushButton* btBrowse = nullptr;
  QComboBox* cmbOnOverwriting = nullptr;
  QCheckBox* cbPreserveDirStruct = nullptr;
  QCheckBox* cbCreatePlaylist = nullptr;
  QCheckBox* cbOpenDestFolder = nullptr;
  QComboBox* cmbFormat = nullptr;
  QWidget* pnMP3 = nullptr;
  QWidget* pnOGG = nullptr;
  QWidget* pnAAC = nullptr;
  QWidget* pnWAV = nullptr;
  QWidget* pnM4B = nullptr;
  QWidget* pnFLAC = nullptr;
  QWidget* pnOpus = nullptr;
  QLabel* laEncoderMissing = nullptr;
  QLabel* laAACEncoder = nullptr;
  QComboBox* cmbMP3Bitrate = nullptr;
  QComboBox* cmbMP3SampleRate = nullptr;
  QSlider* trbMP3AlgoQuality = nullptr;
  QComboBox* cmbOGGBitrate = nullptr;
  QComboBox* cmbOGGSampleRate = nullptr;
  QComboBox* cmbAACQuantizationQuality = nullptr;
  QComboBox* cmbM4BQuantizationQuality = nullptr;
  QComboBox* cmbFLACCompressionLevel = nullptr;
  QComboBox* cmbOpusBitrate = nullptr;
  QCheckBox* cbDownmixToMono = nullptr;
  QCheckBox* cbNormalizeVolume = nullptr;
  QCheckBox* cbShortenPauses = nullptr;
  QDoubleSpinBox* sedLongestPause = nullptr;
  QDoubleSpinBox* sedPauseThreshold = nullptr;
  QCheckBox* cbNormalizeLoudness = nullptr;
  QDoubleSpinBox* sedLoudnessTarget = nullptr;
  QComboBox* cmbLoudnessPreset = nullptr;
  QDoubleSpinBox* sedTruePeakCeiling = nullptr;
  QPushButton* btConvert = nullptr;
  QPushButton* btCancel = nullptr;
  QString m_chosenFolder;  // the last folder chosen with Browse, as it is
  QString m_programDir;
  QString m_searchPath;
};

}  // namespace vt::ui
