# The shader token reader and translator of the render device, and the shader
# assembler.  Seeds: the game's shader files the shader tool makes, and the
# assembler text it makes them from.
file(STRINGS ${PROJECT_SOURCE_DIR}/tools/demo_data/shaders.txt fuzz_shader_names REGEX "^[^#].*\\.[pv]so$")
set(fuzz_shader_files)
foreach(name IN LISTS fuzz_shader_names)
  list(APPEND fuzz_shader_files ${CMAKE_BINARY_DIR}/data/shaders/${name})
endforeach()
halberd_fuzzer(d3d8_shader_tokens SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform_shader_tokens.cpp LIBS platform_d3d8
               SEEDS ${fuzz_shader_files} SEEDS_FROM demo_shaders)
file(GLOB fuzz_shader_sources ${PROJECT_SOURCE_DIR}/tools/demo_data/shaders/*.[pv]sh)
halberd_fuzzer(d3dx8_shader_assembler SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform_shader_assembler.cpp
               LIBS platform_d3dx8 DICT ${CMAKE_CURRENT_SOURCE_DIR}/d3dx8_shader_assembler.dict
               SEEDS ${fuzz_shader_sources})
