# What a release carries beside the programs; scripts/package.sh turns it
# into the files of dist/.
#
# Linux: the man pages, the AppStream metainfo, the copyright file and the
# changelog are installed with the programs, and CPack makes the Debian
# package from that installation (cpack -G DEB).
#
# Linux, PELK_STATIC_SPLIT: pelk-split alone, linked statically, for any
# Linux; the target pelk-split-release stages release/<name>/, the content
# of the tarball.
#
# Windows: pelk-split.exe gets its manifest and version resource here
# (pelk.exe has its own in ui/win32). The target pelk-release stages
# release/<name>/ with both executables stripped, README.txt, LICENSE.txt
# and THIRD-PARTY-NOTICES.txt (CR LF line ends) and the sample raw file:
# the portable zip's content. A 64-bit build also writes release/pelk.nsi,
# the installer's script, and release/uninstall.nsi, the uninstaller's,
# which the installer's compiles.
#
# release/release.env names the files for scripts/package.sh.
#
# What the files say of their publisher comes from packaging/publisher.cmake
# (cmake/PelkPublisher.cmake).

# The source of the release: the tree of its commit, which
# scripts/package.sh packs with git archive.
set(PELK_SOURCE_NAME pelk-${PELK_VERSION_TEXT}-source)
set(PELK_SUMMARY "split GDP32 receiver raw files by method and survey line")
set(release ${PROJECT_BINARY_DIR}/release)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
option(PELK_STATIC_SPLIT "Link pelk-split statically and stage the Linux tarball" OFF)

# Writes the notices of the code of others that the programs contain: a
# head, then packaging/notices/PART.txt of each part, with @VAR@ filled in.
#   pelk_third_party_notices(FILE LICENSE_FILE_NAME NEWLINE_STYLE PART...)
function(pelk_third_party_notices file license newline)
  set(text "Third-party notices\n===================\n\n")
  string(APPEND text "Pelk is free software under the MIT licence (${license}). Its programs\n"
    "contain code of the projects below, each under its own licence; their\n"
    "notices follow.\n")
  foreach(part IN LISTS ARGN)
    set(notice ${packaging}/notices/${part}.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${notice})
    file(READ ${notice} text_of_part)
    string(APPEND text "\n\n${PELK_NOTICE_RULE}\n\n${text_of_part}")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY NEWLINE_STYLE ${newline})
endfunction()
string(REPEAT "-" 76 PELK_NOTICE_RULE)

# The names scripts/package.sh and the package tests need, as shell
# assignments; each build adds its own below. A value goes in single
# quotes, a quote in it as '\'' (the publisher's name may hold one). The
# file is written as CONTENT "@env@", so the values are not read again for
# @NAME@.
set(env "")
function(pelk_env_append name value)
  string(REPLACE "'" "'\\''" quoted "${value}")
  set(env "${env}${name}='${quoted}'\n" PARENT_SCOPE)
endfunction()
pelk_env_append(PELK_VERSION_TEXT "${PELK_VERSION_TEXT}")
pelk_env_append(PELK_SOURCE_NAME "${PELK_SOURCE_NAME}")
foreach(setting PELK_PUBLISHER_NAME PELK_PUBLISHER_EMAIL PELK_PUBLISHER_HOME_PAGE PELK_APPSTREAM_ID
    PELK_PUBLISHER_NAME_XML PELK_PACKAGE_CONTACT)
  pelk_env_append(${setting} "${${setting}}")
endforeach()
pelk_env_append(PELK_CAPTION_PREFIX "${PELK_CAPTION_PREFIX}")
pelk_env_append(PELK_FILE_VERSION "${PROJECT_VERSION}")
pelk_env_append(PELK_COPYRIGHT_NOTICE "${PELK_COPYRIGHT_NOTICE}")

# Dates of the release; SOURCE_DATE_EPOCH (the time of the last commit,
# set by scripts/package.sh) makes them reproducible.
string(TIMESTAMP PELK_RELEASE_DAY "%Y-%m-%d" UTC)
string(TIMESTAMP PELK_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(arch x64)
    set(PELK_MANIFEST_ARCH amd64)
  else()
    set(arch x86)
    set(PELK_MANIFEST_ARCH X86)
  endif()

  # pelk-split.exe's manifest and version resource. The version block and
  # pelk_resource.h are those of pelk.exe's resources (ui/win32).
  enable_language(RC)
  set(resource_headers ${PROJECT_BINARY_DIR}/ui/win32/generated)
  set(split_rc ${PROJECT_SOURCE_DIR}/res/pelk-split.rc)
  configure_file(${PROJECT_SOURCE_DIR}/res/pelk-split.manifest.in
    ${PROJECT_BINARY_DIR}/res/pelk-split.manifest @ONLY)
  add_library(pelk_split_resources OBJECT ${split_rc})
  target_include_directories(pelk_split_resources PRIVATE ${PROJECT_BINARY_DIR}/res
    ${PROJECT_SOURCE_DIR}/res ${resource_headers} ${PROJECT_BINARY_DIR}/generated)
  set_source_files_properties(${split_rc} PROPERTIES OBJECT_DEPENDS
    "${PROJECT_BINARY_DIR}/res/pelk-split.manifest;${PROJECT_SOURCE_DIR}/res/version_info.rc;${resource_headers}/pelk_resource.h")
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/res/pelk.rc DIRECTORY ${PROJECT_SOURCE_DIR}/ui/win32
    APPEND PROPERTY OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/res/version_info.rc)
  target_link_libraries(pelk-split PRIVATE pelk_split_resources)

  set(PELK_PORTABLE_NAME pelk-${PELK_VERSION_TEXT}-windows-${arch})
  set(PELK_STAGE_DIR ${release}/${PELK_PORTABLE_NAME})
  set(PELK_ICON ${PROJECT_SOURCE_DIR}/res/pelk.ico)
  # Text files for Windows end their lines in CR LF; older editors there
  # show a text with bare LF as one long line.
  configure_file(${packaging}/windows/README.txt.in ${release}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${release}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  # The mingw toolchain links libssp (the stack protector's checks)
  # statically when it links with -fstack-protector*.
  set(PELK_GCC_RUNTIME_LIBRARIES "libstdc++ and libgcc")
  if(CMAKE_EXE_LINKER_FLAGS MATCHES "-fstack-protector")
    set(PELK_GCC_RUNTIME_LIBRARIES "libstdc++, libgcc and libssp")
  endif()
  set(PELK_GCC_RUNTIME_PROGRAMS "pelk.exe and pelk-split.exe")
  # nlohmann-json: pelk-split builds its --json report with it.
  pelk_third_party_notices(${release}/THIRD-PARTY-NOTICES.txt LICENSE.txt CRLF
    nlohmann-json winpthreads mingw-w64-runtime gcc-runtime)

  # The executables go out stripped: the symbols and the static runtime
  # libraries' debug information make pelk-split.exe more than twice its
  # size. strip takes the PE time stamp from SOURCE_DATE_EPOCH.
  set(stage_programs ${PELK_STAGE_DIR}/$<TARGET_FILE_NAME:pelk> ${PELK_STAGE_DIR}/$<TARGET_FILE_NAME:pelk-split>)
  add_custom_target(pelk-release
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${PELK_STAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PELK_STAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:pelk> $<TARGET_FILE:pelk-split>
      ${release}/README.txt ${release}/LICENSE.txt ${release}/THIRD-PARTY-NOTICES.txt
      ${PROJECT_SOURCE_DIR}/samples/survey.raw
      ${PELK_STAGE_DIR}
    COMMAND ${CMAKE_STRIP} --strip-all ${stage_programs}
    VERBATIM)
  add_dependencies(pelk-release pelk pelk-split)

  pelk_env_append(PELK_PORTABLE_NAME "${PELK_PORTABLE_NAME}")
  if(arch STREQUAL "x64")
    # pelk.nsi compiles uninstall.nsi; both include the .nsh files where
    # they are.
    set(PELK_NSIS_INCLUDE_DIR ${packaging}/windows)
    set(PELK_RELEASE_DIR ${release})
    configure_file(${packaging}/windows/uninstall.nsi.in ${release}/uninstall.nsi @ONLY)
    configure_file(${packaging}/windows/pelk.nsi.in ${release}/pelk.nsi @ONLY)
    pelk_env_append(PELK_INSTALLER_NAME "pelk-${PELK_VERSION_TEXT}-windows-${arch}-setup")
  endif()
  file(CONFIGURE OUTPUT ${release}/release.env CONTENT "@env@" @ONLY)
  return()
endif()

configure_file(${PROJECT_SOURCE_DIR}/docs/man/pelk-split.1.in ${release}/pelk-split.1 @ONLY)

if(PELK_STATIC_SPLIT)
  # pelk-split for any Linux on this processor: no shared library, not even
  # the C library, so it runs whatever the system's libraries are. A
  # static PIE keeps address space randomisation.
  if(PELK_BUILD_QT)
    message(FATAL_ERROR "PELK_STATIC_SPLIT builds pelk-split alone: add -DPELK_BUILD_QT=OFF")
  endif()
  target_link_options(pelk-split PRIVATE -static-pie)
  execute_process(COMMAND dpkg-query -W "-f=\${source:Version}" libc6-dev
    OUTPUT_VARIABLE PELK_GLIBC_VERSION RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR PELK_GLIBC_VERSION STREQUAL "")
    message(FATAL_ERROR "The version of the C library to link (libc6-dev) is unknown")
  endif()
  set(PELK_TARBALL_NAME pelk-split-${PELK_VERSION_TEXT}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(stage ${release}/${PELK_TARBALL_NAME})
  configure_file(${packaging}/linux/README.txt.in ${release}/README.txt @ONLY)
  # The notice's commands that build this pelk-split again come from this
  # build's own flags and strip step; the link command is filled in once
  # Ninja has linked (cmake/PelkRelinkNotice.cmake).
  include(PelkRelinkNotice)
  set(PELK_GCC_RUNTIME_LIBRARIES "libstdc++ and libgcc")
  set(PELK_GCC_RUNTIME_PROGRAMS "the static pelk-split")
  pelk_third_party_notices(${release}/THIRD-PARTY-NOTICES.txt.in LICENSE UNIX
    nlohmann-json glibc gcc-runtime)
  add_custom_target(pelk-split-release
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy ${release}/THIRD-PARTY-NOTICES.txt.in ${stage}/THIRD-PARTY-NOTICES.txt
    COMMAND ${CMAKE_COMMAND} -DNINJA=${CMAKE_MAKE_PROGRAM} -DBUILD=${PROJECT_BINARY_DIR}
      -DSOURCE=${PROJECT_SOURCE_DIR} -DTARGET=pelk-split -DNOTICE=${stage}/THIRD-PARTY-NOTICES.txt
      -P ${PROJECT_SOURCE_DIR}/cmake/PelkRelinkNotice.cmake
    COMMAND ${CMAKE_COMMAND} -E copy ${release}/pelk-split.1 ${release}/README.txt
      ${packaging}/linux/pelk-split.bash-completion ${PROJECT_SOURCE_DIR}/LICENSE ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy /usr/share/common-licenses/LGPL-2.1 ${stage}/LGPL-2.1.txt
    COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/libc6/copyright ${stage}/glibc-copyright.txt
    # The strip step the notice gives, word for word.
    COMMAND ${CMAKE_STRIP} ${PELK_STRIP_OPTIONS} -o ${stage}/$<TARGET_FILE_NAME:pelk-split>
      $<TARGET_FILE:pelk-split>
    VERBATIM)
  add_dependencies(pelk-split-release pelk-split)
  pelk_env_append(PELK_TARBALL_NAME "${PELK_TARBALL_NAME}")
  file(CONFIGURE OUTPUT ${release}/release.env CONTENT "@env@" @ONLY)
  return()
endif()

include(GNUInstallDirs)

# The copyright file: ours (LICENSE) and the code of others compiled into
# the programs. Licence texts in Debian's format: every line indented by one
# blank, empty lines as " .".
function(pelk_debian_text var text)
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" license "${license}")
pelk_debian_text(PELK_LICENSE_TEXT "${license}")
configure_file(${packaging}/debian/copyright.in ${release}/copyright @ONLY)
configure_file(${packaging}/debian/changelog.in ${release}/changelog @ONLY)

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
file(CONFIGURE OUTPUT ${release}/release.env CONTENT "@env@" @ONLY)

install(FILES ${release}/pelk-split.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(PELK_BUILD_QT)
  install(FILES ${release}/pelk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${release}/copyright ${release}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelk)
# A stripped installation (the package's) also loses the compilers' names
# and versions, as Debian's own packages do (dh_strip).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program pelk pelk-split)
      set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
      if(EXISTS \"\${file}\")
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
          \"\${file}\" COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
  endif()")

# The Debian package: scripts/package.sh runs cpack -G DEB in a Release
# build. dpkg-shlibdeps computes the dependencies on the shared libraries.
set(CPACK_GENERATOR DEB)
# CPack writes the values into its configuration file as they are unless
# told to escape them: the quotes around a publisher's name with a comma
# would end the string there.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME pelk)
set(CPACK_PACKAGE_VERSION ${PELK_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR "${PELK_PUBLISHER_NAME}")
set(CPACK_PACKAGE_CONTACT "${PELK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PELK_PUBLISHER_HOME_PAGE})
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
