// Program entry of velotool: chooses the front end, loads the preferences and hands over to
// the start-up sequence.
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/batch_conversion.h"
#include "app/command_line.h"
#include "app/single_window.h"
#include "app/start_up.h"
#include "audio/audio_engine.h"
#include "audio/probe_audio_file.h"
#include "conversion/encoder_lookup.h"
#include "conversion/run_from_preferences.h"
#include "core/file_list.h"
#include "core/file_name_bytes.h"
#include "core/file_system.h"
#include "app/terminal_front_end.h"
#include "core/message_table.h"
#include "core/number_text.h"
#include "core/preferences.h"
#include "core/translations.h"
#include "core/window_layout_file.h"
#include "ui/main_window.h"
#include "ui/qt_front_end.h"
#include "ui/window_activation.h"

namespace {

// English, the source text of its translation.
constexpr const char* kUsage = QT_TRANSLATE_NOOP(
    "vt::app",
    "Usage: velotool [SWITCH | PATH | @LISTFILE]...\n"
    "Changes the tempo, pitch and playback rate of audio files and converts them.\n"
    "\n"
    "  -run                  convert the listed files at once and exit (batch mode)\n"
    "  -tempo=N              tempo change in percent (decimal number)\n"
    "  -pitch=N              pitch change in semitones (decimal number)\n"
    "  -frequency=N          playback-rate change in percent (decimal number)\n"
    "  -output_format=F      MP3, OGG, AAC, MP4, M4A, WAV, PCM, M4B (audiobook),\n"
    "                        FLAC or OPUS (see below for the encoders)\n"
    "  -output_dir=DIR       destination folder of the conversion\n"
    "  -sequence_length=MS   time-stretch sequence length in ms (0 = automatic)\n"
    "  -seek_window=MS       time-stretch seek window in ms (0 = automatic)\n"
    "  -overlap_length=MS    time-stretch overlap length in ms\n"
    "  -jobs=N               files converted at once (0 = one per core, 1 = one\n"
    "                        at a time; default: ConversionJobs, 0)\n"
    "  -engine=E             time-stretch engine for this run: standard or hq (high\n"
    "                        quality, slower; ignores the three settings above)\n"
    "  -overwrite=M          existing outputs in this run: ask, skip, replace or rename\n"
    "  -playlist=0|1         write Playlist.m3u in this run\n"
    "  -open_folder=0|1      open the destination folder at the end of this run\n"
    "  -normalize=0|1        normalise to full level in this run\n"
    "  -mono=0|1             mix down to mono in this run\n"
    "  -shorten_pauses=S     cut pauses longer than S seconds (0.1 to 5) to S in this\n"
    "                        run; 0 or off: keep the pauses\n"
    "  -loudness=LUFS        normalise to this integrated loudness (-70 to -5, e.g.\n"
    "                        -16) in this run, below the true-peak ceiling; wins over\n"
    "                        -normalize; 0 or off: no loudness normalising\n"
    "  -content=C            tune the time-stretch engine for speech or music in\n"
    "                        this run\n"
    "  --                    end of the switches: every parameter after it is a path\n"
    "  PATH                  an audio file or a folder (searched recursively)\n"
    "  @LISTFILE             a file with one path per line (a hand-over list is\n"
    "                        deleted after reading)\n"
    "  -h, --help            show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Switches may begin with \"-\" or \"--\"; decimal numbers take \".\" in any locale.\n"
    "Exit codes: 0 done (every file converted or skipped by the overwrite setting),\n"
    "1 cancelled (Ctrl+C, SIGTERM, SIGHUP), 2 destination folder cannot be created,\n"
    "3 no display and no -run, 4 not started because the encoder is missing, 5 done\n"
    "but at least one file failed or a named path was missing, unreadable or no\n"
    "audio file, 6 nothing to convert.\n");

// Which program writes each compressed format on this machine, looked for as a run looks.
void PrintEncoders() {
  using vt::conversion::FindEncoder;
  const QString programDir = vt::core::ProgramFolder();
  const QString searchPath = vt::core::PathFromEnvironment("PATH");
  const QString faac = FindEncoder(QStringLiteral("faac"), programDir, searchPath);
  const auto external = [&](const char* name) {
    const QString found = FindEncoder(QString::fromLatin1(name), programDir, searchPath);
    return found.isEmpty() ? QCoreApplication::translate("vt::app", "%1 (not found)").arg(QLatin1String(name)) : found;
  };
  const QString text = QCoreApplication::translate(
                           "vt::app",
                           "\nEncoders on this machine (looked for beside the program, then on the search path):\n"
                           "  MP3                   %1\n"
                           "  OGG                   %2\n"
                           "  AAC, MP4, M4A         %3\n"
                           "  M4B, FLAC, OPUS       the built-in encoder\n")
                           .arg(external("lame"), external("oggenc"), vt::conversion::AacEncoderShown(faac));
  std::fputs(text.toLocal8Bit().constData(), stdout);
}

bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever reads our standard error may go away (velotool -run ... 2>&1 | head -1): a write
  // into the broken pipe is then a lost message, not the end of the run. Encoders get the
  // default back when they start.
  std::signal(SIGPIPE, SIG_IGN);

  QStringList parameters;
  // A parameter may be a file name that is not UTF-8: the mapping keeps its bytes.
  for (int i = 1; i < argc; ++i) parameters.append(vt::core::DecodeFileName(QByteArrayView(argv[i])));

  // After "--" a parameter is a path, even one named "--help" or "-run".
  const QStringList switches = parameters.mid(0, vt::app::EndOfSwitches(parameters));
  for (const QString& p : switches) {
    if (p == u"--help" || p == u"-h") {
      // In the user's language too; Qt's own options are not the program's, so no argument
      // reaches it.
      int helpArgc = 1;
      const QCoreApplication helpApplication(helpArgc, argv);
      vt::core::InstallTranslations(*QCoreApplication::instance(), vt::core::ProgramFolder());
      std::fputs(QCoreApplication::translate("vt::app", kUsage).toLocal8Bit().constData(), stdout);
      PrintEncoders();
      return vt::app::kExitOk;
    }
    if (p == u"--version") {
      std::printf("Velotune Pro %s\n", VT_VERSION_TEXT);
      return vt::app::kExitOk;
    }
  }

  const bool batch = std::any_of(switches.begin(), switches.end(), vt::app::IsRunSwitch);
  const bool headless = !HasDisplay();
  if (headless && !batch) {
    int messageArgc = 1;
    const QCoreApplication messageApplication(messageArgc, argv);
    vt::core::InstallTranslations(*QCoreApplication::instance(), vt::core::ProgramFolder());
    const QByteArray text = vt::core::Message(vt::core::MessageId::NeedsDisplayOrRun).toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    return vt::app::kExitNoDisplay;
  }

  // Qt is given the program name only: every parameter is the program's own, and Qt would
  // otherwise act on its options (-platform, -style, -reverse...) as well, and abort on a
  // platform name it does not know instead of the parameter being warned about.
  int qtArgc = 1;
  std::unique_ptr<QCoreApplication> application;
  std::unique_ptr<vt::core::FrontEnd> frontEnd;
  vt::core::ProgressObserver* progress = nullptr;
  std::function<void(const QString&)> openFolder;  // a terminal opens no file browser
  if (headless) {
    application = std::make_unique<QCoreApplication>(qtArgc, argv);
    auto terminal = std::make_unique<vt::app::TerminalFrontEnd>();
    progress = terminal.get();
    frontEnd = std::move(terminal);
  } else {
    application = std::make_unique<QApplication>(qtArgc, argv);
    // Lets the desktop match the window to the installed entry (its icon, its launcher).
    QGuiApplication::setDesktopFileName(QStringLiteral(VT_DESKTOP_ID));
    auto window = std::make_unique<vt::ui::QtFrontEnd>();
    progress = window.get();
    frontEnd = std::move(window);
    openFolder = vt::ui::QtFrontEnd::OpenFolder;
  }

  vt::core::InstallTranslations(*application, vt::core::ProgramFolder());

  // The three folders with their very bytes: Qt's own answers have U+FFFD for a name that is
  // not UTF-8, and would find no file there.
  QString programFile = vt::core::ProgramFilePath();
  if (programFile.isEmpty()) programFile = QCoreApplication::applicationFilePath();
  const QString prefsFile = vt::core::LocatePreferencesFile(vt::core::CurrentDirectory(), programFile,
                                                            vt::core::UserConfigHome().value_or(QString()));
  // One window takes every later start's files; a batch run always runs on its own.
  std::unique_ptr<vt::app::SingleWindow> singleWindow;
  if (!headless && !batch) {
    singleWindow = std::make_unique<vt::app::SingleWindow>(vt::app::SingleWindowSocketPath(prefsFile));
    const vt::app::HandOver handOver{parameters, vt::core::CurrentDirectory(), vt::ui::ActivationTokenOfStart()};
    switch (singleWindow->ClaimOrHandOver(handOver)) {
      case vt::app::SingleWindow::Claim::HandedOver:
        return vt::app::kExitOk;
      case vt::app::SingleWindow::Claim::Alone:
        singleWindow.reset();
        break;
      case vt::app::SingleWindow::Claim::Window:
        break;
    }
  }

  if (!headless) vt::core::SetWindowLayoutFile(vt::core::WindowLayoutFileBeside(prefsFile));

  // Without a home folder the program runs with the defaults and writes nothing at "/".
  if (prefsFile.isEmpty())
    frontEnd->ShowMessage(vt::core::MessageKind::Warning, vt::core::Message(vt::core::MessageId::PreferencesNotKept));
  vt::core::Preferences prefs = vt::core::LoadPreferences(prefsFile);

  // Declared before the list, so that the list's entries are released before the engine
  // shuts down.
  vt::audio::AudioEngine engine;
  vt::core::FileList fileList(vt::audio::ProbeAudioFile, *frontEnd);
  vt::app::StartUpContext context;
  context.Parameters = parameters;
  context.CurrentDir = vt::core::CurrentDirectory();
  context.DecimalSeparator = vt::core::LocaleDecimalSeparator();
  context.Prefs = &prefs;
  context.Front = frontEnd.get();
  context.List = &fileList;
  // The window exists from the moment the engine has started; a batch run never shows it.
  std::unique_ptr<vt::ui::TfmMain> window;
  vt::app::StartUpSteps steps;
  steps.StartEngine = [&engine, batch]() -> vt::app::EngineStartResult {
    // The window starts without a sound device too (it says so in its status bar): the
    // conversion needs none, only the preview does.
    const auto started = engine.StartUp({.OutputRequired = false, .ProbeOutput = !batch});
    if (!started) return started.Error();
    return vt::app::EngineFacts{engine.WmaSupported()};
  };
  steps.StartConversion = [&] {
    return vt::app::RunBatchConversion(vt::conversion::ListItems(fileList), prefs, *frontEnd, *progress, openFolder);
  };
  if (!headless) {
    auto* qtFrontEnd = static_cast<vt::ui::QtFrontEnd*>(frontEnd.get());
    steps.PrepareWindow = [&, qtFrontEnd](bool wmaSupported) {
      window = std::make_unique<vt::ui::TfmMain>(fileList, prefs, *qtFrontEnd, wmaSupported);
      if (!engine.OutputAvailable()) window->ShowStatusNote(vt::core::Message(vt::core::MessageId::NoPlaybackDevice));
    };
    steps.AcceptDrops = [&window] { window->AcceptDroppedFiles(); };
    steps.InitShellExtensionToggle = [&window] { window->InitShellExtensionToggle(); };
  }
  const vt::app::StartUpOutcome outcome = vt::app::RunStartUp(context, steps);
  if (!outcome.ShowWindow || !window) return outcome.ExitCode;
  window->show();
  if (singleWindow) {
    QObject::connect(singleWindow.get(), &vt::app::SingleWindow::HandOverReceived, window.get(),
                     [&, wmaSupported = outcome.WmaSupported](const vt::app::HandOver& handOver) {
                       vt::app::HandOverAdd add = vt::app::PrepareHandOverAdd(
                           vt::app::ReadHandOver(handOver.Parameters, handOver.CurrentDir,
                                                 vt::core::LocaleDecimalSeparator(), prefs, *frontEnd, wmaSupported),
                           fileList, *frontEnd);
                       window->TakeHandOver(std::move(add.Walk), handOver.ActivationToken, std::move(add.WhenWalked),
                                            std::move(add.WhenIn));
                     });
    singleWindow->StartServing();
  }
  const int exitCode = application->exec();
  // The window (and with it every view of the list) goes before the list and the engine.
  window.reset();
  return exitCode;
}
