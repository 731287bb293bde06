# The Debian package: "cpack -G DEB" in the build tree (scripts/package.sh wraps it).
# Its dependencies are what dpkg-shlibdeps finds in the programs, plus what no scan can see.
set(CPACK_PACKAGE_NAME velotune-pro)
set(CPACK_PACKAGE_VENDOR "Brenvik Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "change tempo, pitch and playback rate of audio files")
set(CPACK_PACKAGE_DESCRIPTION "Velotune Pro changes the tempo, the pitch (key) and the playback rate
of audio files, each file with its own values, lets you listen to a file
with its values applied live, edits a few tags, and converts the list to
MP3, Ogg Vorbis, M4A (AAC) or WAV. It runs as a window and as an
unattended batch conversion from the command line (velotool -run), and
adds an entry for its files to the context menus of Dolphin and Nemo.")
set(CPACK_PACKAGE_CONTACT "Brenvik Software <velotune@brenvik.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed with DESTDIR and the real prefix: the desktop entries and menu entries name
# /usr/bin/..., not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its SVG support as plugins at run time (the window's and the file managers' icons):
# no scan of the programs finds them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# MP3 and Ogg output need the encoders; the window and WAV output work without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "lame, vorbis-tools")
# Native dialogs and colours under GNOME and other GTK desktops.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-gtk-platformtheme")

include(CPack)
