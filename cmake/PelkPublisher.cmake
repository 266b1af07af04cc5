# The publisher settings (packaging/publisher.cmake), read and checked.
#
#   include(PelkPublisher)   in the build: stops at a value that would break
#                            a release file, and sets the names the sources
#                            use: PELK_SHORT_NAME (the publisher's name) and
#                            PELK_HOME_PAGE (the home page with ?from=Pelk)
#   cmake -P cmake/PelkPublisher.cmake
#                            prints one line for each setting that is
#                            malformed or still a placeholder, and nothing
#                            when all are a publisher's own
#                            (scripts/package.sh --publish)
set(PELK_PUBLISHER_FILE ${CMAKE_CURRENT_LIST_DIR}/../packaging/publisher.cmake)
get_filename_component(PELK_PUBLISHER_FILE ${PELK_PUBLISHER_FILE} ABSOLUTE)
include(${PELK_PUBLISHER_FILE})

# Values that would break a release file: they go into C strings, resource
# scripts, the installer's script, shell assignments and Debian's control
# fields, so they keep to plain characters.
set(pelk_publisher_problems "")
macro(pelk_publisher_problem setting text)
  list(APPEND pelk_publisher_problems "${setting} in packaging/publisher.cmake ${text}")
endmacro()
if(NOT PELK_PUBLISHER_NAME MATCHES "^[A-Za-z0-9][A-Za-z0-9 .,&()+-]*$")
  pelk_publisher_problem(PELK_PUBLISHER_NAME
    "is \"${PELK_PUBLISHER_NAME}\": use ASCII letters, digits, blanks and . , & ( ) + - only")
endif()
if(NOT PELK_PUBLISHER_EMAIL MATCHES "^[A-Za-z0-9._%+-]+@([A-Za-z0-9-]+\\.)+[A-Za-z][A-Za-z0-9-]*$")
  pelk_publisher_problem(PELK_PUBLISHER_EMAIL
    "is \"${PELK_PUBLISHER_EMAIL}\", not an e-mail address")
endif()
if(NOT PELK_PUBLISHER_HOME_PAGE MATCHES "^https?://([A-Za-z0-9-]+\\.)+[A-Za-z][A-Za-z0-9-]*(:[0-9]+)?/[A-Za-z0-9._~%/+-]*$")
  pelk_publisher_problem(PELK_PUBLISHER_HOME_PAGE
    "is \"${PELK_PUBLISHER_HOME_PAGE}\": give http:// or https://, a host and a path (at least /), no query")
endif()
set(pelk_id_part "[A-Za-z][A-Za-z0-9_]*")
if(NOT PELK_APPSTREAM_ID MATCHES "^${pelk_id_part}\\.${pelk_id_part}(\\.${pelk_id_part})+$")
  pelk_publisher_problem(PELK_APPSTREAM_ID
    "is \"${PELK_APPSTREAM_ID}\": give a domain turned round and a name, such as org.example.pelk")
endif()

if(NOT CMAKE_SCRIPT_MODE_FILE)
  if(pelk_publisher_problems)
    list(JOIN pelk_publisher_problems "\n" text)
    message(FATAL_ERROR "${text}")
  endif()
  # version.h's names for the publisher's name and the home page button's
  # address.
  set(PELK_SHORT_NAME "${PELK_PUBLISHER_NAME}")
  set(PELK_HOME_PAGE "${PELK_PUBLISHER_HOME_PAGE}?from=Pelk")
  return()
endif()

# Placeholders: the default name and the example domains of the defaults
# above (example.org, example.com, any *.example). A release put out under
# them would name nobody.
if(PELK_PUBLISHER_NAME STREQUAL "PelkDev")
  pelk_publisher_problem(PELK_PUBLISHER_NAME "is still the placeholder \"PelkDev\": set the publisher's name")
endif()
foreach(setting PELK_PUBLISHER_EMAIL PELK_PUBLISHER_HOME_PAGE)
  string(REGEX REPLACE "^[^@]*@|^https?://" "" host "${${setting}}")
  string(REGEX REPLACE "[:/].*$" "" host "${host}")
  string(TOLOWER "${host}" host)
  if(host MATCHES "(^|\\.)example(\\.|$)")
    pelk_publisher_problem(${setting} "is still a placeholder (\"${${setting}}\"): set the publisher's own")
  endif()
endforeach()
string(TOLOWER "${PELK_APPSTREAM_ID}" id)
if(id MATCHES "(^|\\.)example\\.")
  pelk_publisher_problem(PELK_APPSTREAM_ID
    "is still the placeholder \"${PELK_APPSTREAM_ID}\": set a domain of the publisher's, turned round")
endif()
foreach(problem IN LISTS pelk_publisher_problems)
  message(NOTICE "${problem}")
endforeach()
