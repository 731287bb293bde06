#include "core/message_table.h"

namespace vt::core {

QString Message(MessageId id) {
  switch (id) {
    case MessageId::TitleInformation: return QStringLiteral("Information");
    case MessageId::TitleWarning: return QStringLiteral("Warning");
    case MessageId::TitleError: return QStringLiteral("Error");

    case MessageId::EncoderMissingLame:
      return QStringLiteral("Couldn't find an encoder's executable. Make sure lame is in the same "
                            "directory as the main executable or on the search path.");
    case MessageId::EncoderMissingOggEnc:
      return QStringLiteral("Couldn't find an encoder's executable. Make sure oggenc is in the same "
                            "directory as the main executable or on the search path.");
    case MessageId::EncoderMissingFaac:
      return QStringLiteral("Couldn't find an encoder's executable. Make sure faac is in the same "
                            "directory as the main executable or on the search path.");
    case MessageId::CannotCreateDestination:
      return QStringLiteral("Couldn't create directory '%1'. Please call the Conversion Setup dialog "
                            "again and specify a valid destination folder path.");
    case MessageId::CannotCreateDirectory: return QStringLiteral("Couldn't create directory '%1'.");
    case MessageId::CannotDeleteFile:
      return QStringLiteral("Cannot delete the file '%1'. Probably it is being used by another "
                            "application.");
    case MessageId::CannotOpenFile:
      return QStringLiteral("Couldn't open the file '%1', probably it has been already deleted.");
    case MessageId::CannotCreateTempoStream: return QStringLiteral("Could not create the resampled stream.");
    case MessageId::CannotStartEncoding: return QStringLiteral("Could not start encoding.");
    case MessageId::ConversionInterrupted: return QStringLiteral("Conversion was interrupted by user.");
    case MessageId::ConversionDone: return QStringLiteral("Conversion is done!");
    case MessageId::Analysing: return QStringLiteral("Analysing: %1");
    case MessageId::Encoding: return QStringLiteral("Encoding: %1");
    case MessageId::ReplaceQuestion: return QStringLiteral("Do you want to replace file '%1'?");

    case MessageId::InvalidCommandLineParameter: return QStringLiteral("Invalid command line parameter: %1");
    case MessageId::FilesNotRecognized:
      return QStringLiteral("These files were not recognized as supported audio formats:\r\n%1");
    case MessageId::FilesAlreadyListed:
      return QStringLiteral("These files already exist, therefore were not included in the list:\r\n%1");
    case MessageId::TotalFiles: return QStringLiteral("Total files: %1");
    case MessageId::IncorrectLibraryVersion:
      return QStringLiteral("An incorrect version of %1 was loaded (%2 is required).");
    case MessageId::CannotInitializeOutput:
      return QStringLiteral("Couldn't initialize digital output. Error code: %1.");
    case MessageId::CannotPlugInAacDecoder: return QStringLiteral("Couldn't plug in the AAC/MP4 decoder.");
    case MessageId::NeedsDisplayOrRun:
      return QStringLiteral("Velotune Pro needs a display (DISPLAY or WAYLAND_DISPLAY) for its window; "
                            "use -run for a batch conversion without one.");
    case MessageId::EncoderFailed:
      return QStringLiteral("The encoder failed on the file '%1': %2");
    case MessageId::OutputIsOtherSource:
      return QStringLiteral("The file '%1' is the source of another file in the list, so it cannot be replaced.");
    case MessageId::OutputIsSource:
      return QStringLiteral("The file '%1' is the source file itself, so it cannot be replaced.");
    case MessageId::ReplaceNotAsked:
      return QStringLiteral("The file '%1' already exists and was skipped (no terminal to ask).");
    case MessageId::ReplacePrompt:
      return QStringLiteral("[r]eplace, [s]kip, re[n]ame, [c]ancel (R, S, N: for all files)? ");
    case MessageId::ProgressLine: return QStringLiteral("%1  file %2%  overall %3%");
    case MessageId::PathsTooLong:
      return QStringLiteral("These paths are longer than the system allows (4095 bytes), therefore were not "
                            "included in the list:\r\n%1");
    case MessageId::NamesTooLong:
      return QStringLiteral("These paths hold a name longer than the system allows (255 bytes for one name), "
                            "therefore were not included in the list:\r\n%1");
    case MessageId::PlaylistLineBreak:
      return QStringLiteral("The name of '%1' holds a line break, which would break its line in the playlist; "
                            "it was left out of the playlist.");
    case MessageId::ProgressLineFiles: return QStringLiteral("%1  file %2%  overall %3%  files in progress %4");
    case MessageId::OutputAppeared:
      return QStringLiteral("The file '%1' appeared while it was being converted; it was kept, and this "
                            "conversion was dropped.");
    case MessageId::CannotCompleteOutput: return QStringLiteral("Couldn't complete the file '%1': %2");
    case MessageId::PathsMissing:
      return QStringLiteral("These files or folders do not exist or cannot be read, therefore were not "
                            "included in the list:\r\n%1");
    case MessageId::NothingToConvert: return QStringLiteral("Nothing to convert.");
    case MessageId::PreferencesNotKept:
      return QStringLiteral("No home folder was found (HOME is not set, and the user has none), so the "
                            "preferences cannot be kept; the defaults are used.");
    case MessageId::CannotStartThread:
      return QStringLiteral("Couldn't start a thread to convert the file '%1': %2");
    case MessageId::TimeStretchLimited:
      return QStringLiteral("The time-stretch settings were limited to what the time-stretcher can take: "
                            "sequence %1 ms, seek window %2 ms, overlap %3 ms.");
    case MessageId::TooManyChannelsToConvert:
      return QStringLiteral("Could not create the resampled stream of the file '%1': it has %2 channels, "
                            "more than the %3 that the program converts.");
    case MessageId::SampleRateTooHighToConvert:
      return QStringLiteral("Could not create the resampled stream of the file '%1': its sample rate of %2 Hz "
                            "is above the %3 Hz that the program converts.");

    case MessageId::ListHeaderFileName: return QStringLiteral("File Name");
    case MessageId::ListHeaderParams: return QStringLiteral("Params");
    case MessageId::ListHeaderSpeed: return QStringLiteral("Change Speed to");
    case MessageId::ListHeaderDirectory: return QStringLiteral("Directory");
    case MessageId::ListFacts: return QStringLiteral("%1, %2, %3, %4");
    case MessageId::ListBitrate: return QStringLiteral("%1 kbps");
    case MessageId::ListSampleRate: return QStringLiteral("%1 Hz");
    case MessageId::ListMono: return QStringLiteral("Mono");
    case MessageId::ListStereo: return QStringLiteral("Stereo");
    case MessageId::ListChannels: return QStringLiteral("%1 channels");
    case MessageId::ListSpeed: return QStringLiteral("T: %1, P(K): %2, PR: %3");
    case MessageId::ListUnchanged: return QStringLiteral("orig");
    case MessageId::ListPercent: return QStringLiteral("%1%");
    case MessageId::ListSemitones: return QStringLiteral("%1 st");

    case MessageId::ContextMenuCommand: return QStringLiteral("Process in Velotune");
    case MessageId::ContextMenuHelp:
      return QStringLiteral("Run Velotune to tune tempo of the selected audio files");
    case MessageId::VltextUsage:
      return QStringLiteral(
          "Usage: vltext PATH...\n"
          "       vltext --register | --unregister | --status\n"
          "       vltext --help | --version\n"
          "\n"
          "Hands the named files and folders to Velotune Pro (the velotool program in the\n"
          "folder of vltext), which adds them to its list.\n"
          "\n"
          "  --register    add \"Process in Velotune\" for MP3 files, WAV files and folders\n"
          "                to the context menus of Dolphin, GNOME Files and Nemo, for this user\n"
          "  --unregister  remove exactly those entries again\n"
          "  --status      exit code 0 when the entries are installed, 1 when not\n"
          "  --help, -h    show this text\n"
          "  --version     show the version\n"
          "  --            every argument after it is a path\n"
          "\n"
          "Exit codes: 0 done (also when velotool could not be started; the reason goes to\n"
          "standard error), 1 no path given or entries not installed, 2 bad usage or a failure.\n");
    case MessageId::HandOverListNotCreated:
      return QStringLiteral("Couldn't create a hand-over list file in '%1': %2");
    case MessageId::HandOverListNotWritten:
      return QStringLiteral("Couldn't write the hand-over list file '%1': %2");
    case MessageId::PathNotHandedOver:
      return QStringLiteral("The path '%1' is not valid UTF-8 and cannot be handed over; it was left out.");
    case MessageId::PathWithLineBreakNotHandedOver:
      return QStringLiteral("The path '%1' holds a line break and cannot be handed over; it was left out.");
    case MessageId::RelativePathNotHandedOver:
      return QStringLiteral("The current folder is unknown (%2), so the relative path '%1' cannot be "
                            "handed over; it was left out.");
    case MessageId::ProgramNotStarted: return QStringLiteral("Couldn't start '%1': %2");
    case MessageId::NoDataFolder:
      return QStringLiteral("Neither XDG_DATA_HOME nor HOME names an absolute folder for the "
                            "context-menu entries.");
    case MessageId::MenuEntryNotWritten: return QStringLiteral("Couldn't write '%1': %2");
    case MessageId::MenuEntryNotRemoved: return QStringLiteral("Couldn't remove '%1': %2");
    case MessageId::ProgramPathUnusable:
      return QStringLiteral("The path '%1' holds a control character and cannot be named in a "
                            "context-menu entry.");
    case MessageId::OwnPathUnknown:
      return QStringLiteral("Couldn't find the path of vltext itself (%1 cannot be read).");

    case MessageId::CannotStartPlayback:
      return QStringLiteral("Cannot start playback. Probably the file is already deleted:\n%1");
    case MessageId::PlaybackDeviceMissing:
      return QStringLiteral("Cannot start playback: the default sound output device could not be opened (%1).");
    case MessageId::NoPlaybackDevice:
      return QStringLiteral("No sound output device: the preview cannot play.");
    case MessageId::AacBuiltInEncoder: return QStringLiteral("AAC (built-in encoder)");
    case MessageId::AacFaacEncoder: return QStringLiteral("AAC (faac)");
    case MessageId::PlaybackDeviceLost:
      return QStringLiteral("The playback stopped: the sound output device is no longer available.");

    case MessageId::RegistrarNoAnswer: return QStringLiteral("'%1' did not end within %2 seconds.");
    case MessageId::RegistrarCrashed: return QStringLiteral("'%1' ended abnormally.");
    case MessageId::RegistrarFailed: return QStringLiteral("'%1' ended with exit code %2.");
    case MessageId::ShellExtensionNotRegistered:
      return QStringLiteral("The shell extension could not be registered:\n%1");
    case MessageId::ShellExtensionNotUnregistered:
      return QStringLiteral("The shell extension could not be unregistered:\n%1");

    case MessageId::BpmDetecting: return QStringLiteral("Tempo: detecting…");
    case MessageId::BpmNoSteadyBeat: return QStringLiteral("Tempo: no steady beat");
    case MessageId::BpmValue: return QStringLiteral("%1 BPM");
    case MessageId::BpmOrDouble: return QStringLiteral("%1 (or %2)");
    case MessageId::BpmHeardAt: return QStringLiteral("%1 → %2");

    case MessageId::SkipOrRenameSource:
      return QStringLiteral("Do you want to skip it, or save the converted file under a new name?");
    case MessageId::StopConversionAndQuit: return QStringLiteral("A conversion is running. Stop it and quit?");
  }
  return {};
}

}  // namespace vt::core
