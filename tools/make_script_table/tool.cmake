# make_script_table: the plug-in interface header and the program's script
# function table from src/shell/script/script_slots.txt (the rules that
# generate them are in src/shell/CMakeLists.txt, where the table is built).
# The slot list's reader is compiled once for this tool and make_recording_table.
add_library(script_slot_list STATIC ${CMAKE_CURRENT_LIST_DIR}/script_slot_list.cpp)
target_include_directories(script_slot_list PUBLIC ${CMAKE_CURRENT_LIST_DIR})
add_executable(make_script_table ${CMAKE_CURRENT_LIST_DIR}/make_script_table_main.cpp)
target_link_libraries(make_script_table PRIVATE script_slot_list)
halberd_link_operators(make_script_table)
