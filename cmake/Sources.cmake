# Sources are found by folder, so adding a file never means editing a list.

# Sets `out` to the sources in and below the given folders.
function(varnholt_sources out)
    list(TRANSFORM ARGN APPEND /*.cpp)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARGN})
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Sets `out` to the folders below the current one that hold sources, apart from the shared support code.
function(varnholt_program_folders out)
    file(GLOB_RECURSE folders RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS *.cpp)
    list(TRANSFORM folders REPLACE "/[^/]*$" "")
    list(REMOVE_DUPLICATES folders)
    list(FILTER folders EXCLUDE REGEX "^support")
    set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Makes `target` one of the things that the target `group` builds.
function(varnholt_add_to_group group target)
    if(NOT TARGET ${group})
        add_custom_target(${group})
    endif()
    add_dependencies(${group} ${target})
endfunction()
