# SPDX-License-Identifier: GPL-2.0-or-later
# sl_module(TARGET NAME SOURCES ... PRIVATE ...)
#
# A module of the program's own: a shared object NAME.so the program loads when a run first
# needs it, bringing libraries the other runs go without. Installed in SL_INSTALL_MODULEDIR;
# built at the same place relative to the build tree's programs (build/data/, build/tests/),
# so one relative path finds it from either. It exports only what it marks to, and everything
# it uses must be linked into it: it is loaded with its own symbols alone.
include(GNUInstallDirs)
GNUInstallDirs_get_absolute_install_dir(SL_INSTALL_FULL_MODULEDIR SL_INSTALL_MODULEDIR LIBDIR)
file(RELATIVE_PATH SL_MODULE_RELATIVE ${CMAKE_INSTALL_FULL_BINDIR} ${SL_INSTALL_FULL_MODULEDIR})
cmake_path(SET SL_MODULE_BUILD_DIR NORMALIZE "${SL_DATA_DIR}/${SL_MODULE_RELATIVE}")
cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${SL_MODULE_BUILD_DIR}" SL_MODULE_IN_BUILD_TREE)
if(NOT SL_MODULE_IN_BUILD_TREE)
  message(FATAL_ERROR "the modules' folder (${SL_INSTALL_FULL_MODULEDIR}) is more than one level "
                      "above the programs' (${CMAKE_INSTALL_FULL_BINDIR}); the build tree cannot mirror it")
endif()

function(sl_module target name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;PRIVATE")
  add_library(${target} MODULE ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_PRIVATE})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name} SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${SL_MODULE_BUILD_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # The static libraries' symbols stay the module's own. A sanitized module takes the
  # sanitizer's symbols from the program, so only the others are checked for undefined ones.
  # Each library it names is recorded, the C library too (which a module may reach only through
  # the libraries it brings): an --as-needed link would leave that out.
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-as-needed)
  if(NOT SL_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION ${SL_INSTALL_MODULEDIR})
  set_property(GLOBAL APPEND PROPERTY SL_MODULES ${target})
endfunction()
