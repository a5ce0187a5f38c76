# Saved games: the checks, the header's application and the restore.  Seeds:
# games the game's own writer saves on the units level (shell_seeds starts
# the level headless in a copy of the game's data folder and plays a little).
halberd_fuzzer(shell_saved_game SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell_saved_game.cpp LIBS halberd_shell)
halberd_fuzz_seed_writer(shell_seeds
                         SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/seeds/shell_seeds.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/shell/program/carried_items_fixture.cpp
                         LIBS halberd_shell)
target_compile_definitions(shell_seeds PRIVATE HALBERD_GAME_DATA_DIR="${CMAKE_BINARY_DIR}/data/game"
                           HALBERD_PLUGIN_DIR="$<TARGET_FILE_DIR:units_demo_plugin>")
# The level's data and the demo's plug-in are there before the writer runs.
add_dependencies(shell_seeds halberd_demo_data units_demo_plugin)
