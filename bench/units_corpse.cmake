# Corpses in the units demo level: making a corpse of a dead soldier (the
# frozen copy of its pose, placement, activation and the blood pool) against
# copying the same bytes of the soldier's node matrices and pose records
# alone (the limit); the ratio is printed.
halberd_benchmark(units_corpse SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/units_corpse.cpp
                  ${PROJECT_SOURCE_DIR}/tests/units/units_loader_fixture.cpp
                  LIBS halberd_units halberd_shell halberd_world halberd_scene platform_d3d8 platform_win32)
add_dependencies(bench_units_corpse halberd_demo_data)
target_compile_definitions(bench_units_corpse PRIVATE UNITS_DATA_DIR="${CMAKE_BINARY_DIR}/data/")
