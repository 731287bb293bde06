/*
 * Turns a MessageId into the text shown to the user, either translated or in English. SourceText
 * holds the one table of English texts; Message passes its result to Qt's translation lookup, and
 * EnglishMessage returns it as it stands. QT_TRANSLATE_NOOP leaves the literal unchanged and marks
 * it for Qt's lupdate tool, which collects it under the context named beside it. The English text
 * is also the lookup key, so changing even a space in it loses its translation until the
 * translation files follow. The places %1, %2 and so on are left for the caller to fill.
 */
#include "core/message_table.h"

#include <QCoreApplication>

namespace vt::core {
namespace {

// The English texts, which are the source texts of the translations.
const char* SourceText(MessageId id) {
  // There is no default case, so a compiler that checks switches over enums can name an enumerator
  // that was forgotten here. The pointers returned are to string literals and stay valid for the
  // whole run.
  switch (id) {
    case MessageId::TitleInformation: return QT_TRANSLATE_NOOP("vt::core::Message", "Information");
    case MessageId::TitleWarning: return QT_TRANSLATE_NOOP("vt::core::Message", "Warning");
    case MessageId::TitleError: return QT_TRANSLATE_NOOP("vt::core::Message", "Error");

    // The encoder's name is part of the sentence rather than a place marker, so this text and the
    // next two are translated separately and take no arguments.
    case MessageId::EncoderMissingLame:
      // Neighbouring literals are joined with nothing between them, so a piece that ends inside a
      // sentence needs its own closing space, here after "same".
      return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't find an encoder's executable. Make sure lame is in the same "
                            "directory as the main executable or on the search path.");
    case MessageId::EncoderMissingOggEnc:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't find an encoder's executable. Make sure oggenc is in the same "
                            "directory as the main executable or on the search path.");
    case MessageId::EncoderMissingFaac:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't find an encoder's executable. Make sure faac is in the same "
                            "directory as the main executable or on the search path.");
    // Begins like CannotCreateDirectory but sends the user back to the setup dialog, so it suits a
    // folder that was chosen there.
    case MessageId::CannotCreateDestination:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't create directory '%1'. Please call the Conversion Setup dialog "
                            "again and specify a valid destination folder path.");
    case MessageId::CannotCreateDirectory: return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't create directory '%1'.");
    case MessageId::CannotDeleteFile:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Cannot delete the file '%1'. Probably it is being used by another "
                            "application.");
    // Carries no system reason and words the cause as a guess; texts such as CannotCompleteOutput
    // take the reason as %2 instead.
    case MessageId::CannotOpenFile:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't open the file '%1', probably it has been already deleted.");
    case MessageId::CannotCreateTempoStream: return QT_TRANSLATE_NOOP("vt::core::Message", "Could not create the resampled stream.");
    case MessageId::CannotStartEncoding: return QT_TRANSLATE_NOOP("vt::core::Message", "Could not start encoding.");
    case MessageId::ConversionInterrupted: return QT_TRANSLATE_NOOP("vt::core::Message", "Conversion was interrupted by user.");
    case MessageId::ConversionDone: return QT_TRANSLATE_NOOP("vt::core::Message", "Conversion is done!");
    case MessageId::Analysing: return QT_TRANSLATE_NOOP("vt::core::Message", "Analysing: %1");
    case MessageId::Encoding: return QT_TRANSLATE_NOOP("vt::core::Message", "Encoding: %1");
    case MessageId::ReplaceQuestion: return QT_TRANSLATE_NOOP("vt::core::Message", "Do you want to replace file '%1'?");

    case MessageId::InvalidCommandLineParameter: return QT_TRANSLATE_NOOP("vt::core::Message", "Invalid command line parameter: %1");
    // The line break stands before %1, so the names start on a line of their own; the caller joins
    // several names into that one argument.
    case MessageId::FilesNotRecognized:
      return QT_TRANSLATE_NOOP("vt::core::Message", "These files were not recognized as supported audio formats:\r\n%1");
    case MessageId::FilesAlreadyListed:
      return QT_TRANSLATE_NOOP("vt::core::Message", "These files already exist, therefore were not included in the list:\r\n%1");
    case MessageId::TotalFiles: return QT_TRANSLATE_NOOP("vt::core::Message", "Total files: %1");
    // %1 is the library and %2 the version that is required, not the one that was found.
    case MessageId::IncorrectLibraryVersion:
      return QT_TRANSLATE_NOOP("vt::core::Message", "An incorrect version of %1 was loaded (%2 is required).");
    case MessageId::CannotInitializeOutput:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't initialize digital output. Error code: %1.");
    case MessageId::CannotPlugInAacDecoder: return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't plug in the AAC/MP4 decoder.");
    case MessageId::NeedsDisplayOrRun:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Velotune Pro needs a display (DISPLAY or WAYLAND_DISPLAY) for its window; "
                            "use -run for a batch conversion without one.");
    // A file name may itself contain "%2". Filling both places with one arg(name, reason) call
    // keeps that from being taken for the second place, which can happen when arg calls are
    // chained.
    case MessageId::EncoderFailed:
      return QT_TRANSLATE_NOOP("vt::core::Message", "The encoder failed on the file '%1': %2");
    // Kept apart from OutputIsSource below: here the output would overwrite a different entry's
    // input, there the file's own input.
    case MessageId::OutputIsOtherSource:
      return QT_TRANSLATE_NOOP("vt::core::Message", "The file '%1' is the source of another file in the list, so it cannot be replaced.");
    case MessageId::OutputIsSource:
      return QT_TRANSLATE_NOOP("vt::core::Message", "The file '%1' is the source file itself, so it cannot be replaced.");
    // Goes with a front end whose AsksReplace() is false: the file is skipped and this says why no
    // question appeared.
    case MessageId::ReplaceNotAsked:
      return QT_TRANSLATE_NOOP("vt::core::Message", "The file '%1' already exists and was skipped (no terminal to ask).");
    // The small letters answer for one file and the capitals for the rest of the run, as with
    // raSkip and raSkipAll; rename uses n because r is taken by replace. The letters shown must be
    // the ones that the reader of the answer accepts. The closing space separates the prompt from
    // what is typed.
    case MessageId::ReplacePrompt:
      return QT_TRANSLATE_NOOP("vt::core::Message", "[r]eplace, [s]kip, re[n]ame, [c]ancel (R, S, N: for all files)? ");
    // The % after %2 and %3 is a plain percent sign, since no digit follows it: 45 and 12 give
    // "file 45%  overall 12%".
    case MessageId::ProgressLine: return QT_TRANSLATE_NOOP("vt::core::Message", "%1  file %2%  overall %3%");
    // The limit is written into the text, so a change of the limit needs a change here and in the
    // translations. 4095 is Linux's PATH_MAX of 4096 less the closing zero byte.
    case MessageId::PathsTooLong:
      return QT_TRANSLATE_NOOP("vt::core::Message", "These paths are longer than the system allows (4095 bytes), therefore were not "
                            "included in the list:\r\n%1");
    // The limit counts bytes, not letters: 128 times "é" takes 256 bytes in UTF-8 and is too long,
    // though it is just 128 letters. It applies to one part of a path, so a short path can break
    // it too.
    case MessageId::NamesTooLong:
      return QT_TRANSLATE_NOOP("vt::core::Message", "These paths hold a name longer than the system allows (255 bytes for one name), "
                            "therefore were not included in the list:\r\n%1");
    // A playlist holds one entry per line, so a name with a line break would read as two entries.
    case MessageId::PlaylistLineBreak:
      return QT_TRANSLATE_NOOP("vt::core::Message", "The name of '%1' holds a line break, which would break its line in the playlist; "
                            "it was left out of the playlist.");
    // ProgressLine with a fourth place; the first three keep their meaning, so both can be filled
    // from the same values in the same order.
    case MessageId::ProgressLineFiles: return QT_TRANSLATE_NOOP("vt::core::Message", "%1  file %2%  overall %3%  files in progress %4");
    case MessageId::OutputAppeared:
      return QT_TRANSLATE_NOOP("vt::core::Message", "The file '%1' appeared while it was being converted; it was kept, and this "
                            "conversion was dropped.");
    // Says first that the conversion itself succeeded, so that the user does not take the output
    // for lost.
    case MessageId::TagsNotWritten:
      return QT_TRANSLATE_NOOP("vt::core::Message", "The file '%1' was converted, but its tags could not be written: %2");
    case MessageId::CannotCompleteOutput: return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't complete the file '%1': %2");
    case MessageId::PathsMissing:
      return QT_TRANSLATE_NOOP("vt::core::Message", "These files or folders do not exist or cannot be read, therefore were not "
                            "included in the list:\r\n%1");
    case MessageId::NothingToConvert: return QT_TRANSLATE_NOOP("vt::core::Message", "Nothing to convert.");
    case MessageId::PreferencesNotKept:
      return QT_TRANSLATE_NOOP("vt::core::Message", "No home folder was found (HOME is not set, and the user has none), so the "
                            "preferences cannot be kept; the defaults are used.");
    case MessageId::CannotStartThread:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't start a thread to convert the file '%1': %2");
    // The values come in the order sequence, seek window, overlap, in milliseconds. Swapped
    // arguments would still give a sentence that reads well, so the caller's order matters.
    case MessageId::TimeStretchLimited:
      return QT_TRANSLATE_NOOP("vt::core::Message", "The time-stretch settings were limited to what the time-stretcher can take: "
                            "sequence %1 ms, seek window %2 ms, overlap %3 ms.");
    // The limit is an argument here (%3), unlike the path limits above, so the text follows the
    // code's value by itself. The order is file, channels found, channels allowed.
    case MessageId::TooManyChannelsToConvert:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Could not create the resampled stream of the file '%1': it has %2 channels, "
                            "more than the %3 that the program converts.");
    case MessageId::SampleRateTooHighToConvert:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Could not create the resampled stream of the file '%1': its sample rate of %2 Hz "
                            "is above the %3 Hz that the program converts.");

    // The four headers are the texts listed for ColumnHeaderText in core/list_column_texts.h; a
    // change here shows in the list view's header.
    case MessageId::ListHeaderFileName: return QT_TRANSLATE_NOOP("vt::core::Message", "File Name");
    case MessageId::ListHeaderParams: return QT_TRANSLATE_NOOP("vt::core::Message", "Params");
    case MessageId::ListHeaderSpeed: return QT_TRANSLATE_NOOP("vt::core::Message", "Change Speed to");
    case MessageId::ListHeaderDirectory: return QT_TRANSLATE_NOOP("vt::core::Message", "Directory");
    // Joins duration, bit rate, sample rate and channels. With "3:45", "128 kbps", "44100 Hz" and
    // "Stereo" it reads "3:45, 128 kbps, 44100 Hz, Stereo"; the units come from the texts below,
    // not from this one.
    case MessageId::ListFacts: return QT_TRANSLATE_NOOP("vt::core::Message", "%1, %2, %3, %4");
    case MessageId::ListBitrate: return QT_TRANSLATE_NOOP("vt::core::Message", "%1 kbps");
    case MessageId::ListSampleRate: return QT_TRANSLATE_NOOP("vt::core::Message", "%1 Hz");
    case MessageId::ListMono: return QT_TRANSLATE_NOOP("vt::core::Message", "Mono");
    case MessageId::ListStereo: return QT_TRANSLATE_NOOP("vt::core::Message", "Stereo");
    // %1 can be a plain count or a layout such as 5.1, so it is filled as text.
    case MessageId::ListChannels: return QT_TRANSLATE_NOOP("vt::core::Message", "%1 channels");
    // The places are tempo, pitch and rate, in that order. With "+20%", "-1.5 st" and "orig" it
    // reads "T: +20%, P(K): -1.5 st, PR: orig".
    case MessageId::ListSpeed: return QT_TRANSLATE_NOOP("vt::core::Message", "T: %1, P(K): %2, PR: %3");
    case MessageId::ListUnchanged: return QT_TRANSLATE_NOOP("vt::core::Message", "orig");
    // The first % belongs to the place marker and the last is the sign that is shown. A plus must
    // come with the value: "+20" gives "+20%".
    case MessageId::ListPercent: return QT_TRANSLATE_NOOP("vt::core::Message", "%1%");
    case MessageId::ListSemitones: return QT_TRANSLATE_NOOP("vt::core::Message", "%1 st");

    // The usage text below quotes this menu entry word for word, so the two have to change
    // together, in the translations as well.
    case MessageId::ContextMenuCommand: return QT_TRANSLATE_NOOP("vt::core::Message", "Process in Velotune");
    case MessageId::ContextMenuHelp:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Run Velotune to tune tempo of the selected audio files");
    // One message for the whole help text, so a translator sees the columns together. The spaces
    // line up the descriptions in a terminal, and the option names and exit codes describe what
    // the tool does, so they must be kept as they are. It has no place markers.
    case MessageId::VltextUsage:
      return QT_TRANSLATE_NOOP("vt::core::Message", 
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
      return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't create a hand-over list file in '%1': %2");
    case MessageId::HandOverListNotWritten:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't write the hand-over list file '%1': %2");
    case MessageId::PathNotHandedOver:
      return QT_TRANSLATE_NOOP("vt::core::Message", "The path '%1' is not valid UTF-8 and cannot be handed over; it was left out.");
    case MessageId::PathWithLineBreakNotHandedOver:
      return QT_TRANSLATE_NOOP("vt::core::Message", "The path '%1' holds a line break and cannot be handed over; it was left out.");
    // %2 stands before %1 in the sentence. arg fills by number and not by position, so the path is
    // still the first argument and the reason the second.
    case MessageId::RelativePathNotHandedOver:
      return QT_TRANSLATE_NOOP("vt::core::Message", "The current folder is unknown (%2), so the relative path '%1' cannot be "
                            "handed over; it was left out.");
    case MessageId::ProgramNotStarted: return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't start '%1': %2");
    case MessageId::NoDataFolder:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Neither XDG_DATA_HOME nor HOME names an absolute folder for the "
                            "context-menu entries.");
    case MessageId::MenuEntryNotWritten: return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't write '%1': %2");
    case MessageId::MenuEntryNotRemoved: return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't remove '%1': %2");
    case MessageId::ProgramPathUnusable:
      return QT_TRANSLATE_NOOP("vt::core::Message", "The path '%1' holds a control character and cannot be named in a "
                            "context-menu entry.");
    // %1 is what could not be read while looking for the path, not the path itself, which is
    // unknown at this point.
    case MessageId::OwnPathUnknown:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Couldn't find the path of vltext itself (%1 cannot be read).");

    case MessageId::CannotStartPlayback:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Cannot start playback. Probably the file is already deleted:\n%1");
    case MessageId::PlaybackDeviceMissing:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Cannot start playback: the default sound output device could not be opened (%1).");
    case MessageId::NoPlaybackDevice:
      return QT_TRANSLATE_NOOP("vt::core::Message", "No sound output device: the preview cannot play.");
    case MessageId::AacBuiltInEncoder: return QT_TRANSLATE_NOOP("vt::core::Message", "AAC (built-in encoder)");
    case MessageId::AacFaacEncoder: return QT_TRANSLATE_NOOP("vt::core::Message", "AAC (faac)");
    case MessageId::PlaybackDeviceLost:
      return QT_TRANSLATE_NOOP("vt::core::Message", "The playback stopped: the sound output device is no longer available.");
    case MessageId::PracticeMarksExported: return QT_TRANSLATE_NOOP("vt::core::Message", "Markers and named loops written to %1.");
    case MessageId::PracticeMarksNotExported: return QT_TRANSLATE_NOOP("vt::core::Message", "The markers could not be written: %1");
    // The two counts come before the source: 3, 2 and a file name give "3 markers and 2 named
    // loops taken from" that file.
    case MessageId::PracticeMarksImported: return QT_TRANSLATE_NOOP("vt::core::Message", "%1 markers and %2 named loops taken from %3.");
    case MessageId::PracticeMarksNotImported: return QT_TRANSLATE_NOOP("vt::core::Message", "%1 holds no markers or named loops that can be read.");

    // This and the next two tell apart the ways in which a started program can let its caller
    // down: no end in time, a crash, or an ordinary end with an exit code. A crash has no useful
    // exit code, so that text takes the program alone.
    case MessageId::RegistrarNoAnswer: return QT_TRANSLATE_NOOP("vt::core::Message", "'%1' did not end within %2 seconds.");
    case MessageId::RegistrarCrashed: return QT_TRANSLATE_NOOP("vt::core::Message", "'%1' ended abnormally.");
    case MessageId::RegistrarFailed: return QT_TRANSLATE_NOOP("vt::core::Message", "'%1' ended with exit code %2.");
    case MessageId::ShellExtensionNotRegistered:
      return QT_TRANSLATE_NOOP("vt::core::Message", "The shell extension could not be registered:\n%1");
    case MessageId::ShellExtensionNotUnregistered:
      return QT_TRANSLATE_NOOP("vt::core::Message", "The shell extension could not be unregistered:\n%1");

    // The ellipsis here and the arrow in BpmHeardAt are not ASCII, so this source must be saved
    // and compiled as UTF-8, which is how both functions below read it.
    case MessageId::BpmDetecting: return QT_TRANSLATE_NOOP("vt::core::Message", "Tempo: detecting…");
    case MessageId::BpmNoSteadyBeat: return QT_TRANSLATE_NOOP("vt::core::Message", "Tempo: no steady beat");
    case MessageId::BpmValue: return QT_TRANSLATE_NOOP("vt::core::Message", "%1 BPM");
    case MessageId::BpmOrDouble: return QT_TRANSLATE_NOOP("vt::core::Message", "%1 (or %2)");
    case MessageId::BpmHeardAt: return QT_TRANSLATE_NOOP("vt::core::Message", "%1 → %2");

    // "It" refers to a file named in a sentence shown before this one, so the text does not work
    // alone. Replacing is not offered, which fits the two texts about outputs that are source
    // files.
    case MessageId::SkipOrRenameSource:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Do you want to skip it, or save the converted file under a new name?");
    case MessageId::StopConversionAndQuit: return QT_TRANSLATE_NOOP("vt::core::Message", "A conversion is running. Stop it and quit?");

    case MessageId::RunEndTitle: return QT_TRANSLATE_NOOP("vt::core::Message", "Conversion finished");
    // Message passes no count to Qt, so plural forms by %n do not work in this table and the
    // numbers go in as ordinary places: 3, 1 and 0 give "3 converted, 1 skipped, 0 failed".
    case MessageId::RunEndCounts: return QT_TRANSLATE_NOOP("vt::core::Message", "%1 converted, %2 skipped, %3 failed");
    case MessageId::OpenOutputFolder: return QT_TRANSLATE_NOOP("vt::core::Message", "Open folder");

    case MessageId::AboutLicenceNotice:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Velotune Pro is free software: you can redistribute it and/or modify it under "
                            "the terms of the GNU General Public License as published by the Free Software "
                            "Foundation, either version 3 of the License, or (at your option) any later "
                            "version (GPL-3.0-or-later). It comes with ABSOLUTELY NO WARRANTY.");
    // On a Qt button the & is not shown; it makes the L the Alt shortcut. A translation needs its
    // own & before a letter that is free in that window.
    case MessageId::AboutLicencesButton: return QT_TRANSLATE_NOOP("vt::core::Message", "&Licences...");
    case MessageId::LicencesTitle: return QT_TRANSLATE_NOOP("vt::core::Message", "Licences");
    case MessageId::LicencesLibrariesTab: return QT_TRANSLATE_NOOP("vt::core::Message", "Libraries");
    case MessageId::LicencesProgramTab: return QT_TRANSLATE_NOOP("vt::core::Message", "GNU General Public License");
    case MessageId::LicencesLibrariesIntro:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Velotune Pro is built on these libraries, each under its own licence:");
    case MessageId::LicencesProgramsIntro:
      return QT_TRANSLATE_NOOP("vt::core::Message", "Where they are installed, it starts these encoders as programs of their own, "
                            "each under its own licence:");
    case MessageId::LicencesClose: return QT_TRANSLATE_NOOP("vt::core::Message", "Close");
    // This and the texts after it are phrases without a capital or a full stop where grammar
    // allows, meant to stand beside a name; a new one should follow the same form.
    case MessageId::LibraryUseQt: return QT_TRANSLATE_NOOP("vt::core::Message", "the window, its dialogs and the settings");
    case MessageId::LibraryUseFfmpeg:
      return QT_TRANSLATE_NOOP("vt::core::Message", "decoding, stream facts and the built-in AAC, FLAC and Opus encoders");
    case MessageId::LibraryUseSoundTouch: return QT_TRANSLATE_NOOP("vt::core::Message", "tempo, pitch and rate changes");
    case MessageId::LibraryUseRubberBand: return QT_TRANSLATE_NOOP("vt::core::Message", "the high-quality time-stretch engine");
    case MessageId::LibraryUseTagLib: return QT_TRANSLATE_NOOP("vt::core::Message", "reading ID3v2 tags");
    case MessageId::LibraryUseSdl: return QT_TRANSLATE_NOOP("vt::core::Message", "playing the preview");
    case MessageId::ProgramUseLame: return QT_TRANSLATE_NOOP("vt::core::Message", "MP3 output");
    case MessageId::ProgramUseOggEnc: return QT_TRANSLATE_NOOP("vt::core::Message", "Ogg Vorbis output");
    case MessageId::ProgramUseFaac: return QT_TRANSLATE_NOOP("vt::core::Message", "AAC output, where it is installed");
  }
  // Reached for a value that has no case above, such as a number cast to MessageId. Both callers
  // need a real string here, so it is not a null pointer.
  return "";
}

}  // namespace

// Looks the text up at the time of the call, so a text fetched earlier keeps its language when
// translators change. kMessageContext has to equal the context written in the macros above, or
// nothing is found; Qt then returns the English source text.
QString Message(MessageId id) { return QCoreApplication::translate(kMessageContext, SourceText(id)); }

// Goes past the translators, so the result is the same in whatever language the program runs.
// Place markers are still unfilled, as with Message.
QString EnglishMessage(MessageId id) { return QString::fromUtf8(SourceText(id)); }

}  // namespace vt::core
