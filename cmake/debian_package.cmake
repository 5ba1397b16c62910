# The Debian package of the program: scripts/package configures a build for
# the prefix /usr and runs `cpack --config CPackConfig.cmake` in it, which
# writes PACKAGE_DIRECTORY/tonarik_VERSION_ARCH.deb from what
# `cmake --install` puts there.

# The package's documents: its copyright and its changelog, compressed as
# Debian's tools expect.
set(package_doc_folder ${CMAKE_INSTALL_DATADIR}/doc/tonarik)
set(package_changelog ${CMAKE_BINARY_DIR}/package-files/changelog.gz)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
add_custom_command(OUTPUT ${package_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package-files
  COMMAND ${GZIP_EXECUTABLE} -9nc ${PROJECT_SOURCE_DIR}/resources/package/changelog > ${package_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/package/changelog
  VERBATIM)
add_custom_target(tonarik_package_files ALL DEPENDS ${package_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/resources/package/copyright ${package_changelog}
  DESTINATION ${package_doc_folder})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tonarik)
set(CPACK_PACKAGE_VERSION ${TONARIK_RELEASE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(TONARIK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package CACHE PATH "Where cpack writes the .deb")
set(CPACK_PACKAGE_DIRECTORY ${TONARIK_PACKAGE_DIRECTORY})
set(CPACK_PACKAGE_CONTACT "Tonarik maintainers <maintainers@tonarik.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ringtone key-press code composer (Japanese)")
# The summary above is the description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tonarik turns a melody, note by note, into the key-press code of a phone's
ringtone composer: pick each note's pitch, semitone, register and length and
press the enter button. It reads melodies from MIDI, MusicXML, ABC, MML and
RTTTL files and from recordings of singing, plays the code, writes it as an
audio file or a score, edits it in a piano roll and guides the typing into
the phone key by key. The window is in Japanese.
.
The command-line tool tonarik-convert does the same without a window.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TONARIK_AUTHOR_ADDRESS})
# dpkg-shlibdeps finds the libraries of the programs and of the modules they
# load; the help viewer and the sheet's font are what they open by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xchm, xdg-utils, fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
# Folders the system owns stay out of the package's list, so removing it
# leaves them to their owners.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
