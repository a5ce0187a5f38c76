# The units' whole world on the units demo level: 200 soldiers and 40
# vehicles (jeeps, tanks and helicopters under their physics, fixed guns), a
# frame's share of 16.7 ms (mean and the worst of 600); the vehicles' own
# step against the physics step of the same vehicles.
halberd_benchmark(units_world SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/units_world.cpp
                  ${PROJECT_SOURCE_DIR}/tests/units/units_loader_fixture.cpp
                  LIBS halberd_units halberd_shell halberd_world halberd_scene platform_d3d8 platform_win32)
add_dependencies(bench_units_world halberd_demo_data)
target_compile_definitions(bench_units_world PRIVATE UNITS_DATA_DIR="${CMAKE_BINARY_DIR}/data/")
