# Shared build helpers: one library per module folder, one test binary per module.

find_package(PkgConfig REQUIRED)

set(ORVALE_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ORVALE_WARNINGS -Wshadow=local)
endif()
if(ORVALE_WERROR)
  list(APPEND ORVALE_WARNINGS -Werror)
endif()

# The sanitizer build. Under clang it also checks float-to-integer conversions that overflow
# (g++ has no such check); `make test-asan` builds with clang for that reason.
if(ORVALE_SANITIZE)
  set(ORVALE_SANITIZERS address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    string(APPEND ORVALE_SANITIZERS ",float-cast-overflow")
    # The fuzz targets (fuzz/CMakeLists.txt) see coverage inside the engine libraries they drive;
    # only those carry it, so the tests and the app's modules build as they would without fuzzing.
    set(ORVALE_FUZZ ON)
    set(ORVALE_FUZZED_LIBRARIES core data render audio host input platform ui settings localization)
  endif()
  add_compile_options(-fsanitize=${ORVALE_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang 14's check of calls through mistyped function pointers makes its assembler fail on some
    # test files ("Cannot represent a difference across sections"); g++ has no such check either.
    add_compile_options(-fno-sanitize=function)
  endif()
  add_link_options(-fsanitize=${ORVALE_SANITIZERS})
endif()

# Modules are shared libraries: types register themselves with the type registry from static
# initialisers in their own source files, which a static archive would drop when nothing names them.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_link_options(LINKER:--no-as-needed)

# Installed, the libraries sit in <libdir>/orvale-play beside nothing else; the binary and each
# library find them from where they are (cmake/install.cmake has the rules).
include(GNUInstallDirs)
set(ORVALE_INSTALL_LIBDIR "${CMAKE_INSTALL_LIBDIR}/orvale-play")
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${ORVALE_INSTALL_LIBDIR};$ORIGIN")

# orvale_library(<name> SOURCES ... [PUBLIC ...] [PRIVATE ...])
# Makes the target orvale_<name>; headers are included as "engine/<folder>/x.h" from the source root.
function(orvale_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(orvale_${name} SHARED ${ARG_SOURCES})
  target_include_directories(orvale_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(orvale_${name} PRIVATE ${ORVALE_WARNINGS})
  target_link_libraries(orvale_${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  if(ORVALE_FUZZ AND name IN_LIST ORVALE_FUZZED_LIBRARIES)
    target_compile_options(orvale_${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVALE_LIBRARIES orvale_${name})
endfunction()

# What every test that runs the app gets: the headless host, and a cache folder of the build's own
# (pictures drawn once are kept there), so tests never write into the user's cache.
set(ORVALE_TEST_ENVIRONMENT "ORVALE_HEADLESS=1;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache")

# orvale_test(<name> SOURCES ... LIBS ...)
# A GoogleTest binary registered with CTest; tests run with the asset folder and a scratch data dir.
function(orvale_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ORVALE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ORVALE_ASSET_DIR="${ORVALE_ASSET_DIR}"
    ORVALE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVALE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ORVALE_TEST_ENVIRONMENT}")
endfunction()

# orvale_bench(<name> SOURCES ... LIBS ...)
function(orvale_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ORVALE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE ORVALE_ASSET_DIR="${ORVALE_ASSET_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
