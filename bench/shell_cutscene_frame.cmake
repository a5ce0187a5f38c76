# A cut-scene's frame on the units demo as the program runs it (its own
# plug-in's opening cut-scene: the game clock stopped, movie camera shots
# posted through timed callbacks, the letterbox up) against a play frame of
# the same level once the cut-scene has finished, and the scripting's own
# steps (the timed callbacks and the movie cameras) as a share of the
# cut-scene's frame.
halberd_benchmark(shell_cutscene_frame SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell_cutscene_frame.cpp
                  LIBS halberd_shell platform_d3d8 platform_win32)
add_dependencies(bench_shell_cutscene_frame halberd_demo_data units_demo_plugin)
target_compile_definitions(bench_shell_cutscene_frame PRIVATE HALBERD_GAME_DATA_DIR="${CMAKE_BINARY_DIR}/data/game"
                           HALBERD_PLUGIN_DIR="${CMAKE_BINARY_DIR}")
