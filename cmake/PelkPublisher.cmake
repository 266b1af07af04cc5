# The publisher settings (packaging/publisher.cmake), read and checked.
#
#   include(PelkPublisher)   in the build: stops at a value that would break
#                            a release file, and sets the names the sources
#                            use: PELK_SHORT_NAME (the publisher's name),
#                            PELK_HOME_PAGE (the home page with ?from=Pelk),
#                            PELK_PUBLISHER_NAME_XML (the name escaped for
#                            XML text) and PELK_PACKAGE_CONTACT (name and
#                            address as a Debian Maintainer field takes them)
#   cmake -P cmake/PelkPublisher.cmake
#                            prints one line for each setting that is
#                            malformed, still a placeholder or in a reserved
#                            domain, and nothing when all are a publisher's
#                            own (scripts/package.sh --publish)
#   cmake -DPELK_PUBLISHER_TESTS_ONLY_ACCEPT_DOT_TEST=ON -P cmake/PelkPublisher.cmake
#                            the same, but accepts domains under .test: only
#                            for the tests, whose fictional publishers must
#                            reach nobody

# cmake -P starts with no policy set (IN_LIST below needs one).
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.20)
endif()
# Read before the publisher file is included, so that the file itself cannot
# turn it on.
set(pelk_accept_dot_test "${PELK_PUBLISHER_TESTS_ONLY_ACCEPT_DOT_TEST}")
set(PELK_PUBLISHER_FILE ${CMAKE_CURRENT_LIST_DIR}/../packaging/publisher.cmake)
get_filename_component(PELK_PUBLISHER_FILE ${PELK_PUBLISHER_FILE} ABSOLUTE)
include(${PELK_PUBLISHER_FILE})

set(pelk_publisher_problems "")
set(pelk_publisher_named "")
# One line each; a string, not a list: a value shown may hold a ;.
function(pelk_publisher_problem setting text)
  set(pelk_publisher_problems "${pelk_publisher_problems}${setting} in packaging/publisher.cmake ${text}\n"
    PARENT_SCOPE)
  set(pelk_publisher_named ${pelk_publisher_named} ${setting} PARENT_SCOPE)
endfunction()

# The name goes into C strings and resource scripts (where a double quote
# or a backslash would need two different escapes), the installer's script
# (where $ is a variable in some commands and literal in others) and
# CMake's own lists (;). Those and control characters are refused; any
# other letter of any script is escaped where it lands (XML, the Debian
# Maintainer field, shell assignments).
string(ASCII 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 127
  pelk_control_characters)
if(PELK_PUBLISHER_NAME STREQUAL "" OR PELK_PUBLISHER_NAME MATCHES "^ | $|[\"\\\\$;${pelk_control_characters}]")
  pelk_publisher_problem(PELK_PUBLISHER_NAME
    "is \"${PELK_PUBLISHER_NAME}\": give a name without double quotes, backslashes, dollar signs, semicolons or control characters, not beginning or ending in a blank")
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
    string(STRIP "${pelk_publisher_problems}" text)
    message(FATAL_ERROR "${text}")
  endif()
  # version.h's names for the publisher's name and the home page button's
  # address.
  set(PELK_SHORT_NAME "${PELK_PUBLISHER_NAME}")
  set(PELK_HOME_PAGE "${PELK_PUBLISHER_HOME_PAGE}?from=Pelk")
  # XML text: the AppStream metainfo.
  string(REPLACE "&" "&amp;" PELK_PUBLISHER_NAME_XML "${PELK_PUBLISHER_NAME}")
  string(REPLACE "<" "&lt;" PELK_PUBLISHER_NAME_XML "${PELK_PUBLISHER_NAME_XML}")
  string(REPLACE ">" "&gt;" PELK_PUBLISHER_NAME_XML "${PELK_PUBLISHER_NAME_XML}")
  # An address as Debian's Maintainer field and changelog take it (RFC
  # 5322): a name holding one of its specials, a comma above all, goes in
  # double quotes, or the field would name two contacts or lose the text in
  # parentheses as a comment. The name holds no " or \ to escape inside.
  if(PELK_PUBLISHER_NAME MATCHES "[][()<>:;@,]")
    set(PELK_PACKAGE_CONTACT "\"${PELK_PUBLISHER_NAME}\" <${PELK_PUBLISHER_EMAIL}>")
  else()
    set(PELK_PACKAGE_CONTACT "${PELK_PUBLISHER_NAME} <${PELK_PUBLISHER_EMAIL}>")
  endif()
  return()
endif()

# Placeholders: the default name, and names that reach nobody. The
# domains of the addresses and of the AppStream id (turned back round) may
# not be reserved ones: the top-level domains .test, .example, .invalid,
# .localhost (RFC 2606), .local (RFC 6761, multicast DNS) and .localdomain
# (which systems give themselves), example.com, example.net, example.org
# and anything under them. A release put out under them would name nobody,
# and lintian refuses such an address in the Debian package.
if(PELK_PUBLISHER_NAME STREQUAL "PelkDev")
  pelk_publisher_problem(PELK_PUBLISHER_NAME "is still the placeholder \"PelkDev\": set the publisher's name")
endif()
set(pelk_reserved "(^|\\.)(test|example|invalid|localhost|local|localdomain|example\\.(com|net|org))$")
if(pelk_accept_dot_test)
  set(pelk_reserved "(^|\\.)(example|invalid|localhost|local|localdomain|example\\.(com|net|org))$")
endif()
foreach(setting PELK_PUBLISHER_EMAIL PELK_PUBLISHER_HOME_PAGE)
  string(REGEX REPLACE "^[^@]*@|^https?://" "" host "${${setting}}")
  string(REGEX REPLACE "[:/].*$" "" pelk_domain_of_${setting} "${host}")
endforeach()
# org.example.pelk: the domain example.org, and the program's name.
string(REGEX REPLACE "\\.[^.]*$" "" parts "${PELK_APPSTREAM_ID}")
string(REPLACE "." ";" parts "${parts}")
list(REVERSE parts)
list(JOIN parts "." pelk_domain_of_PELK_APPSTREAM_ID)
foreach(setting PELK_PUBLISHER_EMAIL PELK_PUBLISHER_HOME_PAGE PELK_APPSTREAM_ID)
  string(TOLOWER "${pelk_domain_of_${setting}}" host)
  # A malformed value is named once, as malformed.
  if(NOT setting IN_LIST pelk_publisher_named AND host MATCHES "${pelk_reserved}")
    pelk_publisher_problem(${setting}
      "is \"${${setting}}\": ${host} is a reserved domain that reaches nobody: set the publisher's own")
  endif()
endforeach()
if(pelk_publisher_problems)
  string(STRIP "${pelk_publisher_problems}" text)
  message(NOTICE "${text}")
endif()
