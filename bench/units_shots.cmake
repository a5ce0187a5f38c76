# Rifle rounds over the units demo level: TraceShot's projectiles flown out
# through the effect pool, rounds a second, against the world's line query
# over the same segments (the limit), as a ratio.
halberd_benchmark(units_shots SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/units_shots.cpp
                  ${PROJECT_SOURCE_DIR}/tests/units/units_loader_fixture.cpp
                  LIBS halberd_units halberd_shell halberd_world halberd_scene platform_d3d8 platform_win32)
add_dependencies(bench_units_shots halberd_demo_data)
target_compile_definitions(bench_units_shots PRIVATE UNITS_DATA_DIR="${CMAKE_BINARY_DIR}/data/")
