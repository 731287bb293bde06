#pragma once
// Every text the program shows to the user, in one table. Texts with a number keep it as
// their id; the others are named. Patterns take QString::arg() style "%1" placeholders. The
// English texts are the source texts of the translations (translations/velotool_*.ts).

#include <QString>

namespace vt::core {

enum class MessageId {
  // Titles of message boxes and terminal lines.
  TitleInformation = 65227,
  TitleWarning = 65228,
  TitleError = 65229,

  // Conversion run.
  EncoderMissingLame = 65155,
  EncoderMissingOggEnc = 65156,
  EncoderMissingFaac = 65157,
  CannotCreateDestination = 65158,
  CannotCreateDirectory = 65159,
  CannotDeleteFile = 65160,
  CannotOpenFile = 65161,
  CannotCreateTempoStream = 65162,
  CannotStartEncoding = 65163,
  ConversionInterrupted = 65164,
  ConversionDone = 65165,
  Analysing = 65171,
  Encoding = 65172,
  ReplaceQuestion = 65173,

  // Texts without a number of their own.
  InvalidCommandLineParameter = 1,
  FilesNotRecognized,
  FilesAlreadyListed,
  TotalFiles,
  IncorrectLibraryVersion,
  CannotInitializeOutput,
  CannotPlugInAacDecoder,
  NeedsDisplayOrRun,
  EncoderFailed,
  OutputIsSource,
  OutputIsOtherSource,
  ReplaceNotAsked,
  ReplacePrompt,
  ProgressLine,
  PathsTooLong,
  NamesTooLong,
  PlaylistLineBreak,
  ProgressLineFiles,
  TimeStretchLimited,
  OutputAppeared,
  CannotCompleteOutput,
  CannotStartThread,
  PathsMissing,
  NothingToConvert,
  PreferencesNotKept,
  TooManyChannelsToConvert,
  SampleRateTooHighToConvert,
  AacBuiltInEncoder,
  AacFaacEncoder,
  TagsNotWritten,

  // The file list view: column headers and cell texts.
  ListHeaderFileName,
  ListHeaderParams,
  ListHeaderSpeed,
  ListHeaderDirectory,
  ListFacts,
  ListBitrate,
  ListSampleRate,
  ListMono,
  ListStereo,
  ListChannels,
  ListSpeed,
  ListUnchanged,
  ListPercent,
  ListSemitones,

  // The file-manager hand-over program vltext and its context-menu entries.
  ContextMenuCommand,
  ContextMenuHelp,
  VltextUsage,
  HandOverListNotCreated,
  HandOverListNotWritten,
  PathNotHandedOver,
  PathWithLineBreakNotHandedOver,
  RelativePathNotHandedOver,
  ProgramNotStarted,
  NoDataFolder,
  MenuEntryNotWritten,
  MenuEntryNotRemoved,
  ProgramPathUnusable,
  OwnPathUnknown,

  // The preview.
  CannotStartPlayback,
  PlaybackDeviceMissing,
  NoPlaybackDevice,
  PlaybackDeviceLost,
  // The practice tools' exchange file of markers and named loops.
  PracticeMarksExported,
  PracticeMarksNotExported,
  PracticeMarksImported,
  PracticeMarksNotImported,

  // The window's shell-extension toggle, which runs vltext.
  RegistrarNoAnswer,
  RegistrarCrashed,
  RegistrarFailed,
  ShellExtensionNotRegistered,
  ShellExtensionNotUnregistered,

  // The speed tab's tempo in beats per minute.
  BpmDetecting,
  BpmNoSteadyBeat,
  BpmValue,
  BpmOrDouble,
  BpmHeardAt,
  // The window's own questions.
  SkipOrRenameSource,
  StopConversionAndQuit,

  // The desktop notification at the end of a long run.
  RunEndTitle,
  RunEndCounts,
  OpenOutputFolder,

  // The About box's licence notice and the licences window.
  AboutLicenceNotice,
  AboutLicencesButton,
  LicencesTitle,
  LicencesLibrariesTab,
  LicencesProgramTab,
  LicencesLibrariesIntro,
  LicencesProgramsIntro,
  LicencesClose,
  LibraryUseQt,
  LibraryUseFfmpeg,
  LibraryUseSoundTouch,
  LibraryUseRubberBand,
  LibraryUseTagLib,
  LibraryUseSdl,
  ProgramUseLame,
  ProgramUseOggEnc,
  ProgramUseFaac,
};

// The text of a message in the user's language (the installed translation, else English);
// placeholders are "%1", "%2" in the order the caller fills them.
[[nodiscard]] QString Message(MessageId id);
// The English text, whatever translation is installed.
[[nodiscard]] QString EnglishMessage(MessageId id);
// The translation context of every message.
inline constexpr char kMessageContext[] = "vt::core::Message";

}  // namespace vt::core
