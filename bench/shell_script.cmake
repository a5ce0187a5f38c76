# Script calls over the units level: a million mixed calls of slots 46-275
# through the table, half with ids of the level's objects and half with
# stale ones; and the id look-up inside them against absl::flat_hash_map over
# the same ids (Debian's libabsl-dev, used by this benchmark only).
find_package(absl QUIET)
if(absl_FOUND)
  halberd_benchmark(shell_script SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell_script.cpp
                    ${PROJECT_SOURCE_DIR}/tests/units/units_loader_fixture.cpp
                    LIBS halberd_units halberd_shell halberd_world halberd_scene platform_d3d8 platform_win32
                         absl::flat_hash_map absl::hash)
  add_dependencies(bench_shell_script halberd_demo_data)
  target_compile_definitions(bench_shell_script PRIVATE UNITS_DATA_DIR="${CMAKE_BINARY_DIR}/data/")
else()
  message(STATUS "bench_shell_script needs libabsl-dev (tools/install-deps.sh bench)")
endif()
