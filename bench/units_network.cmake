# The soldiers' network traffic in the units demo level: soldier state
# messages written and read a second against copying the same bytes (the
# limit); the bits a second the host sends for 16 soldiers in a fight against
# a client's 64 kbit/s; the client step of 16 remote soldiers a frame.
halberd_benchmark(units_network SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/units_network.cpp
                  ${PROJECT_SOURCE_DIR}/tests/units/units_loader_fixture.cpp
                  LIBS halberd_units halberd_shell halberd_world halberd_scene halberd_net platform_d3d8 platform_win32)
add_dependencies(bench_units_network halberd_demo_data)
target_compile_definitions(bench_units_network PRIVATE UNITS_DATA_DIR="${CMAKE_BINARY_DIR}/data/")
