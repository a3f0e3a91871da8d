# The one version of the show, for the programs (--version), the package, the
# Windows zip and version resource.
#
# DEMO_VERSION_BASE is the release this source tree is; a checkout with history adds
# where it stands: a tag "vX.Y.Z" it sits on gives exactly X.Y.Z, commits after the
# tag give X.Y.Z+N.gHASH, and history without a tag gives BASE+gHASH. A tree without
# git (an unpacked archive) is BASE. The suffix keeps to the characters Debian allows
# in a version, and "+" sorts a build of later commits after its release.
set(DEMO_VERSION_BASE ${PROJECT_VERSION})
set(DEMO_VERSION ${DEMO_VERSION_BASE})

find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --match "v[0-9]*" --long
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE described
                  RESULT_VARIABLE describeFailed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT describeFailed AND described MATCHES "^v([0-9]+\\.[0-9]+\\.[0-9]+)-([0-9]+)-g([0-9a-f]+)$")
    if(CMAKE_MATCH_2 STREQUAL "0")
      set(DEMO_VERSION ${CMAKE_MATCH_1})
    else()
      set(DEMO_VERSION "${CMAKE_MATCH_1}+${CMAKE_MATCH_2}.g${CMAKE_MATCH_3}")
    endif()
  else()
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE head
                    RESULT_VARIABLE headFailed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT headFailed AND head MATCHES "^[0-9a-f]+$")
      set(DEMO_VERSION "${DEMO_VERSION_BASE}+g${head}")
    endif()
  endif()
  # A new commit or tag configures again, so the version never lags the checkout.
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE gitDir
                  RESULT_VARIABLE gitDirFailed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT gitDirFailed)
    foreach(watched HEAD logs/HEAD packed-refs)
      if(EXISTS ${gitDir}/${watched})
        set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${gitDir}/${watched})
      endif()
    endforeach()
  endif()
endif()

# The package's name, and where the Debian games layout puts programs and data.
set(DEMO_PACKAGE_NAME tidewater)
set(DEMO_PROGRAM_DIR games)
set(DEMO_DATA_DIR share/games/${DEMO_PACKAGE_NAME})

configure_file(${CMAKE_SOURCE_DIR}/cmake/version.h.in ${CMAKE_BINARY_DIR}/generated/version.h @ONLY)
# For scripts (build-windows.sh names the zip with it).
file(WRITE ${CMAKE_BINARY_DIR}/version.txt "${DEMO_VERSION}\n")
add_library(version INTERFACE)
target_include_directories(version INTERFACE ${CMAKE_BINARY_DIR}/generated)
message(STATUS "Version ${DEMO_VERSION}")
