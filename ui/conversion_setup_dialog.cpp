/*
 * Shows the conversion options on three tab pages and carries them between a
 * core::ConversionOptions and the widgets. ApplyPreferences() fills the widgets and
 * ChangePreferences() reads them back; the buttons just end the dialog. Most choices travel as
 * list indexes, so the order of a list's items is part of the data. The chosen format decides
 * which codec panel is shown and whether a missing encoder is named, by a search in m_programDir
 * and m_searchPath. A destination folder has a real name and a shown text, which can differ, so
 * the text is turned back into the name before it is used.
 */
#include "ui/conversion_setup_dialog.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <iterator>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QUrl>
#include <QVariant>
#include <QVBoxLayout>

#include "conversion/encoder_lookup.h"
#include "conversion/option_tables.h"
#include "core/conversion_options.h"
#include "core/file_name_bytes.h"
#include "core/file_system.h"
#include "core/preferences.h"
#include "ui/combo_box_accessible.h"
#include "ui/widget_texts.h"

namespace vt::ui {

namespace {

// The line under a format's settings that names the program that will write it.
QString EncoderText(const QString& shown) { return QCoreApplication::translate("vt::ui", "Encoder: %1").arg(shown); }

// Returns the widget with its own type, so that it can be made, named and stored in one
// expression. findChild() can reach it by this name.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The items keep the given order, because callers store the index and not the text. A filled list
// starts on its first item.
QComboBox* DropDownList(const char* name, const QStringList& items, QWidget* parent) {
  auto* combo = Named(new QComboBox(parent), name);
  combo->addItems(items);
  return combo;
}

// A field for a decimal value in [low, high], its unit shown after the number.
QDoubleSpinBox* DecimalField(const char* name, double low, double high, double step, const QString& unit,
                             const QString& accessibleName, QWidget* parent) {
  auto* field = Named(new QDoubleSpinBox(parent), name);
  field->setRange(low, high);
  field->setSingleStep(step);
  // A step of 0.1 or 0.5 gives two decimals, a step of 1 gives one. The field rounds its values to
  // that many.
  field->setDecimals(step < 1 ? 2 : 1);
  field->setSuffix(unit);
  field->setAccessibleName(accessibleName);
  return field;
}

// The caption may hold a mnemonic mark, as in "&Downmix to mono", so the accessible name is taken
// through PlainCaption() instead of straight from it.
QCheckBox* CheckBox(const char* name, const QString& caption, QWidget* parent) {
  auto* box = Named(new QCheckBox(caption, parent), name);
  box->setAccessibleName(PlainCaption(caption));
  return box;
}

// A label that names its control, for the mnemonic and for screen readers.
QLabel* LabelFor(const char* name, const QString& caption, QWidget* control, QWidget* parent) {
  auto* label = Named(new QLabel(caption, parent), name);
  // The buddy is where the focus goes when the caption's mnemonic is pressed.
  label->setBuddy(control);
  // Colons are cut from the spoken name: "Sample Rate (Hz):" becomes "Sample Rate (Hz)". This
  // replaces an accessible name the control already had.
  control->setAccessibleName(PlainCaption(caption).remove(QLatin1Char(':')).trimmed());
  return label;
}

// A panel of one labelled drop-down list, with an optional note below it.
QWidget* OneListPanel(const char* name, const char* labelName, const QString& caption, QComboBox*& combo,
                      const char* comboName, const QStringList& items, QLabel* note, QWidget* parent) {
  // The new list is handed back through combo, a reference to the caller's pointer, and the panel
  // is the return value. Both belong to the widget tree: the list to the panel, the panel to
  // parent.
  auto* panel = Named(new QWidget(parent), name);
  combo = DropDownList(comboName, items, panel);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(LabelFor(labelName, caption, combo, panel), 0, 0);
  grid->addWidget(combo, 0, 1, Qt::AlignLeft);
  if (note != nullptr) {
    // The caller makes the note without a parent; from here on the panel owns it.
    note->setParent(panel);
    note->setWordWrap(true);
    grid->addWidget(note, 1, 0, 1, 3);
  }
  // Column 2 and row 2 hold no widget of their own and take the spare room, which keeps the label
  // and the list together at the top left.
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(2, 1);
  return panel;
}

// The place of AAC in cmbFormat, which is the number of its enumerator. ShowEncoders() rewrites
// this item's text.
constexpr int kAacItem = static_cast<int>(core::OutputFormatKind::AAC);

}  // namespace

// The two search places are set before the body runs, because BuildFormatPage() ends in
// ShowEncoders(), which already looks for encoders in them.
TfmConversionSetup::TfmConversionSetup(QWidget* owner)
    : QDialog(owner), m_programDir(core::ProgramFolder()), m_searchPath(core::PathFromEnvironment("PATH")) {
  // Has to come before the pages are built, since they make the first combo boxes of this dialog.
  NameComboBoxesByTheirLabels();
  setObjectName(QStringLiteral("fmConversionSetup"));
  setWindowTitle(QCoreApplication::translate("vt::ui", "Conversion Setup"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);

  pcMain = Named(new QTabWidget(this), "pcMain");
  pcMain->addTab(BuildOutputOptionsPage(), QCoreApplication::translate("vt::ui", "Output Options"));
  pcMain->addTab(BuildFormatPage(), QCoreApplication::translate("vt::ui", "Format"));
  pcMain->addTab(BuildExtrasPage(), QCoreApplication::translate("vt::ui", "Extras"));

  btConvert = Named(new QPushButton(QCoreApplication::translate("vt::ui", "Convert"), this), "btConvert");
  // Return converts from a field that does not use the key itself, so the destination text must
  // already be what the user means at that moment.
  btConvert->setDefault(true);
  btCancel = Named(new QPushButton(QCoreApplication::translate("vt::ui", "Cancel"), this), "btCancel");
  connect(btConvert, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);  // Esc and the close box too

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btConvert);
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pcMain, 1);
  layout->addLayout(buttons);

  // A fixed frame, never smaller than its contents need with the desktop's font, also when a
  // missing encoder is named below the format.
  const bool noteShown = laEncoderMissing->isVisibleTo(this);
  // A hidden label takes no room in the layout, so the note is filled with a sample message and
  // shown while sizeHint() is taken. Its own text and visibility are put back afterwards.
  const QString note = laEncoderMissing->text();
  laEncoderMissing->setText(core::Message(core::MessageId::EncoderMissingOggEnc));
  laEncoderMissing->show();
  const QSize hint = sizeHint();
  laEncoderMissing->setText(note);
  laEncoderMissing->setVisible(noteShown);
  // 544 by 315 is the least size. A hint of 600 by 300 would give 600 by 315, as width and height
  // are compared separately.
  setFixedSize(qMax(544, hint.width()), qMax(315, hint.height()));
}

// The page is made without a parent; addTab() in the constructor takes it over. The widgets kept
// in members are the ones that ApplyPreferences() and ChangePreferences() use later.
QWidget* TfmConversionSetup::BuildOutputOptionsPage() {
  auto* page = Named(new QWidget, "tsOutputOptions");
  cmbDestinationFolder = Named(new QComboBox(page), "cmbDestinationFolder");
  cmbDestinationFolder->setEditable(true);
  // The items are the remembered folders; a typed folder joins them only on Convert.
  cmbDestinationFolder->setInsertPolicy(QComboBox::NoInsert);
  // What the user types is the destination: completion only offers remembered folders in a
  // popup to pick from, and never takes "/D5" for a remembered "/d5" (Return would convert there).
  cmbDestinationFolder->completer()->setCaseSensitivity(Qt::CaseSensitive);
  cmbDestinationFolder->completer()->setCompletionMode(QCompleter::PopupCompletion);
  // The width goes by a fixed number of characters and not by the longest item, so a long
  // remembered path does not widen the dialog.
  cmbDestinationFolder->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cmbDestinationFolder->setMinimumContentsLength(30);
  auto* laDestinationFolder =
      LabelFor("laDestinationFolder", QCoreApplication::translate("vt::ui", "Destination &Folder:"), cmbDestinationFolder, page);
  btBrowse = Named(new QPushButton(QCoreApplication::translate("vt::ui", "Browse…"), page), "btBrowse");
  connect(btBrowse, &QPushButton::clicked, this, &TfmConversionSetup::btBrowseClick);

  // The order has to match core::OverwriteMode, because the index is cast to it and back: Ask is 0
  // and Rename is 3.
  cmbOnOverwriting = DropDownList("cmbOnOverwriting",
                                  {QCoreApplication::translate("vt::ui", "Ask"), QCoreApplication::translate("vt::ui", "Skip"), QCoreApplication::translate("vt::ui", "Replace"),
                                   QCoreApplication::translate("vt::ui", "Rename")},
                                  page);
  auto* laOnOverwriting = LabelFor("laOnOverwriting", QCoreApplication::translate("vt::ui", "&On overwriting:"), cmbOnOverwriting, page);
  cbPreserveDirStruct =
      CheckBox("cbPreserveDirStruct", QCoreApplication::translate("vt::ui", "&Preserve directory structure, if applicable"), page);
  SetHint(cbPreserveDirStruct,
          QCoreApplication::translate("vt::ui", "Reconstruct a subfolder tree if the source files are from the same parent directory"));
  cbCreatePlaylist = CheckBox("cbCreatePlaylist", QCoreApplication::translate("vt::ui", "&Create M3U playlist"), page);
  cbOpenDestFolder =
      CheckBox("cbOpenDestFolder", QCoreApplication::translate("vt::ui", "Op&en destination folder when conversion is finished"), page);

  auto* destination = new QHBoxLayout;
  destination->addWidget(cmbDestinationFolder, 1);
  destination->addWidget(btBrowse);
  auto* overwriting = new QHBoxLayout;
  overwriting->addWidget(laOnOverwriting);
  overwriting->addWidget(cmbOnOverwriting);
  overwriting->addStretch(1);

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(laDestinationFolder);
  layout->addLayout(destination);
  layout->addSpacing(8);
  layout->addLayout(overwriting);
  layout->addSpacing(8);
  layout->addWidget(cbPreserveDirStruct);
  layout->addWidget(cbCreatePlaylist);
  layout->addWidget(cbOpenDestFolder);
  layout->addStretch(1);
  return page;
}

// Builds the format list, the note on a missing encoder and one settings panel for each format.
// The panels are all made at once and stay alive, so the settings of a format survive a switch to
// another one and back.
QWidget* TfmConversionSetup::BuildFormatPage() {
  auto* page = Named(new QWidget, "tsFormat");
  auto* grbFormat = Named(new QGroupBox(QCoreApplication::translate("vt::ui", "Format:"), page), "grbFormat");
  // An item's index is cast to core::OutputFormatKind and also picks the panel in
  // cmbFormatChange(). Item 4, the audiobook, therefore has to be enumerator 4 and has pnM4B at
  // place 4 there. A new format needs the same place in all three.
  cmbFormat = DropDownList("cmbFormat",
                           {QCoreApplication::translate("vt::ui", "MPEG-1 Audio Layer 3 / MP3 (LAME)"),
                            QCoreApplication::translate("vt::ui", "Ogg Vorbis / OGG (OggEnc)"),
                            QCoreApplication::translate("vt::ui", "Advanced Audio Coding / M4A (FAAC)"),  // ShowEncoders names the encoder
                            QCoreApplication::translate("vt::ui", "Uncompressed PCM / WAV (Microsoft)"),
                            QCoreApplication::translate("vt::ui", "Audiobook, AAC / M4B (built-in encoder)"),
                            QCoreApplication::translate("vt::ui", "Free Lossless Audio Codec / FLAC (built-in encoder)"),
                            QCoreApplication::translate("vt::ui", "Opus / OPUS (built-in encoder)")},
                           grbFormat);
  cmbFormat->setAccessibleName(QCoreApplication::translate("vt::ui", "Format"));
  // Connected after the items are in: filling the list selects its first item, and the handler
  // would then run before the panels exist.
  connect(cmbFormat, &QComboBox::currentIndexChanged, this, &TfmConversionSetup::cmbFormatChange);
  // Shown when the chosen format's outside encoder cannot be found, before Convert fails on it.
  laEncoderMissing = Named(new QLabel(grbFormat), "laEncoderMissing");
  laEncoderMissing->setWordWrap(true);
  laEncoderMissing->hide();
  auto* format = new QVBoxLayout(grbFormat);
  format->addWidget(cmbFormat);
  format->addWidget(laEncoderMissing);

  auto* grbCodecSpecificSettings =
      Named(new QGroupBox(QCoreApplication::translate("vt::ui", "Codec Specific Settings:"), page), "grbCodecSpecificSettings");

  pnMP3 = Named(new QWidget(grbCodecSpecificSettings), "pnMP3");
  // The items come from the option tables, and the options keep the index of the chosen one, not
  // the bitrate itself.
  cmbMP3Bitrate = DropDownList("cmbMP3Bitrate", conversion::MP3BitrateItems(), pnMP3);
  cmbMP3SampleRate = DropDownList("cmbMP3SampleRate", conversion::MP3SampleRateItems(), pnMP3);
  trbMP3AlgoQuality = Named(new QSlider(Qt::Horizontal, pnMP3), "trbMP3AlgoQuality");
  // The slider's position is stored as it is. 0 lies at the "Max. Speed" end and the highest
  // value, one less than the count, at "Max. Quality".
  trbMP3AlgoQuality->setRange(0, core::kMP3AlgoQualityCount - 1);
  trbMP3AlgoQuality->setPageStep(1);
  trbMP3AlgoQuality->setTickPosition(QSlider::TicksBelow);
  trbMP3AlgoQuality->setMinimumWidth(260);
  auto* laMaxSpeed = Named(new QLabel(QCoreApplication::translate("vt::ui", "Max. Speed"), pnMP3), "laMaxSpeed");
  auto* laMaxQuality = Named(new QLabel(QCoreApplication::translate("vt::ui", "Max. Quality"), pnMP3), "laMaxQuality");
  auto* mp3 = new QGridLayout(pnMP3);
  mp3->setContentsMargins(0, 0, 0, 0);
  mp3->addWidget(LabelFor("laMP3Bitrate", QCoreApplication::translate("vt::ui", "Constant Bitrate (kbps):"), cmbMP3Bitrate, pnMP3), 0, 0);
  mp3->addWidget(cmbMP3Bitrate, 0, 1, Qt::AlignLeft);
  mp3->addWidget(LabelFor("laMP3SampleRate", QCoreApplication::translate("vt::ui", "Sample Rate (Hz):"), cmbMP3SampleRate, pnMP3), 1, 0);
  mp3->addWidget(cmbMP3SampleRate, 1, 1, Qt::AlignLeft);
  mp3->addWidget(LabelFor("laMP3AlgoQuality", QCoreApplication::translate("vt::ui", "Algorithm Quality:"), trbMP3AlgoQuality, pnMP3), 2, 0, Qt::AlignTop);
  auto* quality = new QGridLayout;
  // The slider spans both columns, so that each of the two captions below sits under its own end.
  quality->addWidget(trbMP3AlgoQuality, 0, 0, 1, 2);
  quality->addWidget(laMaxSpeed, 1, 0, Qt::AlignLeft);
  quality->addWidget(laMaxQuality, 1, 1, Qt::AlignRight);
  mp3->addLayout(quality, 2, 1);
  mp3->setRowStretch(3, 1);
  mp3->setColumnStretch(2, 1);

  pnOGG = Named(new QWidget(grbCodecSpecificSettings), "pnOGG");
  cmbOGGBitrate = DropDownList("cmbOGGBitrate", conversion::OGGBitrateItems(), pnOGG);
  cmbOGGSampleRate = DropDownList("cmbOGGSampleRate", conversion::OGGSampleRateItems(), pnOGG);
  auto* ogg = new QGridLayout(pnOGG);
  ogg->setContentsMargins(0, 0, 0, 0);
  ogg->addWidget(LabelFor("laOGGBitrate", QCoreApplication::translate("vt::ui", "Average Bitrate (kbps):"), cmbOGGBitrate, pnOGG), 0, 0);
  ogg->addWidget(cmbOGGBitrate, 0, 1, Qt::AlignLeft);
  ogg->addWidget(LabelFor("laOGGSampleRate", QCoreApplication::translate("vt::ui", "Sample Rate (Hz):"), cmbOGGSampleRate, pnOGG), 1, 0);
  ogg->addWidget(cmbOGGSampleRate, 1, 1, Qt::AlignLeft);
  ogg->setColumnStretch(2, 1);
  ogg->setRowStretch(2, 1);

  // Starts empty and without a parent: OneListPanel() gives it to the panel and ShowEncoders()
  // fills it in. It is kept in a member because its text depends on which encoder is found.
  laAACEncoder = Named(new QLabel, "laAACEncoder");
  pnAAC = OneListPanel("pnAAC", "laAACQuantizationQuality", QCoreApplication::translate("vt::ui", "Quantization Quality (%):"),
                       cmbAACQuantizationQuality, "cmbAACQuantizationQuality", conversion::AACQualityItems(),
                       laAACEncoder, grbCodecSpecificSettings);
  // Offers the same quality items as AAC but has a list and an option of its own. Its note is
  // fixed, since this format is shown with the built-in encoder whatever the search finds.
  pnM4B = OneListPanel("pnM4B", "laM4BQuantizationQuality", QCoreApplication::translate("vt::ui", "Quantization Quality (%):"),
                       cmbM4BQuantizationQuality, "cmbM4BQuantizationQuality", conversion::AACQualityItems(),
                       Named(new QLabel(EncoderText(core::Message(core::MessageId::AacBuiltInEncoder))), "laM4BEncoder"),
                       grbCodecSpecificSettings);
  pnFLAC = OneListPanel("pnFLAC", "laFLACCompressionLevel", QCoreApplication::translate("vt::ui", "Compression Level:"),
                        cmbFLACCompressionLevel, "cmbFLACCompressionLevel", conversion::FLACCompressionItems(),
                        Named(new QLabel(QCoreApplication::translate("vt::ui", "Lossless: every level gives the same audio.")),
                              "laFLACNote"),
                        grbCodecSpecificSettings);
  pnOpus = OneListPanel("pnOpus", "laOpusBitrate", QCoreApplication::translate("vt::ui", "Bitrate (kbps):"), cmbOpusBitrate,
                        "cmbOpusBitrate", conversion::OpusBitrateItems(),
                        Named(new QLabel(QCoreApplication::translate("vt::ui", "Always 48000 Hz. 16 to 32 kbps suit speech.")),
                              "laOpusNote"),
                        grbCodecSpecificSettings);

  // There is nothing to set for WAV, yet it needs a panel, because cmbFormatChange() picks one by
  // the format's index.
  pnWAV = Named(new QWidget(grbCodecSpecificSettings), "pnWAV");
  auto* wav = new QVBoxLayout(pnWAV);
  wav->setContentsMargins(0, 0, 0, 0);
  wav->addWidget(Named(new QLabel(QCoreApplication::translate("vt::ui", "There are no settings for this codec."), pnWAV), "laWAVNoSettings"));
  wav->addStretch(1);

  // The panels share one place; it keeps the size of the largest, so that switching the format
  // does not make the page jump.
  auto* codec = new QGridLayout(grbCodecSpecificSettings);
  for (QWidget* panel : {pnMP3, pnOGG, pnAAC, pnWAV, pnM4B, pnFLAC, pnOpus}) {
    QSizePolicy policy = panel->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    panel->setSizePolicy(policy);
    // Hidden by an explicit call, since a child that was never hidden appears together with its
    // parent. cmbFormatChange() then shows the one that is wanted.
    panel->hide();
    codec->addWidget(panel, 0, 0);
  }

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(grbFormat);
  layout->addWidget(grbCodecSpecificSettings, 1);
  // Comes last: it writes to laAACEncoder and, through cmbFormatChange(), touches all the panels
  // and the missing-encoder note, so these must exist by now.
  ShowEncoders();
  return page;
}

// Builds the sound-processing options. The number fields take their limits from core, and a spin
// box pulls a value set from outside into its range, so an option beyond a limit is shown as that
// limit.
QWidget* TfmConversionSetup::BuildExtrasPage() {
  auto* page = Named(new QWidget, "tsExtras");
  cbDownmixToMono = CheckBox("cbDownmixToMono", QCoreApplication::translate("vt::ui", "&Downmix to mono"), page);
  cbNormalizeVolume = CheckBox("cbNormalizeVolume", QCoreApplication::translate("vt::ui", "&Normalize volume"), page);
  cbShortenPauses = CheckBox("cbShortenPauses", QCoreApplication::translate("vt::ui", "&Shorten pauses longer than"), page);
  sedLongestPause = DecimalField("sedLongestPause", core::kMinLongestPause, core::kMaxLongestPause, 0.1,
                                 QStringLiteral(" s"), QCoreApplication::translate("vt::ui", "Longest pause in seconds"), page);
  sedPauseThreshold = DecimalField("sedPauseThreshold", core::kMinPauseThreshold, core::kMaxPauseThreshold, 1,
                                   QStringLiteral(" dB"), QCoreApplication::translate("vt::ui", "Pause level below the loudness in dB"), page);
  cbNormalizeLoudness = CheckBox("cbNormalizeLoudness", QCoreApplication::translate("vt::ui", "Normalize &loudness to"), page);
  sedLoudnessTarget = DecimalField("sedLoudnessTarget", core::kMinLoudnessTarget, core::kMaxLoudnessTarget, 1,
                                   QStringLiteral(" LUFS"), QCoreApplication::translate("vt::ui", "Loudness target in LUFS"), page);
  cmbLoudnessPreset = DropDownList("cmbLoudnessPreset",
                                   {QCoreApplication::translate("vt::ui", "Podcast (-14)"), QStringLiteral("-16"), QStringLiteral("-19"),
                                    QCoreApplication::translate("vt::ui", "Broadcast (-23)")},
                                   page);
  cmbLoudnessPreset->setAccessibleName(QCoreApplication::translate("vt::ui", "Loudness presets"));
  sedTruePeakCeiling = DecimalField("sedTruePeakCeiling", core::kMinTruePeakCeiling, core::kMaxTruePeakCeiling, 0.5,
                                    QStringLiteral(" dBTP"), QCoreApplication::translate("vt::ui", "True-peak ceiling in dBTP"), page);
  // A preset only fills the field: the field holds the value taken, and the list names the
  // preset the value is (none for a typed one).
  static constexpr double kPresets[] = {-14, -16, -19, -23};
  // activated comes from the user's choice and not from setCurrentIndex(), so the two connections
  // here cannot call each other in a circle. Choosing "-16", index 1, sets the field to -16, and
  // valueChanged then selects index 1 again. kPresets has to keep the order of the list's items.
  connect(cmbLoudnessPreset, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && index < 4) sedLoudnessTarget->setValue(kPresets[index]);
  });
  // The exact comparison works because the presets are whole numbers, which a double holds
  // exactly. A change to -19 finds place 2, while -18 finds none and gives -1, which clears the
  // selection.
  connect(sedLoudnessTarget, &QDoubleSpinBox::valueChanged, this, [this](double value) {
    const auto* found = std::find(std::begin(kPresets), std::end(kPresets), value);
    cmbLoudnessPreset->setCurrentIndex(found == std::end(kPresets) ? -1 : int(found - std::begin(kPresets)));
  });
  // Ties fields to a check box. The state is first copied by hand, because toggled is sent only
  // when the box changes; without that the fields would start enabled beside an unchecked box.
  const auto enables = [](QCheckBox* box, std::initializer_list<QWidget*> fields) {
    for (QWidget* field : fields) {
      field->setEnabled(box->isChecked());
      connect(box, &QCheckBox::toggled, field, &QWidget::setEnabled);
    }
  };
  enables(cbShortenPauses, {sedLongestPause, sedPauseThreshold});
  // The preset list is switched along with the field it fills, so a preset cannot be picked while
  // loudness normalising is off.
  enables(cbNormalizeLoudness, {sedLoudnessTarget, cmbLoudnessPreset, sedTruePeakCeiling});

  auto* pauses = new QHBoxLayout;
  pauses->addWidget(cbShortenPauses);
  pauses->addWidget(sedLongestPause);
  pauses->addWidget(Named(new QLabel(QCoreApplication::translate("vt::ui", "to that length; pause level"), page), "laPauseThreshold"));
  pauses->addWidget(sedPauseThreshold);
  pauses->addWidget(Named(new QLabel(QCoreApplication::translate("vt::ui", "relative to the loudness"), page), "laPauseThresholdEnd"));
  pauses->addStretch(1);
  auto* loudness = new QHBoxLayout;
  loudness->addWidget(cbNormalizeLoudness);
  loudness->addWidget(sedLoudnessTarget);
  loudness->addWidget(cmbLoudnessPreset);
  // Made without LabelFor(), which would replace the field's fuller accessible name, "True-peak
  // ceiling in dBTP", by this caption. The buddy is still needed for the mnemonic.
  auto* ceilingLabel = Named(new QLabel(QCoreApplication::translate("vt::ui", "true-peak ceilin&g"), page), "laTruePeakCeiling");
  ceilingLabel->setBuddy(sedTruePeakCeiling);
  loudness->addWidget(ceilingLabel);
  loudness->addWidget(sedTruePeakCeiling);
  loudness->addStretch(1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(cbDownmixToMono);
  layout->addWidget(cbNormalizeVolume);
  layout->addLayout(pauses);
  layout->addLayout(loudness);
  // The two check boxes stay independent in this dialog and both states go into the options, so
  // the user is told here which one counts.
  layout->addWidget(Named(new QLabel(QCoreApplication::translate("vt::ui", "Loudness normalising takes the place of volume normalising."), page),
                          "laLoudnessWins"));
  layout->addStretch(1);
  return page;
}

// Shows the panel of the chosen format and, if need be, the note on its encoder. It runs on the
// list's signal and is also called directly by ShowEncoders() and ApplyPreferences(), so it
// assumes nothing about what is visible: it hides everything first and then shows what fits. The
// array follows the order of the items in cmbFormat.
void TfmConversionSetup::cmbFormatChange() {
  const std::array<QWidget*, 7> panels = {pnMP3, pnOGG, pnAAC, pnWAV, pnM4B, pnFLAC, pnOpus};
  for (QWidget* panel : panels) panel->hide();
  const int index = cmbFormat->currentIndex();
  laEncoderMissing->hide();
  // Both the array access and the cast below need an index from 0 to 6; an empty selection gives
  // -1.
  if (index < 0 || index >= int(panels.size())) return;  // no selection: no panel
  panels[std::size_t(index)]->show();
  const auto format = static_cast<core::OutputFormatKind>(index);
  // A format without such a message needs no search, and its note stays hidden.
  if (const auto missing = conversion::EncoderMissingMessage(format)) {
    const QString found =
        conversion::FindEncoder(conversion::EncoderProgramName(format), m_programDir, m_searchPath);
    // An empty result means that the program was found in neither the program's folder nor the
    // search path.
    if (found.isEmpty()) {
      laEncoderMissing->setText(core::Message(*missing));
      laEncoderMissing->show();
    }
  }
}

// Replaces the places the constructor took from the program's folder and PATH. The search is
// repeated at once, so that the encoder's name, the AAC item and the missing-encoder note all
// speak of the new places.
void TfmConversionSetup::SetEncoderSearch(const QString& programDir, const QString& searchPath) {
  m_programDir = programDir;
  m_searchPath = searchPath;
  ShowEncoders();
}

// AAC can be written by an outside program or by the built-in encoder, so its note and its item in
// the format list are worded by what the search finds. An empty faac means the built-in one.
void TfmConversionSetup::ShowEncoders() {
  const QString faac = conversion::FindEncoder(conversion::EncoderProgramName(core::OutputFormatKind::AAC),
                                               m_programDir, m_searchPath);
  const QString shown = conversion::AacEncoderShown(faac);
  laAACEncoder->setText(EncoderText(shown));
  cmbFormat->setItemText(kAacItem, faac.isEmpty() ? QCoreApplication::translate("vt::ui", "Advanced Audio Coding / M4A (built-in encoder)")
                                                  : QCoreApplication::translate("vt::ui", "Advanced Audio Coding / M4A (FAAC)"));
  // A new item text does not change the index, so the list sends no signal. The direct call looks
  // again for the chosen format's encoder.
  cmbFormatChange();
}

// Lets the user pick the destination in a folder dialog that starts at the folder the field now
// stands for. The choice goes into the field but not into the list of remembered folders;
// ChangePreferences() adds it there.
void TfmConversionSetup::btBrowseClick() {
  // Through URLs, which keep a name's bytes where the platform's dialog gives them; Qt's own
  // dialog reads such names with U+FFFD, which MatchLossyPath takes back to the folder.
  const QUrl chosen = QFileDialog::getExistingDirectoryUrl(
      this, QCoreApplication::translate("vt::ui", "Select destination folder where converted files should be saved:"),
      core::UrlOfLocalPath(FolderOfText(cmbDestinationFolder->currentText().trimmed())), QFileDialog::ShowDirsOnly,
      {QStringLiteral("file")});
  const QString folder = core::MatchLossyPath(core::LocalPathOfUrl(chosen));
  // No folder comes back when the dialog is cancelled; the field and the earlier choice then stay
  // as they were.
  if (folder.isEmpty()) return;
  // The field can hold only the shown text, so the real name is kept beside it. FolderOfText()
  // uses it for as long as the field still shows this folder, and passes over it once the user
  // types something else.
  m_chosenFolder = folder;
  cmbDestinationFolder->setEditText(core::DisplayFileName(folder));
}

// Finds the folder a shown text stands for: the one last chosen by Browse, else the first
// remembered one shown that way, else the text itself as a path. Text is expected trimmed, as both
// callers pass it.
QString TfmConversionSetup::FolderOfText(const QString& text) const {
  // The text shows a name's bytes that are not UTF-8 as "\xNN"; the folder is the one shown so.
  if (!m_chosenFolder.isEmpty() && core::DisplayFileName(m_chosenFolder) == text) return m_chosenFolder;
  for (int i = 0; i < cmbDestinationFolder->count(); ++i) {
    // The item is trimmed as well, because the text was. A remembered "/music " with a space at
    // its end is found by "/music" and given back with its space.
    if (cmbDestinationFolder->itemText(i).trimmed() == text) return FolderOfItem(i);
  }
  return text;
}

// ApplyPreferences() stores the real name as the item's data, since the shown text may have lost
// some of its bytes. An item without data is taken by its text.
QString TfmConversionSetup::FolderOfItem(int index) const {
  const QVariant folder = cmbDestinationFolder->itemData(index);
  return folder.isValid() ? folder.toString() : cmbDestinationFolder->itemText(index);
}

// Fills the widgets from the options and drops what an earlier call or the user left in them. The
// first remembered folder becomes the current one; with none remembered the field is empty.
void TfmConversionSetup::ApplyPreferences(const core::ConversionOptions& options) {
  cmbDestinationFolder->clear();
  // Cleared with the list, or a folder browsed to before could still stand for a text that now
  // comes from the options.
  m_chosenFolder.clear();
  for (const QString& folder : options.DestFolders) cmbDestinationFolder->addItem(core::DisplayFileName(folder), folder);
  cmbDestinationFolder->setCurrentIndex(options.DestFolders.isEmpty() ? -1 : 0);
  if (options.DestFolders.isEmpty()) cmbDestinationFolder->setEditText(QString());
  cmbOnOverwriting->setCurrentIndex(static_cast<int>(options.OverwritingOption));
  cbPreserveDirStruct->setChecked(options.PreserveDirStruct);
  cbCreatePlaylist->setChecked(options.CreatePlaylist);
  cbOpenDestFolder->setChecked(options.OpenDestFolder);
  cmbFormat->setCurrentIndex(static_cast<int>(options.OutputFormat));
  cmbFormatChange();  // also when the index did not change
  // From here to the Opus bitrate, apart from the slider, the options hold places in the item
  // lists: 0 is the first item and not a bitrate of 0.
  cmbMP3Bitrate->setCurrentIndex(options.MP3Bitrate);
  cmbMP3SampleRate->setCurrentIndex(options.MP3SampleRate);
  trbMP3AlgoQuality->setValue(options.MP3AlgoQuality);
  cmbOGGBitrate->setCurrentIndex(options.OGGBitrate);
  cmbOGGSampleRate->setCurrentIndex(options.OGGSampleRate);
  cmbAACQuantizationQuality->setCurrentIndex(options.AACQuantizationQuality);
  cmbM4BQuantizationQuality->setCurrentIndex(options.M4BQuantizationQuality);
  cmbFLACCompressionLevel->setCurrentIndex(options.FLACCompressionLevel);
  cmbOpusBitrate->setCurrentIndex(options.OpusBitrate);
  cbDownmixToMono->setChecked(options.DownmixToMono);
  cbNormalizeVolume->setChecked(options.NormalizeVolume);
  // A change of this box also enables or disables its fields through the connection made in
  // BuildExtrasPage(). The values below are taken either way, as a disabled field still accepts
  // setValue().
  cbShortenPauses->setChecked(options.ShortenPauses);
  sedLongestPause->setValue(options.LongestPause);
  sedPauseThreshold->setValue(options.PauseThreshold);
  cbNormalizeLoudness->setChecked(options.NormalizeLoudness);
  // A change here also moves the preset list: -23 selects its last item, and a value that is no
  // preset leaves it without a selection.
  sedLoudnessTarget->setValue(options.LoudnessTarget);
  sedTruePeakCeiling->setValue(options.TruePeakCeiling);
}

// The reverse of ApplyPreferences(). Only the options this dialog shows are written, so other
// members of options keep the values the caller passed in.
void TfmConversionSetup::ChangePreferences(core::ConversionOptions& options) const {
  QStringList folders;
  // The list is rebuilt from the real names in the items, not from their texts, so a folder whose
  // name cannot be shown in full is remembered unchanged.
  for (int i = 0; i < cmbDestinationFolder->count(); ++i) folders.append(FolderOfItem(i));
  options.DestFolders = folders;
  const QString typed = cmbDestinationFolder->currentText().trimmed();
  // The typed or browsed folder joins the list here, after it has been turned into its real name.
  // With an empty field the remembered folders stay as they are.
  if (!typed.isEmpty()) core::PromoteDestFolder(options.DestFolders, FolderOfText(typed));
  options.OverwritingOption = static_cast<core::OverwriteMode>(cmbOnOverwriting->currentIndex());
  options.PreserveDirStruct = cbPreserveDirStruct->isChecked();
  options.CreatePlaylist = cbCreatePlaylist->isChecked();
  options.OpenDestFolder = cbOpenDestFolder->isChecked();
  // Relies on the item order described at cmbFormat: index 2, for example, becomes
  // core::OutputFormatKind::AAC whichever encoder the item names.
  options.OutputFormat = static_cast<core::OutputFormatKind>(cmbFormat->currentIndex());
  options.MP3Bitrate = cmbMP3Bitrate->currentIndex();
  options.MP3SampleRate = cmbMP3SampleRate->currentIndex();
  options.MP3AlgoQuality = trbMP3AlgoQuality->value();
  options.OGGBitrate = cmbOGGBitrate->currentIndex();
  options.OGGSampleRate = cmbOGGSampleRate->currentIndex();
  options.AACQuantizationQuality = cmbAACQuantizationQuality->currentIndex();
  options.M4BQuantizationQuality = cmbM4BQuantizationQuality->currentIndex();
  options.FLACCompressionLevel = cmbFLACCompressionLevel->currentIndex();
  options.OpusBitrate = cmbOpusBitrate->currentIndex();
  options.DownmixToMono = cbDownmixToMono->isChecked();
  options.NormalizeVolume = cbNormalizeVolume->isChecked();
  // Enter in a field leaves its text untaken until it is interpreted.
  for (QDoubleSpinBox* field : {sedLongestPause, sedPauseThreshold, sedLoudnessTarget, sedTruePeakCeiling}) {
    // This has to run before the value() calls below, which would otherwise return the number from
    // before the last typing.
    field->interpretText();
  }
  options.ShortenPauses = cbShortenPauses->isChecked();
  options.LongestPause = sedLongestPause->value();
  options.PauseThreshold = sedPauseThreshold->value();
  options.NormalizeLoudness = cbNormalizeLoudness->isChecked();
  // The target is read from the field alone. The preset list needs no option of its own, as its
  // selection follows from this value.
  options.LoudnessTarget = sedLoudnessTarget->value();
  options.TruePeakCeiling = sedTruePeakCeiling->value();
}

}  // namespace vt::ui
