# A cross build may use the build machine's header-only libraries (CLI11, nlohmann JSON): their
# headers are plain C++. Their installed package files cannot be used as they are, because they
# name the host's /usr/include, which would put the host's C library headers in front of the
# cross compiler's. Each package gets a folder of its own holding only its headers (a link) and
# a package file with the imported target, which find_package then loads.
function(sonteva_host_header_only package target header_dir)
  find_path(_host_include "${header_dir}" NO_CACHE NO_CMAKE_FIND_ROOT_PATH)
  if(NOT _host_include)
    message(STATUS "${package}: headers not found on the build machine")
    return()
  endif()
  set(_root "${CMAKE_BINARY_DIR}/host-header-only/${package}")
  string(REGEX REPLACE "/.*" "" _top "${header_dir}")  # the folder the includes name
  file(MAKE_DIRECTORY "${_root}/include")
  if(NOT EXISTS "${_root}/include/${_top}")
    file(CREATE_LINK "${_host_include}/${_top}" "${_root}/include/${_top}" SYMBOLIC)
  endif()
  file(WRITE "${_root}/${package}Config.cmake"
"if(NOT TARGET ${target})
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${_root}/include\")
endif()
")
  # The host's version file, so that a version asked for is still checked.
  find_file(_version_file "${package}ConfigVersion.cmake" NO_CACHE NO_CMAKE_FIND_ROOT_PATH
            PATH_SUFFIXES "share/cmake/${package}" "lib/cmake/${package}" PATHS /usr /usr/local)
  if(_version_file)
    configure_file("${_version_file}" "${_root}/${package}ConfigVersion.cmake" COPYONLY)
  endif()
  set(${package}_DIR "${_root}" CACHE PATH "${package} for the cross build" FORCE)
endfunction()

sonteva_host_header_only(CLI11 CLI11::CLI11 CLI/CLI.hpp)
sonteva_host_header_only(nlohmann_json nlohmann_json::nlohmann_json nlohmann/json.hpp)
sonteva_host_header_only(Boost Boost::headers boost/math/special_functions/ellint_1.hpp)
