# Squads on the units demo level: 200 soldiers in 50 squads walking and
# keeping formation, a frame's share of 16.7 ms (mean and the worst of 600);
# route requests through the unit's RouteTo against the router alone.
halberd_benchmark(units_squads SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/units_squads.cpp
                  ${PROJECT_SOURCE_DIR}/tests/units/units_loader_fixture.cpp
                  LIBS halberd_units halberd_shell halberd_world halberd_scene platform_d3d8 platform_win32)
add_dependencies(bench_units_squads halberd_demo_data)
target_compile_definitions(bench_units_squads PRIVATE UNITS_DATA_DIR="${CMAKE_BINARY_DIR}/data/")
