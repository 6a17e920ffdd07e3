# Warnings and sanitizers for every target of the project.
#
# Targets opt in with q3850c_target(<name>) so that imported libraries (GoogleTest, Qt)
# are never compiled with our warning set.

add_library(q3850c_build_options INTERFACE)
target_compile_options(q3850c_build_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(Q3850C_WERROR)
  target_compile_options(q3850c_build_options INTERFACE -Werror)
endif()

if(Q3850C_FUZZ)
  # Libraries linked into fuzz targets get coverage instrumentation too, or libFuzzer has
  # nothing to steer by.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(Q3850C_SANITIZE)
  # Sanitizers must cover every object that is linked together, so they are set for the
  # whole build rather than per target.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# q3850c_target(<target>): our warning set on one of our own targets.
function(q3850c_target target)
  target_link_libraries(${target} PRIVATE q3850c_build_options)
endfunction()

# q3850c_test(<name> SOURCES ... LIBS ...): one GoogleTest executable, registered with CTest.
function(q3850c_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  q3850c_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "Q3850C_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# q3850c_bench(<name> SOURCES ... LIBS ...): one Google Benchmark executable in bench/.
function(q3850c_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  q3850c_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# q3850c_fuzz(<name> SOURCES ... LIBS ...): one libFuzzer target in fuzz/ (clang only).
function(q3850c_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  q3850c_target(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
