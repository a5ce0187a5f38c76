# The multiplayer level's stand-in mission plug-in: MP_Mission1.so beside the
# program, loaded by the name "MP_Mission1.dll".
include(${PROJECT_SOURCE_DIR}/cmake/halberd_plugin.cmake)
# The animation aliases it registers: every slot of the soldiers' shared list
# with its file (the same table the units level's plug-in is built with).
set(mp_mission1_generated ${CMAKE_CURRENT_BINARY_DIR}/mp_mission1_generated)
set(mp_mission1_alias_table ${mp_mission1_generated}/mp_mission1_aliases.inc)
add_custom_command(OUTPUT ${mp_mission1_alias_table}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${mp_mission1_generated}
                   COMMAND ${CMAKE_COMMAND} -DSHARED_LIST=${PROJECT_SOURCE_DIR}/tools/demo_data/soldier_aliases.txt
                           -DOUTPUT=${mp_mission1_alias_table} -P ${PROJECT_SOURCE_DIR}/missions/units_demo/make_aliases.cmake
                   DEPENDS ${PROJECT_SOURCE_DIR}/tools/demo_data/soldier_aliases.txt
                           ${PROJECT_SOURCE_DIR}/missions/units_demo/make_aliases.cmake
                   COMMENT "MP_Mission1's animation alias table")
add_custom_target(mp_mission1_alias_table DEPENDS ${mp_mission1_alias_table})
halberd_plugin(mp_mission1_plugin OUTPUT_NAME MP_Mission1 SOURCES ${CMAKE_CURRENT_LIST_DIR}/mp_mission1_plugin.c)
target_include_directories(mp_mission1_plugin PRIVATE ${mp_mission1_generated})
add_dependencies(mp_mission1_plugin mp_mission1_alias_table)
if(TARGET halberd)
  add_dependencies(halberd mp_mission1_plugin)
endif()
