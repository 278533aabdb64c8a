# SPDX-License-Identifier: GPL-2.0-or-later
# sl_library(NAME FOLDER folder [HEADERS_ONLY_HERE] [SOURCES ...] [PUBLIC ...] [PRIVATE ...])
#
# One library for one folder of src/. Its headers are reached as "folder/name.hpp" through an
# include root of its own in the build tree, holding links to this folder alone, so a target
# sees the headers of exactly the libraries it links and no others. A folder that has rooms of
# its own (platform/ holds vga/, soundkit/, ...) links its own files only (FILES_ONLY).
function(sl_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "FILES_ONLY" "FOLDER" "SOURCES;PUBLIC;PRIVATE")
  set(folder ${CMAKE_CURRENT_SOURCE_DIR}/${arg_FOLDER})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_library(${name} STATIC ${sources} ${arg_SOURCES})

  set(root ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(parent ${root}/${arg_FOLDER} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(arg_FILES_ONLY)
    file(MAKE_DIRECTORY ${root}/${arg_FOLDER})
    file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.hpp)
    foreach(header IN LISTS headers)
      get_filename_component(header_name ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${arg_FOLDER}/${header_name} SYMBOLIC)
    endforeach()
  elseif(NOT EXISTS ${root}/${arg_FOLDER})
    file(CREATE_LINK ${folder} ${root}/${arg_FOLDER} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()
