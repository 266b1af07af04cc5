# The commands in the static pelk-split's notice that build it again, and
# the link within them: the C library's licence (LGPL-2.1, section 6) lets
# a user link the program anew with a changed library.
#
#   include(PelkRelinkNotice)  in the static build: sets PELK_STRIP_OPTIONS
#                              (the strip step of the release target),
#                              PELK_RELINK_COMMANDS and
#                              PELK_RELINK_BUILD_FOLDER for the notice, from
#                              this build's own configuration (the flags
#                              scripts/package.sh gave it), and
#                              PELK_LINK_COMMAND as a mark that the build
#                              fills in
#   cmake -DNINJA=... -DBUILD=... -DSOURCE=... -DTARGET=... -DNOTICE=... -P PelkRelinkNotice.cmake
#                              at build time, after the link: puts the link
#                              command as Ninja runs it into NOTICE
#
# The source folder is written as $SRC, which the commands set first: the
# flags map it away (-ffile-prefix-map), so the same commands make the same
# bytes wherever the source is unpacked.

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${NINJA} -C ${BUILD} -t commands ${TARGET}
    OUTPUT_VARIABLE commands COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "\n$" "" commands "${commands}")
  string(REGEX REPLACE "^.*\n" "" link "${commands}")
  # Ninja's link rule wraps the command in ": && ... && :".
  string(REGEX REPLACE "^: && | && :$" "" link "${link}")
  string(REGEX REPLACE "  +" " " link "${link}")
  string(REPLACE "${SOURCE}" "$SRC" link "${link}")
  file(READ ${NOTICE} text)
  string(REPLACE "@PELK_LINK_COMMAND@" "    ${link}" text "${text}")
  file(WRITE ${NOTICE} "${text}")
  return()
endif()

if(NOT CMAKE_GENERATOR STREQUAL "Ninja")
  message(FATAL_ERROR "PELK_STATIC_SPLIT takes the link command for its notice from Ninja: add -G Ninja")
endif()
set(PELK_STRIP_OPTIONS --strip-all --remove-section=.comment --remove-section=.note)
file(RELATIVE_PATH PELK_RELINK_BUILD_FOLDER ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
if(PELK_RELINK_BUILD_FOLDER MATCHES "^\\.\\./|^/|^$")
  message(FATAL_ERROR "PELK_STATIC_SPLIT is built in a folder inside the source, as its notice says")
endif()
get_target_property(program_folder pelk-split BINARY_DIR)
file(RELATIVE_PATH program ${PROJECT_SOURCE_DIR} ${program_folder}/pelk-split)

function(pelk_relink_flags var flags)
  string(REGEX REPLACE "  +" " " flags "${flags}")
  string(STRIP "${flags}" flags)
  string(REPLACE "${PROJECT_SOURCE_DIR}" "$SRC" flags "${flags}")
  set(${var} "${flags}" PARENT_SCOPE)
endfunction()
pelk_relink_flags(cxx_flags "${CMAKE_CXX_FLAGS}")
pelk_relink_flags(linker_flags "${CMAKE_EXE_LINKER_FLAGS}")
list(JOIN PELK_STRIP_OPTIONS " " strip_options)
string(CONCAT PELK_RELINK_COMMANDS
  "    tar -xzf ${PELK_SOURCE_NAME}.tar.gz\n"
  "    cd ${PELK_SOURCE_NAME}\n"
  "    SRC=$PWD\n"
  "    cmake -S . -B ${PELK_RELINK_BUILD_FOLDER} -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} \\\n"
  "      -DPELK_BUILD_TESTS=${PELK_BUILD_TESTS} -DPELK_BUILD_QT=OFF -DPELK_STATIC_SPLIT=ON \\\n"
  "      -DCMAKE_CXX_FLAGS=\"${cxx_flags}\" \\\n"
  "      -DCMAKE_EXE_LINKER_FLAGS=\"${linker_flags}\"\n"
  "    cmake --build ${PELK_RELINK_BUILD_FOLDER} --target pelk-split\n"
  "    strip ${strip_options} -o pelk-split ${program}")
# Left for the build to fill in (above, in script mode).
set(PELK_LINK_COMMAND "@PELK_LINK_COMMAND@")
