# Awareness in the units demo level: 100 soldiers a side in two facing ranks
# (the tree line's crowns between some of them) running their growth every
# frame and, within the scheduler's budget, their awareness update, senses
# and alertness: milliseconds a frame as a share of 16.7 ms (goal: under
# 1.5 ms), line casts a second, and the same number of bare line queries as
# the limit; and the same frame with every soldier thinking.
halberd_benchmark(units_awareness SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/units_awareness.cpp
                  ${PROJECT_SOURCE_DIR}/tests/units/units_loader_fixture.cpp
                  LIBS halberd_units halberd_shell halberd_world halberd_scene platform_d3d8 platform_win32)
add_dependencies(bench_units_awareness halberd_demo_data)
target_compile_definitions(bench_units_awareness PRIVATE UNITS_DATA_DIR="${CMAKE_BINARY_DIR}/data/")
