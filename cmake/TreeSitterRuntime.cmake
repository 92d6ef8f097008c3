# Provides the tree-sitter parsing library (runtime, 0.25 series) as the
# object library target `tree_sitter_runtime`, so that its objects can be
# folded into another static library while keeping their own compile flags.
#
# The runtime's C sources are not part of the repository. They are taken from
# the `tree-sitter` npm package, which vendors the C library under
# vendor/tree-sitter/lib. The package is fetched with the ordinary client
# (`npm pack <name>@<version>`) into the build tree, its tarball is checked
# against a pinned SHA-256, and only the library folder is unpacked.
#
# The unpacked sources are then patched, in order, with the files listed in
# TREE_SITTER_RUNTIME_PATCHES (error recovery in linear time, and error
# handling without a table search per terminal; each file says what it changes
# and why), using `git apply`. The stamp that marks a finished unpacking names
# the digests of the tarball and of the patches, so a changed patch is applied
# to freshly unpacked sources and never twice.
#
# Offline builds: set TREE_SITTER_RUNTIME_TARBALL to a local copy of the same
# tarball; it is checked against the same digest.

include_guard(GLOBAL)

set(TREE_SITTER_RUNTIME_PACKAGE "tree-sitter@0.25.1")
set(TREE_SITTER_RUNTIME_TARBALL_NAME "tree-sitter-0.25.1.tgz")
set(TREE_SITTER_RUNTIME_SHA256
    "07aeba8dd71630e7e72b2d4ca3bd2680c3471824100cc5ebff44e78a6ed0b6d3")
set(TREE_SITTER_RUNTIME_TARBALL "" CACHE FILEPATH
    "Local copy of ${TREE_SITTER_RUNTIME_TARBALL_NAME} (skips npm pack)")
set(TREE_SITTER_RUNTIME_PATCHES
    "${CMAKE_CURRENT_LIST_DIR}/tree-sitter-0.25.1-error-recovery.patch"
    "${CMAKE_CURRENT_LIST_DIR}/tree-sitter-0.25.1-state-scans.patch")

set(_ts_dir "${CMAKE_BINARY_DIR}/_deps/tree-sitter-runtime")
set(_ts_tarball "${_ts_dir}/${TREE_SITTER_RUNTIME_TARBALL_NAME}")
set(_ts_lib "${_ts_dir}/package/vendor/tree-sitter/lib")
set(_ts_patch_digests "")
foreach(_ts_patch IN LISTS TREE_SITTER_RUNTIME_PATCHES)
  file(SHA256 "${_ts_patch}" _ts_patch_digest)
  string(APPEND _ts_patch_digests "${_ts_patch_digest}")
endforeach()
string(SHA256 _ts_patch_digest "${_ts_patch_digests}")
set(_ts_stamp
    "${_ts_dir}/unpacked-${TREE_SITTER_RUNTIME_SHA256}-patched-${_ts_patch_digest}.stamp")
# Editing a patch re-runs the configuration, which unpacks and patches anew.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TREE_SITTER_RUNTIME_PATCHES})

# Applies one patch to the freshly unpacked sources in _ts_lib.
# The build folder usually lies inside this repository's work tree, where
# `git apply` would take the patch's paths as relative to the repository and
# silently skip them; the ceiling keeps git from finding any repository
# above _ts_lib, so that it patches plain files there.
function(_ts_apply_patch patch)
  find_package(Git REQUIRED)
  set(_git_plain "${CMAKE_COMMAND}" -E env --unset=GIT_DIR --unset=GIT_WORK_TREE
      "GIT_CEILING_DIRECTORIES=${_ts_dir}/package/vendor/tree-sitter"
      "${GIT_EXECUTABLE}" apply)
  execute_process(
    COMMAND ${_git_plain} "${patch}"
    WORKING_DIRECTORY "${_ts_lib}"
    RESULT_VARIABLE _rc
    ERROR_VARIABLE _err)
  if(_rc EQUAL 0)
    # Applied means it now reverses cleanly; this also catches a skipped patch.
    execute_process(
      COMMAND ${_git_plain} --check --reverse "${patch}"
      WORKING_DIRECTORY "${_ts_lib}"
      RESULT_VARIABLE _rc
      ERROR_VARIABLE _err)
  endif()
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR
      "${patch} does not apply to ${_ts_lib}:\n${_err}")
  endif()
endfunction()

function(_ts_check_digest file out_ok)
  set(${out_ok} FALSE PARENT_SCOPE)
  if(EXISTS "${file}")
    file(SHA256 "${file}" _digest)
    if(_digest STREQUAL TREE_SITTER_RUNTIME_SHA256)
      set(${out_ok} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

if(NOT EXISTS "${_ts_stamp}")
  file(MAKE_DIRECTORY "${_ts_dir}")
  _ts_check_digest("${_ts_tarball}" _ok)
  if(NOT _ok)
    if(TREE_SITTER_RUNTIME_TARBALL)
      file(COPY_FILE "${TREE_SITTER_RUNTIME_TARBALL}" "${_ts_tarball}")
    else()
      find_program(NPM_EXECUTABLE npm REQUIRED)
      message(STATUS "Fetching ${TREE_SITTER_RUNTIME_PACKAGE} with npm pack")
      execute_process(
        COMMAND "${NPM_EXECUTABLE}" pack "${TREE_SITTER_RUNTIME_PACKAGE}"
                --pack-destination "${_ts_dir}" --silent
        WORKING_DIRECTORY "${_ts_dir}"
        RESULT_VARIABLE _rc
        OUTPUT_QUIET)
      if(NOT _rc EQUAL 0)
        message(FATAL_ERROR
          "npm pack ${TREE_SITTER_RUNTIME_PACKAGE} failed (${_rc}); set "
          "TREE_SITTER_RUNTIME_TARBALL to a local copy for an offline build")
      endif()
    endif()
    _ts_check_digest("${_ts_tarball}" _ok)
    if(NOT _ok)
      file(REMOVE "${_ts_tarball}")
      message(FATAL_ERROR
        "${TREE_SITTER_RUNTIME_TARBALL_NAME}: SHA-256 mismatch "
        "(expected ${TREE_SITTER_RUNTIME_SHA256})")
    endif()
  endif()
  # Stamps of other tarball or patch versions would otherwise claim that these
  # sources are theirs when the build switches back.
  file(GLOB _ts_old_stamps "${_ts_dir}/unpacked-*.stamp")
  if(_ts_old_stamps)
    file(REMOVE ${_ts_old_stamps})
  endif()
  file(REMOVE_RECURSE "${_ts_dir}/package")
  file(ARCHIVE_EXTRACT INPUT "${_ts_tarball}" DESTINATION "${_ts_dir}"
       PATTERNS "package/vendor/tree-sitter/lib/*")
  if(NOT EXISTS "${_ts_lib}/src/lib.c"
     OR NOT EXISTS "${_ts_lib}/include/tree_sitter/api.h")
    message(FATAL_ERROR
      "${TREE_SITTER_RUNTIME_TARBALL_NAME} holds no vendor/tree-sitter/lib")
  endif()
  foreach(_ts_patch IN LISTS TREE_SITTER_RUNTIME_PATCHES)
    _ts_apply_patch("${_ts_patch}")
  endforeach()
  file(TOUCH "${_ts_stamp}")
endif()

if(NOT TARGET tree_sitter_runtime)
  # lib.c is the runtime's single-file amalgamation of all its sources.
  add_library(tree_sitter_runtime OBJECT "${_ts_lib}/src/lib.c")
  target_include_directories(tree_sitter_runtime
    PUBLIC "${_ts_lib}/include"
    PRIVATE "${_ts_lib}/src")
  target_compile_definitions(tree_sitter_runtime
    PRIVATE _POSIX_C_SOURCE=200112L _DEFAULT_SOURCE)
  set_target_properties(tree_sitter_runtime PROPERTIES
    C_STANDARD 11
    C_STANDARD_REQUIRED ON
    C_EXTENSIONS OFF
    POSITION_INDEPENDENT_CODE ON)
  # Third-party code: keep the compiler's warnings visible but never fatal.
  target_compile_options(tree_sitter_runtime PRIVATE -Wall -Wno-error)
endif()
