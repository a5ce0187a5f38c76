# 10,000 quads a frame drawn through the device's vertex and pixel shaders and
# through one plain GLSL program of the same stages, in one run, with frames
# per second and the ratio.
halberd_benchmark(platform_d3d8_shaders SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform_d3d8_shaders.cpp
                  LIBS platform_d3d8 platform_d3dx8 platform_win32)
