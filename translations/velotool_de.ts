<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>vt::app</name>
    <message>
        <source>%1 (not found)</source>
        <translation>%1 (nicht gefunden)</translation>
    </message>
    <message>
        <source>
Encoders on this machine (looked for beside the program, then on the search path):
  MP3                   %1
  OGG                   %2
  AAC, MP4, M4A         %3
  M4B, FLAC, OPUS       the built-in encoder
</source>
        <translation>
Encoder auf diesem Rechner (gesucht neben dem Programm, dann im Suchpfad):
  MP3                   %1
  OGG                   %2
  AAC, MP4, M4A         %3
  M4B, FLAC, OPUS       der eingebaute Encoder
</translation>
    </message>
    <message>
        <source>Usage: velotool [SWITCH | PATH | @LISTFILE]...
Changes the tempo, pitch and playback rate of audio files and converts them.

  -run                  convert the listed files at once and exit (batch mode)
  -tempo=N              tempo change in percent (decimal number)
  -pitch=N              pitch change in semitones (decimal number)
  -frequency=N          playback-rate change in percent (decimal number)
  -output_format=F      MP3, OGG, AAC, MP4, M4A, WAV, PCM, M4B (audiobook),
                        FLAC or OPUS (see below for the encoders)
  -output_dir=DIR       destination folder of the conversion
  -sequence_length=MS   time-stretch sequence length in ms (0 = automatic)
  -seek_window=MS       time-stretch seek window in ms (0 = automatic)
  -overlap_length=MS    time-stretch overlap length in ms
  -jobs=N               files converted at once (0 = one per core, 1 = one
                        at a time; default: ConversionJobs, 0)
  -engine=E             time-stretch engine for this run: standard or hq (high
                        quality, slower; ignores the three settings above)
  -overwrite=M          existing outputs in this run: ask, skip, replace or rename
  -playlist=0|1         write Playlist.m3u in this run
  -open_folder=0|1      open the destination folder at the end of this run
  -normalize=0|1        normalise to full level in this run
  -mono=0|1             mix down to mono in this run
  -shorten_pauses=S     cut pauses longer than S seconds (0.1 to 5) to S in this
                        run; 0 or off: keep the pauses
  -loudness=LUFS        normalise to this integrated loudness (-70 to -5, e.g.
                        -16) in this run, below the true-peak ceiling; wins over
                        -normalize; 0 or off: no loudness normalising
  -content=C            tune the time-stretch engine for speech or music in
                        this run
  --                    end of the switches: every parameter after it is a path
  PATH                  an audio file or a folder (searched recursively)
  @LISTFILE             a file with one path per line (a hand-over list is
                        deleted after reading)
  -h, --help            show this help and exit
  --version             show the version and exit

Switches may begin with &quot;-&quot; or &quot;--&quot;; decimal numbers take &quot;.&quot; in any locale.
Exit codes: 0 done (every file converted or skipped by the overwrite setting),
1 cancelled (Ctrl+C, SIGTERM, SIGHUP), 2 destination folder cannot be created,
3 no display and no -run, 4 not started because the encoder is missing, 5 done
but at least one file failed or a named path was missing, unreadable or no
audio file, 6 nothing to convert.
</source>
        <translation>Aufruf: velotool [SCHALTER | PFAD | @LISTENDATEI]...
Ändert Tempo, Tonhöhe und Wiedergaberate von Audiodateien und konvertiert sie.

  -run                  die aufgeführten Dateien sofort konvertieren und enden
                        (Stapelbetrieb)
  -tempo=N              Tempoänderung in Prozent (Dezimalzahl)
  -pitch=N              Tonhöhenänderung in Halbtönen (Dezimalzahl)
  -frequency=N          Änderung der Wiedergaberate in Prozent (Dezimalzahl)
  -output_format=F      MP3, OGG, AAC, MP4, M4A, WAV, PCM, M4B (Hörbuch),
                        FLAC oder OPUS (die Encoder stehen unten)
  -output_dir=ORDNER    Zielordner der Konvertierung
  -sequence_length=MS   Time-Stretch-Sequenzlänge in ms (0 = automatisch)
  -seek_window=MS       Time-Stretch-Suchfenster in ms (0 = automatisch)
  -overlap_length=MS    Time-Stretch-Überlappung in ms
  -jobs=N               gleichzeitig konvertierte Dateien (0 = eine je Kern,
                        1 = eine nach der anderen; Vorgabe: ConversionJobs, 0)
  -engine=E             Time-Stretch-Verfahren dieses Laufs: standard oder hq
                        (hohe Qualität, langsamer; ohne die drei Werte oben)
  -overwrite=M          vorhandene Ausgaben in diesem Lauf: ask, skip, replace
                        oder rename (nachfragen, überspringen, ersetzen, umbenennen)
  -playlist=0|1         Playlist.m3u in diesem Lauf schreiben
  -open_folder=0|1      den Zielordner am Ende dieses Laufs öffnen
  -normalize=0|1        in diesem Lauf auf volle Lautstärke normalisieren
  -mono=0|1             in diesem Lauf zu Mono mischen
  -shorten_pauses=S     Pausen über S Sekunden (0.1 bis 5) in diesem Lauf auf S
                        kürzen; 0 oder off: die Pausen behalten
  -loudness=LUFS        auf diese integrierte Lautheit (-70 bis -5, z. B. -16)
                        normalisieren, unter der True-Peak-Grenze, in diesem
                        Lauf; geht vor -normalize; 0 oder off: keine
                        Lautheitsnormalisierung
  -content=C            das Time-Stretch-Verfahren in diesem Lauf auf Sprache
                        (speech) oder Musik (music) abstimmen
  --                    Ende der Schalter: jeder folgende Parameter ist ein Pfad
  PFAD                  eine Audiodatei oder ein Ordner (mit Unterordnern)
  @LISTENDATEI          eine Datei mit einem Pfad je Zeile (eine Übergabeliste
                        wird nach dem Lesen gelöscht)
  -h, --help            diese Hilfe zeigen und enden
  --version             die Version zeigen und enden

Schalter dürfen mit &quot;-&quot; oder &quot;--&quot; beginnen; Dezimalzahlen nehmen &quot;.&quot; in jeder
Sprache.
Exit-Codes: 0 fertig (jede Datei konvertiert oder nach der Überschreib-Einstellung
übersprungen), 1 abgebrochen (Strg+C, SIGTERM, SIGHUP), 2 Zielordner kann nicht
angelegt werden, 3 keine Anzeige und kein -run, 4 nicht gestartet, weil der
Encoder fehlt, 5 fertig, aber mindestens eine Datei ist gescheitert oder ein
genannter Pfad fehlte, war nicht lesbar oder keine Audiodatei, 6 nichts zu
konvertieren.
</translation>
    </message>
</context>
<context>
    <name>vt::conversion</name>
    <message>
        <source> (fastest)</source>
        <translation> (am schnellsten)</translation>
    </message>
    <message>
        <source> (smallest)</source>
        <translation> (am kleinsten)</translation>
    </message>
</context>
<context>
    <name>vt::core</name>
    <message>
        <source>original</source>
        <translation>original</translation>
    </message>
    <message>
        <source> semitones (st)</source>
        <translation> Halbtöne (HT)</translation>
    </message>
    <message>
        <source>Tempo Scaling: </source>
        <translation>Tempo: </translation>
    </message>
    <message>
        <source>Pitch (key) Shifting: </source>
        <translation>Tonhöhe (Tonart): </translation>
    </message>
    <message>
        <source>Playback Rate: </source>
        <translation>Wiedergaberate: </translation>
    </message>
    <message>
        <source>cannot be read nor moved aside</source>
        <translation>kann weder gelesen noch beiseitegelegt werden</translation>
    </message>
</context>
<context>
    <name>vt::core::Message</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Couldn&apos;t find an encoder&apos;s executable. Make sure lame is in the same directory as the main executable or on the search path.</source>
        <translation>Das Programm eines Encoders wurde nicht gefunden. Sorgen Sie dafür, dass lame im selben Ordner wie das Hauptprogramm oder im Suchpfad liegt.</translation>
    </message>
    <message>
        <source>Couldn&apos;t find an encoder&apos;s executable. Make sure oggenc is in the same directory as the main executable or on the search path.</source>
        <translation>Das Programm eines Encoders wurde nicht gefunden. Sorgen Sie dafür, dass oggenc im selben Ordner wie das Hauptprogramm oder im Suchpfad liegt.</translation>
    </message>
    <message>
        <source>Couldn&apos;t find an encoder&apos;s executable. Make sure faac is in the same directory as the main executable or on the search path.</source>
        <translation>Das Programm eines Encoders wurde nicht gefunden. Sorgen Sie dafür, dass faac im selben Ordner wie das Hauptprogramm oder im Suchpfad liegt.</translation>
    </message>
    <message>
        <source>Couldn&apos;t create directory &apos;%1&apos;. Please call the Conversion Setup dialog again and specify a valid destination folder path.</source>
        <translation>Der Ordner „%1“ konnte nicht angelegt werden. Bitte öffnen Sie die Konvertierungseinstellungen erneut und geben Sie einen gültigen Zielordner an.</translation>
    </message>
    <message>
        <source>Couldn&apos;t create directory &apos;%1&apos;.</source>
        <translation>Der Ordner „%1“ konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Cannot delete the file &apos;%1&apos;. Probably it is being used by another application.</source>
        <translation>Die Datei „%1“ kann nicht gelöscht werden. Wahrscheinlich wird sie von einem anderen Programm benutzt.</translation>
    </message>
    <message>
        <source>Couldn&apos;t open the file &apos;%1&apos;, probably it has been already deleted.</source>
        <translation>Die Datei „%1“ konnte nicht geöffnet werden; wahrscheinlich wurde sie bereits gelöscht.</translation>
    </message>
    <message>
        <source>Could not create the resampled stream.</source>
        <translation>Der umgerechnete Datenstrom konnte nicht erzeugt werden.</translation>
    </message>
    <message>
        <source>Could not start encoding.</source>
        <translation>Die Kodierung konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Conversion was interrupted by user.</source>
        <translation>Die Konvertierung wurde vom Benutzer abgebrochen.</translation>
    </message>
    <message>
        <source>Conversion is done!</source>
        <translation>Die Konvertierung ist fertig!</translation>
    </message>
    <message>
        <source>Analysing: %1</source>
        <translation>Analyse: %1</translation>
    </message>
    <message>
        <source>Encoding: %1</source>
        <translation>Kodierung: %1</translation>
    </message>
    <message>
        <source>Do you want to replace file &apos;%1&apos;?</source>
        <translation>Möchten Sie die Datei „%1“ ersetzen?</translation>
    </message>
    <message>
        <source>Invalid command line parameter: %1</source>
        <translation>Ungültiger Befehlszeilenparameter: %1</translation>
    </message>
    <message>
        <source>These files were not recognized as supported audio formats:<byte value="xd"/>
%1</source>
        <translation>Diese Dateien wurden nicht als unterstützte Audioformate erkannt:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>These files already exist, therefore were not included in the list:<byte value="xd"/>
%1</source>
        <translation>Diese Dateien sind bereits vorhanden und wurden daher nicht in die Liste aufgenommen:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Total files: %1</source>
        <translation>Dateien insgesamt: %1</translation>
    </message>
    <message>
        <source>An incorrect version of %1 was loaded (%2 is required).</source>
        <translation>Eine falsche Version von %1 wurde geladen (%2 wird benötigt).</translation>
    </message>
    <message>
        <source>Couldn&apos;t initialize digital output. Error code: %1.</source>
        <translation>Die digitale Ausgabe konnte nicht eingerichtet werden. Fehlercode: %1.</translation>
    </message>
    <message>
        <source>Couldn&apos;t plug in the AAC/MP4 decoder.</source>
        <translation>Der AAC/MP4-Decoder konnte nicht eingebunden werden.</translation>
    </message>
    <message>
        <source>Velotune Pro needs a display (DISPLAY or WAYLAND_DISPLAY) for its window; use -run for a batch conversion without one.</source>
        <translation>Velotune Pro braucht für sein Fenster eine Anzeige (DISPLAY oder WAYLAND_DISPLAY); verwenden Sie -run für eine Stapelkonvertierung ohne Anzeige.</translation>
    </message>
    <message>
        <source>The encoder failed on the file &apos;%1&apos;: %2</source>
        <translation>Der Encoder ist an der Datei „%1“ gescheitert: %2</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; is the source of another file in the list, so it cannot be replaced.</source>
        <translation>Die Datei „%1“ ist die Quelle einer anderen Datei der Liste und kann daher nicht ersetzt werden.</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; is the source file itself, so it cannot be replaced.</source>
        <translation>Die Datei „%1“ ist die Quelldatei selbst und kann daher nicht ersetzt werden.</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; already exists and was skipped (no terminal to ask).</source>
        <translation>Die Datei „%1“ ist bereits vorhanden und wurde übersprungen (kein Terminal für die Rückfrage).</translation>
    </message>
    <message>
        <source>[r]eplace, [s]kip, re[n]ame, [c]ancel (R, S, N: for all files)? </source>
        <translation>[r] ersetzen, [s] überspringen, [n] umbenennen, [c] abbrechen (R, S, N: für alle Dateien)? </translation>
    </message>
    <message>
        <source>%1  file %2%  overall %3%</source>
        <translation>%1  Datei %2%  gesamt %3%</translation>
    </message>
    <message>
        <source>These paths are longer than the system allows (4095 bytes), therefore were not included in the list:<byte value="xd"/>
%1</source>
        <translation>Diese Pfade sind länger, als das System erlaubt (4095 Bytes), und wurden daher nicht in die Liste aufgenommen:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>These paths hold a name longer than the system allows (255 bytes for one name), therefore were not included in the list:<byte value="xd"/>
%1</source>
        <translation>Diese Pfade enthalten einen Namen, der länger ist, als das System erlaubt (255 Bytes für einen Namen), und wurden daher nicht in die Liste aufgenommen:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The name of &apos;%1&apos; holds a line break, which would break its line in the playlist; it was left out of the playlist.</source>
        <translation>Der Name von „%1“ enthält einen Zeilenumbruch, der seine Zeile in der Wiedergabeliste zerreißen würde; er wurde nicht in die Wiedergabeliste aufgenommen.</translation>
    </message>
    <message>
        <source>%1  file %2%  overall %3%  files in progress %4</source>
        <translation>%1  Datei %2%  gesamt %3%  Dateien in Arbeit %4</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; appeared while it was being converted; it was kept, and this conversion was dropped.</source>
        <translation>Die Datei „%1“ ist während ihrer Konvertierung entstanden; sie wurde behalten und diese Konvertierung verworfen.</translation>
    </message>
    <message>
        <source>Couldn&apos;t complete the file &apos;%1&apos;: %2</source>
        <translation>Die Datei „%1“ konnte nicht fertiggestellt werden: %2</translation>
    </message>
    <message>
        <source>These files or folders do not exist or cannot be read, therefore were not included in the list:<byte value="xd"/>
%1</source>
        <translation>Diese Dateien oder Ordner gibt es nicht oder sie können nicht gelesen werden; sie wurden daher nicht in die Liste aufgenommen:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Nothing to convert.</source>
        <translation>Nichts zu konvertieren.</translation>
    </message>
    <message>
        <source>No home folder was found (HOME is not set, and the user has none), so the preferences cannot be kept; the defaults are used.</source>
        <translation>Es wurde kein persönlicher Ordner gefunden (HOME ist nicht gesetzt, und der Benutzer hat keinen); die Einstellungen können nicht gespeichert werden, es gelten die Vorgaben.</translation>
    </message>
    <message>
        <source>Couldn&apos;t start a thread to convert the file &apos;%1&apos;: %2</source>
        <translation>Für die Konvertierung der Datei „%1“ konnte kein Thread gestartet werden: %2</translation>
    </message>
    <message>
        <source>The time-stretch settings were limited to what the time-stretcher can take: sequence %1 ms, seek window %2 ms, overlap %3 ms.</source>
        <translation>Die Time-Stretch-Einstellungen wurden auf das begrenzt, was der Time-Stretcher verarbeiten kann: Sequenz %1 ms, Suchfenster %2 ms, Überlappung %3 ms.</translation>
    </message>
    <message>
        <source>Could not create the resampled stream of the file &apos;%1&apos;: it has %2 channels, more than the %3 that the program converts.</source>
        <translation>Der umgerechnete Datenstrom der Datei „%1“ konnte nicht erzeugt werden: Sie hat %2 Kanäle, mehr als die %3, die das Programm konvertiert.</translation>
    </message>
    <message>
        <source>Could not create the resampled stream of the file &apos;%1&apos;: its sample rate of %2 Hz is above the %3 Hz that the program converts.</source>
        <translation>Der umgerechnete Datenstrom der Datei „%1“ konnte nicht erzeugt werden: Ihre Abtastrate von %2 Hz liegt über den %3 Hz, die das Programm konvertiert.</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Params</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>Change Speed to</source>
        <translation>Ändern auf</translation>
    </message>
    <message>
        <source>Directory</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>%1, %2, %3, %4</source>
        <translation>%1, %2, %3, %4</translation>
    </message>
    <message>
        <source>%1 kbps</source>
        <translation>%1 kbit/s</translation>
    </message>
    <message>
        <source>%1 Hz</source>
        <translation>%1 Hz</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>%1 channels</source>
        <translation>%1 Kanäle</translation>
    </message>
    <message>
        <source>T: %1, P(K): %2, PR: %3</source>
        <translation>T: %1, TH: %2, WR: %3</translation>
    </message>
    <message>
        <source>orig</source>
        <translation>orig.</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>%1 st</source>
        <translation>%1 HT</translation>
    </message>
    <message>
        <source>Process in Velotune</source>
        <translation>Mit Velotune bearbeiten</translation>
    </message>
    <message>
        <source>Run Velotune to tune tempo of the selected audio files</source>
        <translation>Velotune starten, um das Tempo der gewählten Audiodateien anzupassen</translation>
    </message>
    <message>
        <source>Usage: vltext PATH...
       vltext --register | --unregister | --status
       vltext --help | --version

Hands the named files and folders to Velotune Pro (the velotool program in the
folder of vltext), which adds them to its list.

  --register    add &quot;Process in Velotune&quot; for MP3 files, WAV files and folders
                to the context menus of Dolphin, GNOME Files and Nemo, for this user
  --unregister  remove exactly those entries again
  --status      exit code 0 when the entries are installed, 1 when not
  --help, -h    show this text
  --version     show the version
  --            every argument after it is a path

Exit codes: 0 done (also when velotool could not be started; the reason goes to
standard error), 1 no path given or entries not installed, 2 bad usage or a failure.
</source>
        <translation>Aufruf: vltext PFAD...
        vltext --register | --unregister | --status
        vltext --help | --version

Übergibt die genannten Dateien und Ordner an Velotune Pro (das Programm velotool
im Ordner von vltext), das sie in seine Liste aufnimmt.

  --register    „Mit Velotune bearbeiten“ für MP3-Dateien, WAV-Dateien und Ordner
                in die Kontextmenüs von Dolphin, GNOME Dateien und Nemo eintragen,
                für diesen Benutzer
  --unregister  genau diese Einträge wieder entfernen
  --status      Exit-Code 0, wenn die Einträge installiert sind, sonst 1
  --help, -h    diesen Text zeigen
  --version     die Version zeigen
  --            jedes folgende Argument ist ein Pfad

Exit-Codes: 0 fertig (auch wenn velotool nicht gestartet werden konnte; der Grund
steht in der Standardfehlerausgabe), 1 kein Pfad angegeben oder Einträge nicht
installiert, 2 falscher Aufruf oder ein Fehler.
</translation>
    </message>
    <message>
        <source>Couldn&apos;t create a hand-over list file in &apos;%1&apos;: %2</source>
        <translation>In „%1“ konnte keine Übergabeliste angelegt werden: %2</translation>
    </message>
    <message>
        <source>Couldn&apos;t write the hand-over list file &apos;%1&apos;: %2</source>
        <translation>Die Übergabeliste „%1“ konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The path &apos;%1&apos; is not valid UTF-8 and cannot be handed over; it was left out.</source>
        <translation>Der Pfad „%1“ ist kein gültiges UTF-8 und kann nicht übergeben werden; er wurde ausgelassen.</translation>
    </message>
    <message>
        <source>The path &apos;%1&apos; holds a line break and cannot be handed over; it was left out.</source>
        <translation>Der Pfad „%1“ enthält einen Zeilenumbruch und kann nicht übergeben werden; er wurde ausgelassen.</translation>
    </message>
    <message>
        <source>The current folder is unknown (%2), so the relative path &apos;%1&apos; cannot be handed over; it was left out.</source>
        <translation>Der aktuelle Ordner ist unbekannt (%2), daher kann der relative Pfad „%1“ nicht übergeben werden; er wurde ausgelassen.</translation>
    </message>
    <message>
        <source>Couldn&apos;t start &apos;%1&apos;: %2</source>
        <translation>„%1“ konnte nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>Neither XDG_DATA_HOME nor HOME names an absolute folder for the context-menu entries.</source>
        <translation>Weder XDG_DATA_HOME noch HOME nennt einen absoluten Ordner für die Kontextmenü-Einträge.</translation>
    </message>
    <message>
        <source>Couldn&apos;t write &apos;%1&apos;: %2</source>
        <translation>„%1“ konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Couldn&apos;t remove &apos;%1&apos;: %2</source>
        <translation>„%1“ konnte nicht entfernt werden: %2</translation>
    </message>
    <message>
        <source>The path &apos;%1&apos; holds a control character and cannot be named in a context-menu entry.</source>
        <translation>Der Pfad „%1“ enthält ein Steuerzeichen und kann in keinem Kontextmenü-Eintrag stehen.</translation>
    </message>
    <message>
        <source>Couldn&apos;t find the path of vltext itself (%1 cannot be read).</source>
        <translation>Der Pfad von vltext selbst wurde nicht gefunden (%1 kann nicht gelesen werden).</translation>
    </message>
    <message>
        <source>Cannot start playback. Probably the file is already deleted:
%1</source>
        <translation>Die Wiedergabe kann nicht starten. Wahrscheinlich ist die Datei bereits gelöscht:
%1</translation>
    </message>
    <message>
        <source>Cannot start playback: the default sound output device could not be opened (%1).</source>
        <translation>Die Wiedergabe kann nicht starten: Das Standard-Ausgabegerät konnte nicht geöffnet werden (%1).</translation>
    </message>
    <message>
        <source>No sound output device: the preview cannot play.</source>
        <translation>Kein Ausgabegerät: Die Vorschau kann nicht abspielen.</translation>
    </message>
    <message>
        <source>AAC (built-in encoder)</source>
        <translation>AAC (eingebauter Encoder)</translation>
    </message>
    <message>
        <source>AAC (faac)</source>
        <translation>AAC (faac)</translation>
    </message>
    <message>
        <source>The playback stopped: the sound output device is no longer available.</source>
        <translation>Die Wiedergabe wurde beendet: Das Ausgabegerät ist nicht mehr verfügbar.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; did not end within %2 seconds.</source>
        <translation>„%1“ hat sich nicht innerhalb von %2 Sekunden beendet.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; ended abnormally.</source>
        <translation>„%1“ wurde unerwartet beendet.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; ended with exit code %2.</source>
        <translation>„%1“ endete mit dem Exit-Code %2.</translation>
    </message>
    <message>
        <source>The shell extension could not be registered:
%1</source>
        <translation>Die Dateimanager-Erweiterung konnte nicht registriert werden:
%1</translation>
    </message>
    <message>
        <source>The shell extension could not be unregistered:
%1</source>
        <translation>Die Registrierung der Dateimanager-Erweiterung konnte nicht aufgehoben werden:
%1</translation>
    </message>
    <message>
        <source>Do you want to skip it, or save the converted file under a new name?</source>
        <translation>Möchten Sie sie überspringen oder die konvertierte Datei unter einem neuen Namen speichern?</translation>
    </message>
    <message>
        <source>A conversion is running. Stop it and quit?</source>
        <translation>Eine Konvertierung läuft. Abbrechen und beenden?</translation>
    </message>
    <message>
        <source>Conversion finished</source>
        <translation>Konvertierung beendet</translation>
    </message>
    <message>
        <source>%1 converted, %2 skipped, %3 failed</source>
        <translation>%1 konvertiert, %2 übersprungen, %3 fehlgeschlagen</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Velotune Pro is free software: you can redistribute it and/or modify it under the terms of the GNU General Public License as published by the Free Software Foundation, either version 3 of the License, or (at your option) any later version (GPL-3.0-or-later). It comes with ABSOLUTELY NO WARRANTY.</source>
        <translation>Velotune Pro ist freie Software: Sie können es unter den Bedingungen der GNU General Public License, wie von der Free Software Foundation veröffentlicht, weitergeben und/oder verändern, entweder gemäß Version 3 der Lizenz oder (nach Ihrer Wahl) jeder späteren Version (GPL-3.0-or-later). Es wird OHNE JEDE GEWÄHRLEISTUNG bereitgestellt.</translation>
    </message>
    <message>
        <source>&amp;Licences...</source>
        <translation>&amp;Lizenzen...</translation>
    </message>
    <message>
        <source>Licences</source>
        <translation>Lizenzen</translation>
    </message>
    <message>
        <source>Libraries</source>
        <translation>Bibliotheken</translation>
    </message>
    <message>
        <source>GNU General Public License</source>
        <translation>GNU General Public License</translation>
    </message>
    <message>
        <source>Velotune Pro is built on these libraries, each under its own licence:</source>
        <translation>Velotune Pro baut auf diesen Bibliotheken auf, jede unter ihrer eigenen Lizenz:</translation>
    </message>
    <message>
        <source>Where they are installed, it starts these encoders as programs of their own, each under its own licence:</source>
        <translation>Wo sie installiert sind, startet es diese Encoder als eigenständige Programme, jedes unter seiner eigenen Lizenz:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>the window, its dialogs and the settings</source>
        <translation>das Fenster, seine Dialoge und die Einstellungen</translation>
    </message>
    <message>
        <source>decoding, stream facts and the built-in AAC, FLAC and Opus encoders</source>
        <translation>Dekodierung, Stream-Angaben und die eingebauten AAC-, FLAC- und Opus-Encoder</translation>
    </message>
    <message>
        <source>tempo, pitch and rate changes</source>
        <translation>Änderungen von Tempo, Tonhöhe und Rate</translation>
    </message>
    <message>
        <source>the high-quality time-stretch engine</source>
        <translation>das hochwertige Time-Stretch-Verfahren</translation>
    </message>
    <message>
        <source>reading ID3v2 tags</source>
        <translation>Lesen der ID3v2-Tags</translation>
    </message>
    <message>
        <source>playing the preview</source>
        <translation>Abspielen der Vorschau</translation>
    </message>
    <message>
        <source>MP3 output</source>
        <translation>MP3-Ausgabe</translation>
    </message>
    <message>
        <source>Ogg Vorbis output</source>
        <translation>Ogg-Vorbis-Ausgabe</translation>
    </message>
    <message>
        <source>AAC output, where it is installed</source>
        <translation>AAC-Ausgabe, wo es installiert ist</translation>
    </message>
    <message>
        <source>The file &apos;%1&apos; was converted, but its tags could not be written: %2</source>
        <translation>Die Datei „%1“ wurde konvertiert, aber ihre Tags konnten nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Markers and named loops written to %1.</source>
        <translation>Marker und benannte Schleifen in %1 geschrieben.</translation>
    </message>
    <message>
        <source>The markers could not be written: %1</source>
        <translation>Die Marker konnten nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>%1 markers and %2 named loops taken from %3.</source>
        <translation>%1 Marker und %2 benannte Schleifen aus %3 übernommen.</translation>
    </message>
    <message>
        <source>%1 holds no markers or named loops that can be read.</source>
        <translation>%1 enthält keine lesbaren Marker oder benannten Schleifen.</translation>
    </message>
    <message>
        <source>Tempo: detecting…</source>
        <translation>Tempo: wird erkannt…</translation>
    </message>
    <message>
        <source>Tempo: no steady beat</source>
        <translation>Tempo: kein fester Schlag</translation>
    </message>
    <message>
        <source>%1 BPM</source>
        <translation>%1 BPM</translation>
    </message>
    <message>
        <source>%1 (or %2)</source>
        <translation>%1 (oder %2)</translation>
    </message>
    <message>
        <source>%1 → %2</source>
        <translation>%1 → %2</translation>
    </message>
</context>
<context>
    <name>vt::ui</name>
    <message>
        <source>About Velotune Pro</source>
        <translation>Über Velotune Pro</translation>
    </message>
    <message>
        <source>by Brenvik Software</source>
        <translation>von Brenvik Software</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Encoder: %1</source>
        <translation>Encoder: %1</translation>
    </message>
    <message>
        <source>Conversion Setup</source>
        <translation>Konvertierung einrichten</translation>
    </message>
    <message>
        <source>Output Options</source>
        <translation>Ausgabeoptionen</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Extras</source>
        <translation>Extras</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>Konvertieren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Destination &amp;Folder:</source>
        <translation>Ziel&amp;ordner:</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>Durchsuchen…</translation>
    </message>
    <message>
        <source>Ask</source>
        <translation>Nachfragen</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>&amp;On overwriting:</source>
        <translation>Beim Ü&amp;berschreiben:</translation>
    </message>
    <message>
        <source>&amp;Preserve directory structure, if applicable</source>
        <translation>Ordner&amp;struktur wenn möglich beibehalten</translation>
    </message>
    <message>
        <source>Reconstruct a subfolder tree if the source files are from the same parent directory</source>
        <translation>Den Unterordnerbaum nachbilden, wenn die Quelldateien aus demselben übergeordneten Ordner stammen</translation>
    </message>
    <message>
        <source>&amp;Create M3U playlist</source>
        <translation>M3U-&amp;Wiedergabeliste erstellen</translation>
    </message>
    <message>
        <source>Op&amp;en destination folder when conversion is finished</source>
        <translation>Zielordner nach der Konvertierung ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>MPEG-1 Audio Layer 3 / MP3 (LAME)</source>
        <translation>MPEG-1 Audio Layer 3 / MP3 (LAME)</translation>
    </message>
    <message>
        <source>Ogg Vorbis / OGG (OggEnc)</source>
        <translation>Ogg Vorbis / OGG (OggEnc)</translation>
    </message>
    <message>
        <source>Advanced Audio Coding / M4A (FAAC)</source>
        <translation>Advanced Audio Coding / M4A (FAAC)</translation>
    </message>
    <message>
        <source>Uncompressed PCM / WAV (Microsoft)</source>
        <translation>Unkomprimiertes PCM / WAV (Microsoft)</translation>
    </message>
    <message>
        <source>Audiobook, AAC / M4B (built-in encoder)</source>
        <translation>Hörbuch, AAC / M4B (eingebauter Encoder)</translation>
    </message>
    <message>
        <source>Free Lossless Audio Codec / FLAC (built-in encoder)</source>
        <translation>Free Lossless Audio Codec / FLAC (eingebauter Encoder)</translation>
    </message>
    <message>
        <source>Opus / OPUS (built-in encoder)</source>
        <translation>Opus / OPUS (eingebauter Encoder)</translation>
    </message>
    <message>
        <source>Codec Specific Settings:</source>
        <translation>Codec-Einstellungen:</translation>
    </message>
    <message>
        <source>Max. Speed</source>
        <translation>Max. Tempo</translation>
    </message>
    <message>
        <source>Max. Quality</source>
        <translation>Max. Qualität</translation>
    </message>
    <message>
        <source>Constant Bitrate (kbps):</source>
        <translation>Konstante Bitrate (kbit/s):</translation>
    </message>
    <message>
        <source>Sample Rate (Hz):</source>
        <translation>Abtastrate (Hz):</translation>
    </message>
    <message>
        <source>Algorithm Quality:</source>
        <translation>Qualität des Verfahrens:</translation>
    </message>
    <message>
        <source>Average Bitrate (kbps):</source>
        <translation>Mittlere Bitrate (kbit/s):</translation>
    </message>
    <message>
        <source>Quantization Quality (%):</source>
        <translation>Quantisierungsqualität (%):</translation>
    </message>
    <message>
        <source>Compression Level:</source>
        <translation>Kompressionsstufe:</translation>
    </message>
    <message>
        <source>Lossless: every level gives the same audio.</source>
        <translation>Verlustfrei: Jede Stufe ergibt denselben Klang.</translation>
    </message>
    <message>
        <source>Bitrate (kbps):</source>
        <translation>Bitrate (kbit/s):</translation>
    </message>
    <message>
        <source>Always 48000 Hz. 16 to 32 kbps suit speech.</source>
        <translation>Immer 48000 Hz. 16 bis 32 kbit/s eignen sich für Sprache.</translation>
    </message>
    <message>
        <source>There are no settings for this codec.</source>
        <translation>Für diesen Codec gibt es keine Einstellungen.</translation>
    </message>
    <message>
        <source>&amp;Downmix to mono</source>
        <translation>Zu &amp;Mono mischen</translation>
    </message>
    <message>
        <source>&amp;Normalize volume</source>
        <translation>Lautstärke &amp;normalisieren</translation>
    </message>
    <message>
        <source>Advanced Audio Coding / M4A (built-in encoder)</source>
        <translation>Advanced Audio Coding / M4A (eingebauter Encoder)</translation>
    </message>
    <message>
        <source>Select destination folder where converted files should be saved:</source>
        <translation>Zielordner wählen, in dem die konvertierten Dateien gespeichert werden:</translation>
    </message>
    <message>
        <source>File List</source>
        <translation>Dateiliste</translation>
    </message>
    <message>
        <source>&amp;Add File(s)…</source>
        <translation>Datei(en) &amp;hinzufügen…</translation>
    </message>
    <message>
        <source>Add one or more sound files to the list</source>
        <translation>Eine oder mehrere Audiodateien zur Liste hinzufügen</translation>
    </message>
    <message>
        <source>Add &amp;Directory…</source>
        <translation>&amp;Ordner hinzufügen…</translation>
    </message>
    <message>
        <source>Select a directory from which supported files will be added to the list</source>
        <translation>Einen Ordner wählen, aus dem die unterstützten Dateien zur Liste hinzugefügt werden</translation>
    </message>
    <message>
        <source>Re&amp;move from List</source>
        <translation>Aus Liste &amp;entfernen</translation>
    </message>
    <message>
        <source>Remove the selected file entries from the list</source>
        <translation>Die gewählten Einträge aus der Liste entfernen</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>Liste &amp;leeren</translation>
    </message>
    <message>
        <source>Clear the entries list</source>
        <translation>Alle Einträge der Liste entfernen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Undo|Put back the entries that the last Clear List or Remove from List took out</source>
        <translation>Rückgängig|Die Einträge zurückholen, die das letzte Leeren oder Entfernen aus der Liste genommen hat</translation>
    </message>
    <message>
        <source>&amp;Select All</source>
        <translation>&amp;Alle auswählen</translation>
    </message>
    <message>
        <source>Select all files in the list</source>
        <translation>Alle Dateien der Liste auswählen</translation>
    </message>
    <message>
        <source>Select &amp;None</source>
        <translation>Auswahl au&amp;fheben</translation>
    </message>
    <message>
        <source>Remove the selection from files in the list</source>
        <translation>Die Auswahl der Dateien in der Liste aufheben</translation>
    </message>
    <message>
        <source>&amp;Invert Selection</source>
        <translation>Auswahl &amp;umkehren</translation>
    </message>
    <message>
        <source>Invert the selection in the file list </source>
        <translation>Die Auswahl in der Dateiliste umkehren</translation>
    </message>
    <message>
        <source>&amp;Register Shell Extension</source>
        <translation>Dateimanager-Erweiterung re&amp;gistrieren</translation>
    </message>
    <message>
        <source>Register or unregister the shell extension for quick access to the program&apos;s functionality via the file manager</source>
        <translation>Die Dateimanager-Erweiterung registrieren oder ihre Registrierung aufheben, für schnellen Zugriff auf das Programm aus dem Dateimanager</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Next Entry|Move to the next audio file in the list</source>
        <translation>Nächster Eintrag|Zur nächsten Audiodatei der Liste gehen</translation>
    </message>
    <message>
        <source>Prev</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Previous Entry|Move to the previous audio file in the list</source>
        <translation>Vorheriger Eintrag|Zur vorherigen Audiodatei der Liste gehen</translation>
    </message>
    <message>
        <source>&amp;Convert…</source>
        <translation>&amp;Konvertieren…</translation>
    </message>
    <message>
        <source>Define options and convert all files in the list</source>
        <translation>Optionen festlegen und alle Dateien der Liste konvertieren</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Quit the application</source>
        <translation>Das Programm beenden</translation>
    </message>
    <message>
        <source>Se&amp;ttings…</source>
        <translation>Eins&amp;tellungen…</translation>
    </message>
    <message>
        <source>Settings|Define the program settings</source>
        <translation>Einstellungen|Die Programmeinstellungen festlegen</translation>
    </message>
    <message>
        <source>&amp;Brenvik Software Home Page</source>
        <translation>&amp;Brenvik Software im Web</translation>
    </message>
    <message>
        <source>Visit the company&apos;s home page</source>
        <translation>Die Webseite des Herstellers besuchen</translation>
    </message>
    <message>
        <source>V&amp;elotune Pro Home Page</source>
        <translation>V&amp;elotune Pro im Web</translation>
    </message>
    <message>
        <source>Visit the program home page</source>
        <translation>Die Webseite des Programms besuchen</translation>
    </message>
    <message>
        <source>&amp;About Velotune Pro</source>
        <translation>&amp;Über Velotune Pro</translation>
    </message>
    <message>
        <source>Display the program information, version number, and copyright</source>
        <translation>Programminformationen, Versionsnummer und Copyright anzeigen</translation>
    </message>
    <message>
        <source>Velotune Pro v1.5 by Brenvik</source>
        <translation>Velotune Pro v1.5 von Brenvik</translation>
    </message>
    <message>
        <source>Cannot keep the loop: </source>
        <translation>Die Schleife kann nicht gespeichert werden: </translation>
    </message>
    <message>
        <source>Tool Bar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Run</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Sort by</source>
        <translation>&amp;Sortieren nach</translation>
    </message>
    <message>
        <source>&amp;Reverse Order</source>
        <translation>&amp;Umgekehrte Reihenfolge</translation>
    </message>
    <message>
        <source>Speed Settings</source>
        <translation>Geschwindigkeit</translation>
    </message>
    <message>
        <source>Please select one or more audio files to define speed settings for them.</source>
        <translation>Bitte wählen Sie eine oder mehrere Audiodateien, um ihre Geschwindigkeit festzulegen.</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Tag editing is available only when a single audio file is selected.</source>
        <translation>Tags lassen sich nur bearbeiten, wenn genau eine Audiodatei ausgewählt ist.</translation>
    </message>
    <message>
        <source>Adding files</source>
        <translation>Dateien werden hinzugefügt</translation>
    </message>
    <message>
        <source>Adding %v of %m</source>
        <translation>%v von %m hinzugefügt</translation>
    </message>
    <message>
        <source>Add File(s)</source>
        <translation>Datei(en) hinzufügen</translation>
    </message>
    <message>
        <source>Select directory to scan for supported file formats:</source>
        <translation>Ordner wählen, der nach unterstützten Dateiformaten durchsucht wird:</translation>
    </message>
    <message>
        <source>All Supported Formats</source>
        <translation>Alle unterstützten Formate</translation>
    </message>
    <message>
        <source>MP3 Audio (*.mp3)</source>
        <translation>MP3-Audio (*.mp3)</translation>
    </message>
    <message>
        <source>Ogg Vorbis (*.ogg)</source>
        <translation>Ogg Vorbis (*.ogg)</translation>
    </message>
    <message>
        <source>Windows Media Audio (*.wma)</source>
        <translation>Windows Media Audio (*.wma)</translation>
    </message>
    <message>
        <source>Advanced Audio Coding (*.aac;*.mp4;*.m4a;*.m4b)</source>
        <translation>Advanced Audio Coding (*.aac;*.mp4;*.m4a;*.m4b)</translation>
    </message>
    <message>
        <source>Waveform Audio (*.wav)</source>
        <translation>Waveform-Audio (*.wav)</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>Set A</source>
        <translation>A setzen</translation>
    </message>
    <message>
        <source>Start the loop at the position heard ([)</source>
        <translation>Die Schleife an der gehörten Stelle beginnen ([)</translation>
    </message>
    <message>
        <source>Set B</source>
        <translation>B setzen</translation>
    </message>
    <message>
        <source>End the loop at the position heard (])</source>
        <translation>Die Schleife an der gehörten Stelle enden lassen (])</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>Schleife</translation>
    </message>
    <message>
        <source>Play the stretch from A to B again and again (L)</source>
        <translation>Den Abschnitt von A bis B immer wieder abspielen (L)</translation>
    </message>
    <message>
        <source>Clear Loop</source>
        <translation>A-B löschen</translation>
    </message>
    <message>
        <source>Forget A and B (Shift+L)</source>
        <translation>A und B vergessen (Umschalt+L)</translation>
    </message>
    <message>
        <source>Remember loops</source>
        <translation>Schleifen merken</translation>
    </message>
    <message>
        <source>Keep each file&apos;s loop for the next time the program runs</source>
        <translation>Die Schleife jeder Datei für den nächsten Programmstart aufheben</translation>
    </message>
    <message>
        <source>Keys: Space play/pause, Left/Right 5 s back/forward, Home to the start</source>
        <translation>Tasten: Leertaste Wiedergabe/Pause, Links/Rechts 5 s zurück/vor, Pos1 zum Anfang</translation>
    </message>
    <message>
        <source>Loop: </source>
        <translation>Schleife: </translation>
    </message>
    <message>
        <source>Previewing: %1/%2 (%3%)</source>
        <translation>Vorschau: %1/%2 (%3 %)</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>Wiedergabeposition</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Stop the playback</source>
        <translation>Die Wiedergabe beenden</translation>
    </message>
    <message>
        <source>Volume: %1%</source>
        <translation>Lautstärke: %1 %</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>File: %filename</source>
        <translation>Datei: %filename</translation>
    </message>
    <message>
        <source>Overall Progress:</source>
        <translation>Gesamtfortschritt:</translation>
    </message>
    <message>
        <source>Overall Progress</source>
        <translation>Gesamtfortschritt</translation>
    </message>
    <message>
        <source>Apply this action to all files</source>
        <translation>Diese Aktion für alle Dateien übernehmen</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>&amp;Überspringen</translation>
    </message>
    <message>
        <source>Re&amp;name</source>
        <translation>U&amp;mbenennen</translation>
    </message>
    <message>
        <source>Select First</source>
        <translation>Erste wählen</translation>
    </message>
    <message>
        <source>Select the first audio file in the list</source>
        <translation>Die erste Audiodatei der Liste auswählen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle wählen</translation>
    </message>
    <message>
        <source>Select all audio files in the list</source>
        <translation>Alle Audiodateien der Liste auswählen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Time-stretching Algorithm:</source>
        <translation>Time-Stretch-Verfahren:</translation>
    </message>
    <message>
        <source>&amp;Engine:</source>
        <translation>&amp;Verfahren:</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>High quality (slower)</source>
        <translation>Hohe Qualität (langsamer)</translation>
    </message>
    <message>
        <source>Engine:</source>
        <translation>Verfahren:</translation>
    </message>
    <message>
        <source>&amp;Sequence Length (ms):</source>
        <translation>&amp;Sequenzlänge (ms):</translation>
    </message>
    <message>
        <source>(0 for auto)</source>
        <translation>(0 = automatisch)</translation>
    </message>
    <message>
        <source>Seek &amp;Window (ms):</source>
        <translation>Such&amp;fenster (ms):</translation>
    </message>
    <message>
        <source>&amp;Overlap Length (ms):</source>
        <translation>&amp;Überlappung (ms):</translation>
    </message>
    <message>
        <source>Un&amp;register Shell Extension</source>
        <translation>Registrierung der Dateimanager-Erweiterung aufhe&amp;ben</translation>
    </message>
    <message>
        <source>Apply to All</source>
        <translation>Für alle</translation>
    </message>
    <message>
        <source>Apply these settings to all audio files in the list</source>
        <translation>Diese Einstellungen für alle Audiodateien der Liste übernehmen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Reset speed settings to originals</source>
        <translation>Die Geschwindigkeit auf die Originalwerte zurücksetzen</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>All: </source>
        <translation>Alle: </translation>
    </message>
    <message>
        <source>Track Number:</source>
        <translation>Titelnummer:</translation>
    </message>
    <message>
        <source>Autonumerate</source>
        <translation>Durchnummerieren</translation>
    </message>
    <message>
        <source>Automatically numerate the tracks according to the list order</source>
        <translation>Die Titel in der Reihenfolge der Liste automatisch nummerieren</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titel:</translation>
    </message>
    <message>
        <source>Artist:</source>
        <translation>Interpret:</translation>
    </message>
    <message>
        <source>Album:</source>
        <translation>Album:</translation>
    </message>
    <message>
        <source>Year:</source>
        <translation>Jahr:</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Kommentar:</translation>
    </message>
    <message>
        <source>Set this title string for all items in the list</source>
        <translation>Diesen Titel für alle Einträge der Liste setzen</translation>
    </message>
    <message>
        <source>Set this artist string for all items in the list</source>
        <translation>Diesen Interpreten für alle Einträge der Liste setzen</translation>
    </message>
    <message>
        <source>Set this album string for all items in the list</source>
        <translation>Dieses Album für alle Einträge der Liste setzen</translation>
    </message>
    <message>
        <source>Set this year for all items in the list</source>
        <translation>Dieses Jahr für alle Einträge der Liste setzen</translation>
    </message>
    <message>
        <source>Set this comment for all items in the list</source>
        <translation>Diesen Kommentar für alle Einträge der Liste setzen</translation>
    </message>
    <message>
        <source>Waveform overview</source>
        <translation>Wellenform-Übersicht</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Start the playback</source>
        <translation>Die Wiedergabe starten</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Pause the playback</source>
        <translation>Die Wiedergabe anhalten</translation>
    </message>
    <message>
        <source>Resume the playback</source>
        <translation>Die Wiedergabe fortsetzen</translation>
    </message>
    <message>
        <source>&amp;Shorten pauses longer than</source>
        <translation>Pausen &amp;kürzen über</translation>
    </message>
    <message>
        <source>Longest pause in seconds</source>
        <translation>Längste Pause in Sekunden</translation>
    </message>
    <message>
        <source>Pause level below the loudness in dB</source>
        <translation>Pausenpegel unter der Lautheit in dB</translation>
    </message>
    <message>
        <source>Normalize &amp;loudness to</source>
        <translation>&amp;Lautheit normalisieren auf</translation>
    </message>
    <message>
        <source>Loudness target in LUFS</source>
        <translation>Ziellautheit in LUFS</translation>
    </message>
    <message>
        <source>Podcast (-14)</source>
        <translation>Podcast (-14)</translation>
    </message>
    <message>
        <source>Broadcast (-23)</source>
        <translation>Rundfunk (-23)</translation>
    </message>
    <message>
        <source>Loudness presets</source>
        <translation>Lautheitsvorgaben</translation>
    </message>
    <message>
        <source>True-peak ceiling in dBTP</source>
        <translation>True-Peak-Grenze in dBTP</translation>
    </message>
    <message>
        <source>to that length; pause level</source>
        <translation>auf diese Länge; Pausenpegel</translation>
    </message>
    <message>
        <source>relative to the loudness</source>
        <translation>relativ zur Lautheit</translation>
    </message>
    <message>
        <source>true-peak ceilin&amp;g</source>
        <translation>True-Peak-&amp;Grenze</translation>
    </message>
    <message>
        <source>Loudness normalising takes the place of volume normalising.</source>
        <translation>Die Lautheitsnormalisierung tritt an die Stelle der Lautstärkenormalisierung.</translation>
    </message>
    <message>
        <source>Overview height</source>
        <translation>Höhe der Übersicht</translation>
    </message>
    <message>
        <source>Drag, or press Up and Down, to make the waveform overview taller or lower</source>
        <translation>Ziehen oder Pfeil hoch und runter drücken, um die Wellenform-Übersicht höher oder niedriger zu machen</translation>
    </message>
    <message>
        <source>Save Loop</source>
        <translation>Benennen</translation>
    </message>
    <message>
        <source>Keep A-B under a name</source>
        <translation>A-B unter einem Namen behalten</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Forget the named loop selected in the list (Delete)</source>
        <translation>Die in der Liste gewählte benannte Schleife vergessen (Entf)</translation>
    </message>
    <message>
        <source>Named loops</source>
        <translation>Benannte Schleifen</translation>
    </message>
    <message>
        <source>Click a loop, or press 1 to 9, to play it</source>
        <translation>Eine Schleife anklicken oder 1 bis 9 drücken, um sie abzuspielen</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>Marker</translation>
    </message>
    <message>
        <source>Drop a marker at the position heard (M)</source>
        <translation>Einen Marker an die gehörte Stelle setzen (M)</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Write the markers and named loops to a file beside the audio file</source>
        <translation>Marker und benannte Schleifen in eine Datei neben der Audiodatei schreiben</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Take the markers and named loops from the file beside the audio file</source>
        <translation>Marker und benannte Schleifen aus der Datei neben der Audiodatei übernehmen</translation>
    </message>
    <message>
        <source>Remove named loop</source>
        <translation>Benannte Schleife entfernen</translation>
    </message>
    <message>
        <source>Export markers and named loops</source>
        <translation>Marker und benannte Schleifen exportieren</translation>
    </message>
    <message>
        <source>Import markers and named loops</source>
        <translation>Marker und benannte Schleifen importieren</translation>
    </message>
    <message>
        <source>Count-in</source>
        <translation>Einzählen</translation>
    </message>
    <message>
        <source>One bar of clicks before each pass of the loop</source>
        <translation>Ein Takt Klicks vor jedem Durchlauf der Schleife</translation>
    </message>
    <message>
        <source>Practice Tools</source>
        <translation>Übungswerkzeuge</translation>
    </message>
    <message>
        <source>Practice tools</source>
        <translation>Übungswerkzeuge</translation>
    </message>
    <message>
        <source>Show or hide the named loops, markers, count-in and trainer</source>
        <translation>Benannte Schleifen, Marker, Einzählen und Trainer zeigen oder verbergen</translation>
    </message>
    <message>
        <source>Trainer</source>
        <translation>Trainer</translation>
    </message>
    <message>
        <source>Step the tempo toward the target as the loop repeats</source>
        <translation>Das Tempo mit den Wiederholungen der Schleife schrittweise zum Ziel führen</translation>
    </message>
    <message>
        <source>Trainer start tempo</source>
        <translation>Starttempo des Trainers</translation>
    </message>
    <message>
        <source>Trainer step</source>
        <translation>Schritt des Trainers</translation>
    </message>
    <message>
        <source>Trainer target tempo</source>
        <translation>Zieltempo des Trainers</translation>
    </message>
    <message>
        <source>Trainer passes per step</source>
        <translation>Durchläufe des Trainers je Schritt</translation>
    </message>
    <message>
        <source>every </source>
        <translation>alle </translation>
    </message>
    <message>
        <source> passes</source>
        <translation> Durchläufe</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Trainer repeat</source>
        <translation>Trainer wiederholen</translation>
    </message>
    <message>
        <source>At the target, start over from the start tempo</source>
        <translation>Am Ziel wieder mit dem Starttempo beginnen</translation>
    </message>
    <message>
        <source>St&amp;art</source>
        <translation>Sta&amp;rt</translation>
    </message>
    <message>
        <source>Ste&amp;p</source>
        <translation>S&amp;chritt</translation>
    </message>
    <message>
        <source>Tar&amp;get</source>
        <translation>&amp;Ziel</translation>
    </message>
    <message>
        <source>Name of the loop:</source>
        <translation>Name der Schleife:</translation>
    </message>
    <message>
        <source>Loop %1</source>
        <translation>Schleife %1</translation>
    </message>
    <message>
        <source>Rename Marker</source>
        <translation>Marker umbenennen</translation>
    </message>
    <message>
        <source>Name of the marker:</source>
        <translation>Name des Markers:</translation>
    </message>
    <message>
        <source>Marker %1</source>
        <translation>Marker %1</translation>
    </message>
    <message>
        <source>Con&amp;tent:</source>
        <translation>&amp;Inhalt:</translation>
    </message>
    <message>
        <source>Music and general</source>
        <translation>Musik und Allgemeines</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Content:</source>
        <translation>Inhalt:</translation>
    </message>
    <message>
        <source>Tempo change in percent (-95 to +5000), or a tempo such as 96 BPM</source>
        <translation>Tempoänderung in Prozent (-95 bis +5000) oder ein Tempo wie 96 BPM</translation>
    </message>
    <message>
        <source>Pitch change in semitones (-60 to +60)</source>
        <translation>Tonhöhenänderung in Halbtönen (-60 bis +60)</translation>
    </message>
    <message>
        <source>Playback-rate change in percent (-95 to +1900)</source>
        <translation>Änderung der Wiedergaberate in Prozent (-95 bis +1900)</translation>
    </message>
    <message>
        <source>%1: Enter applies, Escape cancels</source>
        <translation>%1: Eingabe übernimmt, Esc bricht ab</translation>
    </message>
    <message>
        <source>Click to type an exact value (F2 on the slider)</source>
        <translation>Klicken, um einen genauen Wert einzutippen (F2 am Schieberegler)</translation>
    </message>
    <message>
        <source>F2 types an exact value</source>
        <translation>F2 tippt einen genauen Wert ein</translation>
    </message>
    <message>
        <source>The file&apos;s tempo in beats per minute, and the tempo it is heard at</source>
        <translation>Das Tempo der Datei in Schlägen pro Minute und das Tempo, in dem sie zu hören ist</translation>
    </message>
    <message>
        <source>Click to seek, drag to select a loop; Ctrl+wheel zooms, the wheel scrolls; double-click a marker to rename it, Delete removes the selected marker</source>
        <translation>Klicken springt, Ziehen wählt eine Schleife; Strg+Mausrad zoomt, das Mausrad blättert; Doppelklick auf einen Marker benennt ihn um, Entf entfernt den gewählten Marker</translation>
    </message>
    <message>
        <source>Save Loop</source>
        <comment>title of the naming dialog</comment>
        <translation>Schleife speichern</translation>
    </message>
</context>
</TS>
