# Every folder is a room: its sources are picked up by glob, so adding a file
# never means editing a shared list.
function(ovrilla_glob_sources out)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

function(ovrilla_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# ovrilla_room(NAME [SKIP subfolder...] [USES room...] [WHOLE room...] [LIBS lib...])
#
# One library per folder of src/ (target ovrilla_NAME). Its headers are
# included as "NAME/...", and only the rooms it USES are on its include path:
# a header of any other room is not found, so an include that points the
# wrong way fails to compile. Each room sees its headers through a folder of
# the build that holds one link, NAME -> src/NAME. WHOLE rooms are used too,
# and linked whole: their files register themselves, so nothing names them.
# scripts/check-includes reads these lines to check the same directions.
function(ovrilla_room name)
  cmake_parse_arguments(R "" "" "SKIP;USES;WHOLE;LIBS" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/src/${name})
  set(view ${CMAKE_BINARY_DIR}/rooms/${name})
  if(NOT EXISTS ${view}/${name})
    file(MAKE_DIRECTORY ${view})
    file(CREATE_LINK ${dir} ${view}/${name} SYMBOLIC)
  endif()
  ovrilla_glob_sources(sources src/${name})
  foreach(skip IN LISTS R_SKIP)
    list(FILTER sources EXCLUDE REGEX "^${dir}/${skip}/")
  endforeach()
  set(target ovrilla_${name})
  set(uses)
  foreach(room IN LISTS R_USES)
    list(APPEND uses ovrilla_${room})
  endforeach()
  foreach(room IN LISTS R_WHOLE)
    list(APPEND uses "$<LINK_LIBRARY:WHOLE_ARCHIVE,ovrilla_${room}>")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${view})
    target_link_libraries(${target} PUBLIC ${uses} ${R_LIBS})
    ovrilla_warnings(${target})
  else()
    # A room without sources yet: its headers and its uses still pass on.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${view})
    target_link_libraries(${target} INTERFACE ${uses} ${R_LIBS})
  endif()
endfunction()

# ovrilla_layer(NAME [USES layer...] [LIBS lib...])
#
# One library per folder of src/runtime (target ovrilla_runtime_NAME), whose
# headers are included as "runtime/NAME/...". A layer sees its own headers and
# those of the layers it USES (and theirs, which lie lower still), nothing
# else: an include that points up a layer fails to compile.
function(ovrilla_layer name)
  cmake_parse_arguments(R "" "" "USES;LIBS" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/src/runtime/${name})
  set(view ${CMAKE_BINARY_DIR}/rooms/runtime-${name})
  if(NOT EXISTS ${view}/runtime/${name})
    file(MAKE_DIRECTORY ${view}/runtime)
    file(CREATE_LINK ${dir} ${view}/runtime/${name} SYMBOLIC)
  endif()
  ovrilla_glob_sources(sources src/runtime/${name})
  set(target ovrilla_runtime_${name})
  list(TRANSFORM R_USES PREPEND ovrilla_runtime_ OUTPUT_VARIABLE uses)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${view})
  target_link_libraries(${target} PUBLIC ${uses} ${R_LIBS})
  ovrilla_warnings(${target})
endfunction()
