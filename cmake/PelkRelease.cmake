# What a release carries beside the programs; scripts/package.sh turns it
# into the files of dist/.
#
# Linux: the man pages, the AppStream metainfo, the copyright file and the
# changelog are installed with the programs, and CPack makes the Debian
# package from that installation (cpack -G DEB).
#
# Windows: the target pelk-release stages release/<name>/ with both
# executables, README.txt and LICENSE.txt (CR LF line ends) and the sample
# raw file: the portable zip's content. A 64-bit build also writes
# release/pelk.nsi, the installer's script. release/release.env names the
# files for scripts/package.sh.

set(PELK_HOME_URL "https://${PELK_HOME_HOST}/")
set(PELK_PACKAGE_CONTACT "${PELK_SHORT_NAME} <pelk@${PELK_HOME_HOST}>")
set(PELK_SUMMARY "split GDP32 receiver raw files by method and survey line")
set(release ${PROJECT_BINARY_DIR}/release)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

# Year and holder come from LICENSE's copyright line.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\"")
endif()
set(PELK_COPYRIGHT "${CMAKE_MATCH_1}")
set(PELK_COPYRIGHT_NOTICE "Copyright (c) ${CMAKE_MATCH_1}")

# The names scripts/package.sh and the package tests need, as shell
# assignments; each build adds its own below.
set(env "PELK_VERSION_TEXT='${PELK_VERSION_TEXT}'\nPELK_SHORT_NAME='${PELK_SHORT_NAME}'\n")
string(APPEND env "PELK_CAPTION_PREFIX='${PELK_CAPTION_PREFIX}'\n")

# Dates of the release; SOURCE_DATE_EPOCH (the time of the last commit,
# set by scripts/package.sh) makes them reproducible.
string(TIMESTAMP PELK_RELEASE_DAY "%Y-%m-%d" UTC)
string(TIMESTAMP PELK_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(arch x64)
  else()
    set(arch x86)
  endif()
  set(PELK_PORTABLE_NAME pelk-${PELK_VERSION_TEXT}-windows-${arch})
  set(PELK_STAGE_DIR ${release}/${PELK_PORTABLE_NAME})
  set(PELK_ICON ${PROJECT_SOURCE_DIR}/res/pelk.ico)
  # Text files for Windows end their lines in CR LF; older editors there
  # show a text with bare LF as one long line.
  configure_file(${packaging}/windows/README.txt.in ${release}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${release}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

  add_custom_target(pelk-release
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${PELK_STAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PELK_STAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:pelk> $<TARGET_FILE:pelk-split>
      ${release}/README.txt ${release}/LICENSE.txt ${PROJECT_SOURCE_DIR}/samples/survey.raw
      ${PELK_STAGE_DIR}
    VERBATIM)
  add_dependencies(pelk-release pelk pelk-split)

  string(APPEND env "PELK_PORTABLE_NAME='${PELK_PORTABLE_NAME}'\n")
  if(arch STREQUAL "x64")
    configure_file(${packaging}/windows/pelk.nsi.in ${release}/pelk.nsi @ONLY)
    string(APPEND env "PELK_INSTALLER_NAME='pelk-${PELK_VERSION_TEXT}-windows-${arch}-setup'\n")
  endif()
  file(CONFIGURE OUTPUT ${release}/release.env CONTENT "${env}" @ONLY)
  return()
endif()

include(GNUInstallDirs)

# The AppStream id is the home page's host turned round: org.example.pelk.
string(REPLACE "." ";" host_parts "${PELK_HOME_HOST}")
list(REVERSE host_parts)
list(JOIN host_parts "." PELK_APPSTREAM_ID)

# The copyright file holds LICENSE's permission text in Debian's format:
# every line indented by one blank, empty lines as " .".
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" permission "${license}")
string(REGEX REPLACE "\n+$" "" permission "${permission}")
string(REGEX REPLACE "\n\n" "\n.\n" permission "${permission}")
string(REPLACE "\n" "\n " PELK_LICENSE_TEXT " ${permission}")
configure_file(${packaging}/debian/copyright.in ${release}/copyright @ONLY)
configure_file(${packaging}/debian/changelog.in ${release}/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/docs/man/pelk-split.1.in ${release}/pelk-split.1 @ONLY)

set(compressed pelk-split.1 changelog)
if(PELK_BUILD_QT)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/pelk.1.in ${release}/pelk.1 @ONLY)
  configure_file(${packaging}/linux/pelk.metainfo.xml.in
    ${release}/${PELK_APPSTREAM_ID}.metainfo.xml @ONLY)
  list(APPEND compressed pelk.1)
  install(FILES ${release}/${PELK_APPSTREAM_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# gzip -n: no name or time stamp in the header, the same bytes every time.
set(compressed_files)
foreach(file IN LISTS compressed)
  add_custom_command(OUTPUT ${release}/${file}.gz
    COMMAND gzip -9nkf ${file}
    DEPENDS ${release}/${file}
    WORKING_DIRECTORY ${release}
    VERBATIM)
  list(APPEND compressed_files ${release}/${file}.gz)
endforeach()
add_custom_target(pelk-release-files ALL DEPENDS ${compressed_files})
string(APPEND env "PELK_APPSTREAM_ID='${PELK_APPSTREAM_ID}'\n")
file(CONFIGURE OUTPUT ${release}/release.env CONTENT "${env}" @ONLY)

install(FILES ${release}/pelk-split.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(PELK_BUILD_QT)
  install(FILES ${release}/pelk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${release}/copyright ${release}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelk)

# The Debian package: scripts/package.sh runs cpack -G DEB in a Release
# build. dpkg-shlibdeps computes the dependencies on the shared libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelk)
set(CPACK_PACKAGE_VERSION ${PELK_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR ${PELK_SHORT_NAME})
set(CPACK_PACKAGE_CONTACT ${PELK_PACKAGE_CONTACT})
set(CPACK_PACKAGE_HOMEPAGE_URL ${PELK_HOME_URL})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PELK_SUMMARY})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Pelk reads the plain-text raw file that a GDP32 receiver records for a\n"
  "whole survey and writes one file per method of measurement and survey\n"
  "line beside it, optionally with a log of every block. Synchronisation\n"
  "blocks and blocks marked to be skipped are kept or dropped at choice.\n"
  "\n"
  "The package holds the window, pelk, and the command pelk-split.")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
