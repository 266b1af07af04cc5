# The version as users see it, derived from project(VERSION):
#   PELK_VERSION_TEXT     "1.03" for 1.0.0.3: major, a point, minor and tweak
#                         (pelk-split --version, package and file names)
#   PELK_CAPTION_PREFIX   "Pelk v1.03 Beta - ", followed in the window's
#                         caption by PELK_SHORT_NAME
# and the copyright of every release file, from LICENSE's copyright line:
#   PELK_COPYRIGHT        "2026 PelkDev"
#   PELK_COPYRIGHT_NOTICE "Copyright (c) 2026 PelkDev"
# The version resource of the Windows programs takes PROJECT_VERSION itself.
foreach(part MINOR PATCH TWEAK)
  if(NOT PROJECT_VERSION_${part} MATCHES "^[0-9]$")
    message(FATAL_ERROR "The version needs four parts, minor, patch and tweak single digits: ${PROJECT_VERSION}")
  endif()
endforeach()
if(NOT PROJECT_VERSION_PATCH EQUAL 0)
  message(FATAL_ERROR "The shown version has no place for the patch number: ${PROJECT_VERSION}")
endif()
set(PELK_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}${PROJECT_VERSION_TWEAK}")
set(PELK_CAPTION_PREFIX "Pelk v${PELK_VERSION_TEXT} Beta - ")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\"")
endif()
set(PELK_COPYRIGHT "${CMAKE_MATCH_1}")
set(PELK_COPYRIGHT_NOTICE "Copyright (c) ${CMAKE_MATCH_1}")
