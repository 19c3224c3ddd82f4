# The build's version and date, for --version, the manual pages and the package.
#
# From a git checkout: PROJECT_VERSION+gitYYYYMMDD.HHMMSS.HASH of the
# checked-out commit (its commit time in UTC), so that two builds of
# different commits never claim the same version and later commits sort
# later, as Debian compares versions, also on the same day. Without
# git (a source archive) the project version alone. CRV_BUILD_VERSION and
# CRV_BUILD_DATE may be given on the command line by whoever builds from
# elsewhere. The date is the commit's, or SOURCE_DATE_EPOCH's, so that the
# same source builds the same pages and package.

set(crv_hash "")
set(crv_date "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${GIT_EXECUTABLE} -c log.showSignature=false log -1
            --format=%h%n%cd
            --date=format-local:%Y%m%d.%H%M%S
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE crv_git
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE crv_git_status)
  if(crv_git_status EQUAL 0 AND crv_git MATCHES "^([0-9a-f]+)\n(([0-9]+)\.[0-9]+)$")
    set(crv_hash ${CMAKE_MATCH_1})
    set(crv_stamp ${CMAKE_MATCH_2})
    set(crv_date ${CMAKE_MATCH_3})
  endif()
endif()
if(crv_date STREQUAL "" OR DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP crv_date "%Y%m%d" UTC)
endif()
if(NOT crv_hash STREQUAL "")
  set(crv_default_version "${PROJECT_VERSION}+git${crv_stamp}.${crv_hash}")
else()
  set(crv_default_version "${PROJECT_VERSION}")
endif()

if(NOT CRV_BUILD_VERSION)
  set(CRV_BUILD_VERSION ${crv_default_version})
endif()
if(NOT CRV_BUILD_DATE)
  string(SUBSTRING ${crv_date} 0 4 y)
  string(SUBSTRING ${crv_date} 4 2 m)
  string(SUBSTRING ${crv_date} 6 2 d)
  set(CRV_BUILD_DATE "${y}-${m}-${d}")
endif()
if(NOT CRV_BUILD_VERSION MATCHES "^[0-9][A-Za-z0-9.+~-]*$")
  message(FATAL_ERROR "CRV_BUILD_VERSION '${CRV_BUILD_VERSION}' is not a Debian version")
endif()
message(STATUS "Corvelle build ${CRV_BUILD_VERSION} of ${CRV_BUILD_DATE}")

configure_file(${CMAKE_SOURCE_DIR}/cmake/version.h.in ${CMAKE_BINARY_DIR}/generated/crv_version.h
               @ONLY)
