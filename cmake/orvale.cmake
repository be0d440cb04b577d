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

# Each module folder compiles once into an object library (orvale_<name>_objects). The app links
# those objects themselves, every module it stands on, so it starts without loading the modules
# as shared objects and still holds every type: types register themselves from static
# initialisers in their own source files, which linking objects keeps (an archive would drop the
# ones nothing names). Tests, tools and benchmarks link the same objects as one shared library
# per module (orvale_<name>), so each test binary's link stays small.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_link_options(LINKER:--no-as-needed)

# Installed, the binary holds its modules and needs no library folder of its own (nor an RPATH,
# which the loader would search for every system library first).
include(GNUInstallDirs)

# Splits link items into the modules (orvale_*) and everything else.
function(orvale_split_links modules others)
  set(m)
  set(o)
  foreach(item ${ARGN})
    if(item MATCHES "^orvale_")
      list(APPEND m ${item})
    else()
      list(APPEND o ${item})
    endif()
  endforeach()
  set(${modules} ${m} PARENT_SCOPE)
  set(${others} ${o} PARENT_SCOPE)
endfunction()

# orvale_library(<name> SOURCES ... [PUBLIC ...] [PRIVATE ...])
# Makes the object library orvale_<name>_objects and the shared library orvale_<name> of its
# objects; headers are included as "engine/<folder>/x.h" from the source root. Sources and links
# added later go through orvale_library_sources and orvale_library_link, so both see them.
function(orvale_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(orvale_${name}_objects OBJECT ${ARG_SOURCES})
  target_include_directories(orvale_${name}_objects PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(orvale_${name}_objects PRIVATE ${ORVALE_WARNINGS})
  if(ORVALE_FUZZ AND name IN_LIST ORVALE_FUZZED_LIBRARIES)
    target_compile_options(orvale_${name}_objects PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  add_library(orvale_${name} SHARED)
  target_include_directories(orvale_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(orvale_${name} PRIVATE orvale_${name}_objects)
  set_property(GLOBAL APPEND PROPERTY ORVALE_LIBRARIES orvale_${name})
  orvale_library_link(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# orvale_library_sources(<name> <source>...): more sources for a module.
function(orvale_library_sources name)
  target_sources(orvale_${name}_objects PRIVATE ${ARGN})
endfunction()

# orvale_library_link(<name> [PUBLIC ...] [PRIVATE ...]): more links for a module. Its objects
# compile against the modules it names (their headers, never their objects); the shared library
# links them; the app's static link follows them (orvale_link_modules).
function(orvale_library_link name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  orvale_split_links(public_modules public_others ${ARG_PUBLIC})
  orvale_split_links(private_modules private_others ${ARG_PRIVATE})
  foreach(m ${public_modules} ${private_modules})
    # The module's headers and compile settings, and the system libraries they need.
    target_include_directories(orvale_${name}_objects PRIVATE
      $<TARGET_PROPERTY:${m},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(orvale_${name}_objects PRIVATE
      $<TARGET_PROPERTY:${m},INTERFACE_COMPILE_DEFINITIONS>)
    target_compile_options(orvale_${name}_objects PRIVATE
      $<TARGET_PROPERTY:${m},INTERFACE_COMPILE_OPTIONS>)
  endforeach()
  target_link_libraries(orvale_${name}_objects PUBLIC ${public_others} PRIVATE ${private_others})
  # The app's link (another folder) names them too.
  foreach(item ${public_others} ${private_others})
    if(TARGET ${item})
      get_target_property(imported ${item} IMPORTED)
      get_target_property(global ${item} IMPORTED_GLOBAL)
      if(imported AND NOT global)
        set_target_properties(${item} PROPERTIES IMPORTED_GLOBAL TRUE)
      endif()
    endif()
  endforeach()
  target_link_libraries(orvale_${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  set_property(GLOBAL APPEND PROPERTY ORVALE_MODULE_DEPS_orvale_${name} ${public_modules} ${private_modules})
  set_property(GLOBAL APPEND PROPERTY ORVALE_MODULE_SYSTEM_orvale_${name} ${public_others} ${private_others})
endfunction()

# orvale_link_modules(<target> <module>...): links the objects of the modules and of every module
# they stand on into <target>, with the system libraries they need; every type they define is
# registered in <target>. Call it after all modules are defined (src/ comes after them).
function(orvale_link_modules target)
  set(closure)
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending m)
    if(m IN_LIST closure OR NOT TARGET ${m})
      continue()
    endif()
    list(APPEND closure ${m})
    get_property(deps GLOBAL PROPERTY ORVALE_MODULE_DEPS_${m})
    list(APPEND pending ${deps})
  endwhile()
  foreach(m ${closure})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${m}_objects>)
    get_property(system GLOBAL PROPERTY ORVALE_MODULE_SYSTEM_${m})
    target_link_libraries(${target} PRIVATE ${system})
  endforeach()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  # Only the system libraries the modules call are loaded at start-up.
  target_link_options(${target} PRIVATE LINKER:--as-needed)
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

# orvale_link_every_module(<target>): links every module library defined so far, as the app holds
# every module: scene data may name a type of any of them, and each registers its types from static
# initialisers, so none may be dropped for want of a named symbol.
function(orvale_link_every_module target)
  get_property(libraries GLOBAL PROPERTY ORVALE_LIBRARIES)
  target_link_libraries(${target} PRIVATE ${libraries})
  target_link_options(${target} PRIVATE LINKER:--no-as-needed)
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
