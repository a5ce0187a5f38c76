# make_shaders: the shader files of start-up, assembled from the text under
# demo_data/shaders as demo_data/shaders.txt lists them, into
# ${HALBERD_DEMO_DATA}/shaders.
add_executable(make_shaders ${CMAKE_CURRENT_LIST_DIR}/make_shaders_main.cpp)
target_include_directories(make_shaders PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
target_link_libraries(make_shaders PRIVATE platform_d3dx8)
halberd_link_operators(make_shaders)

set(shaders_list ${CMAKE_CURRENT_SOURCE_DIR}/demo_data/shaders.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${shaders_list})
file(STRINGS ${shaders_list} shader_names REGEX "^[^#].*\\.[pv]so$")
file(GLOB shader_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/demo_data/shaders/*.[pv]sh)
set(shader_outputs)
foreach(name IN LISTS shader_names)
  list(APPEND shader_outputs ${HALBERD_DEMO_DATA}/shaders/${name})
endforeach()
add_custom_command(OUTPUT ${shader_outputs}
                   COMMAND make_shaders ${shaders_list} ${CMAKE_CURRENT_SOURCE_DIR}/demo_data/shaders
                           ${HALBERD_DEMO_DATA}/shaders
                   DEPENDS make_shaders ${shaders_list} ${shader_sources}
                   COMMENT "Assembling the shaders into ${HALBERD_DEMO_DATA}/shaders")
halberd_demo_data(demo_shaders ${shader_outputs})
