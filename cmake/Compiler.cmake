# How everything is compiled and linked.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# The build tree is laid out like an installation, so the libraries find their resources the same way in both.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR})
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

# -fPIC for programs too: a precompiled header only serves sources built with the same flags.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers -fPIC -fno-semantic-interposition)
if(VARNHOLT_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
endif()

if(VARNHOLT_SANITIZERS)
    add_compile_options(-fsanitize=${VARNHOLT_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VARNHOLT_SANITIZERS})
endif()
if(NOT VARNHOLT_POOLS)
    add_compile_definitions(VARNHOLT_NO_POOLS)
endif()
if(VARNHOLT_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Classes register themselves when their library is loaded, so a library is needed even if no symbol of it is named.
add_link_options(LINKER:--no-as-needed)

# lld, not mold: mold 1.10 gives thread-local variables without initial values (.tbss) an address just below the first
# section that is read-only after relocation and starts that segment there, outside every loaded segment. Where that
# section begins a page, the page below is not mapped, the loader cannot protect it and the program does not start, so
# any change in the size of a program could stop it.
find_program(VARNHOLT_LLD ld.lld)
if(VARNHOLT_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Paths are made relative to the source folder, so that several checkouts share one cache. The cache keeps its check of
# headers newer than the compilation: a header edited while a source compiles would otherwise leave the object of its
# old text under the hash of its new one, for every checkout.
find_program(VARNHOLT_CCACHE ccache)
if(VARNHOLT_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 CCACHE_INODECACHE=1
        CCACHE_SLOPPINESS=pch_defines,time_macros ${VARNHOLT_CCACHE})
endif()

# Only standard headers are precompiled: they never change, and parsing them is most of the cost of a source.
set(VARNHOLT_STANDARD_HEADERS
    <algorithm> <array> <atomic> <cstdint> <cstring> <deque> <functional> <list> <map> <memory> <mutex> <optional>
    <ostream> <set> <span> <string> <string_view> <unordered_map> <unordered_set> <utility> <variant> <vector>)
