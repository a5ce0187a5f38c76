# The script function table driven over the units level: random slot numbers
# and arguments of every built slot (ids, indices and floats from the input,
# names null or text from the input, vectors always valid, arrays with their
# true length).  Seeds: the calls the units level's own plug-in (UnitsDemo)
# makes and a cut-scene's calls, recorded by the target itself when the
# build runs it with HALBERD_WRITE_SEEDS=<folder>.
halberd_fuzzer(shell_script_table SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell_script_table.cpp
               ${PROJECT_SOURCE_DIR}/tests/units/units_loader_fixture.cpp
               LIBS units_demo_script recording_script_table halberd_units halberd_shell halberd_world halberd_scene
                    platform_d3d8 SELF_SEEDS)
add_dependencies(fuzz_shell_script_table halberd_demo_data)
target_compile_definitions(fuzz_shell_script_table PRIVATE UNITS_DATA_DIR="${CMAKE_BINARY_DIR}/data/")
target_include_directories(fuzz_shell_script_table PRIVATE ${PROJECT_SOURCE_DIR}/bench)
