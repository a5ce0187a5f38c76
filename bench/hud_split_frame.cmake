# The in-game frame on the units level at 800 x 600 on the software renderer
# with two split views (each with its HUD, radar and squad cards), against
# the same frame drawn as one view in the same run: the median frame's
# milliseconds (with the mean, the slowest tenth and the CPU time of all
# threads), draw calls, the overlays' share and the ratio; goals: two views
# under 16.7 ms, one view under 11 ms.
halberd_benchmark(hud_split_frame SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/hud_split_frame.cpp
                  LIBS halberd_shell platform_d3d8 platform_win32)
target_compile_definitions(bench_hud_split_frame PRIVATE HALBERD_GAME_DATA_DIR="${CMAKE_BINARY_DIR}/data/game")
