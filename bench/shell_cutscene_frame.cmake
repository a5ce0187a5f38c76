# A cut-scene's frame on the units level (the game clock stopped, a movie
# camera moving along a track in the first viewport, the cinema bars up and
# 194 timed callbacks of the script armed on the real clock, a tenth of them
# firing each frame) against a play frame of the same level, and the
# scripting's own steps (the timed callbacks and the movie cameras) as a
# share of the cut-scene's frame.
halberd_benchmark(shell_cutscene_frame SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell_cutscene_frame.cpp
                  ${PROJECT_SOURCE_DIR}/tests/units/units_loader_fixture.cpp
                  LIBS halberd_units halberd_shell halberd_world halberd_scene platform_d3d8 platform_win32)
add_dependencies(bench_shell_cutscene_frame halberd_demo_data)
target_compile_definitions(bench_shell_cutscene_frame PRIVATE UNITS_DATA_DIR="${CMAKE_BINARY_DIR}/data/")
