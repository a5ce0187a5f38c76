# make_anims: the demo figure's animations (.prs, .aed and the .prb caches)
# from demo_data/anims.txt into ${HALBERD_DEMO_DATA}.  (The state-rule files
# of the data come from make_rules; the hand-written ones in demo_data/ are
# the tools' and the world library's test fixtures.)
file(GLOB make_anims_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(FILTER make_anims_sources EXCLUDE REGEX "make_anims_main\\.cpp$")
add_library(make_anims_lib STATIC ${make_anims_sources})
target_include_directories(make_anims_lib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
target_link_libraries(make_anims_lib PUBLIC halberd_units halberd_world halberd_scene halberd_render halberd_foundation)
add_executable(make_anims ${CMAKE_CURRENT_LIST_DIR}/make_anims_main.cpp)
target_link_libraries(make_anims PRIVATE make_anims_lib)
halberd_link_operators(make_anims)

# The outputs are named in the description: one "anim <name>" line per animation.
set(anims_source ${CMAKE_CURRENT_SOURCE_DIR}/demo_data/anims.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${anims_source})
file(STRINGS ${anims_source} anims_lines REGEX "^anim[ \t]+[^ \t]+")
set(anims_outputs)
foreach(line IN LISTS anims_lines)
  string(REGEX REPLACE "^anim[ \t]+([^ \t]+).*$" "\\1" name "${line}")
  list(APPEND anims_outputs ${HALBERD_DEMO_DATA}/${name}.prs ${HALBERD_DEMO_DATA}/${name}.aed
       ${HALBERD_DEMO_DATA}/${name}.prb)
endforeach()
add_custom_command(OUTPUT ${anims_outputs}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${HALBERD_DEMO_DATA}
                   COMMAND make_anims ${anims_source} - ${HALBERD_DEMO_DATA}
                   DEPENDS make_anims ${anims_source}
                   COMMENT "Making the demo animations in ${HALBERD_DEMO_DATA}")
halberd_demo_data(demo_anims ${anims_outputs})

# A figure's clips (demo_data/<figure>_anims.txt, on the figure's own
# skeleton) and one file per file of its alias table (demo_data/<figure>_aliases.txt,
# or the table ALIASES names); the files go into ${HALBERD_DEMO_DATA} (or its
# subfolder FOLDER), are listed in <name>_anims_outputs and made for the
# target demo_<name>_anims (the name is the figure's unless NAME gives one).
function(halberd_figure_anims figure comment)
  cmake_parse_arguments(ARG "" "ALIASES;FOLDER;NAME" "" ${ARGN})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/demo_data/${figure}_anims.txt)
  set(aliases ${CMAKE_CURRENT_SOURCE_DIR}/demo_data/${figure}_aliases.txt)
  if(ARG_ALIASES)
    set(aliases ${ARG_ALIASES})
  endif()
  set(folder ${HALBERD_DEMO_DATA})
  if(ARG_FOLDER)
    set(folder ${HALBERD_DEMO_DATA}/${ARG_FOLDER})
  endif()
  set(name ${figure})
  if(ARG_NAME)
    set(name ${ARG_NAME})
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source} ${aliases})
  file(STRINGS ${source} clip_lines REGEX "^anim[ \t]+[^ \t]+")
  file(STRINGS ${aliases} alias_lines REGEX "^[A-Z-]")
  set(outputs)
  foreach(line IN LISTS clip_lines)
    string(REGEX REPLACE "^anim[ \t]+([^ \t]+).*$" "\\1" clip "${line}")
    list(APPEND outputs ${folder}/${clip}.prs ${folder}/${clip}.aed ${folder}/${clip}.prb)
  endforeach()
  # An alias's file: its text as named (a ".prs" file, or a name without an
  # extension; a name with blanks is quoted), its events and its cache.
  foreach(line IN LISTS alias_lines)
    string(REGEX MATCH "^[^ \t]+[ \t]+(\"[^\"]*\"|[^ \t]+)" match "${line}")
    string(REPLACE "\"" "" file "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "\\.prs$" "" base "${file}")
    list(APPEND outputs "${folder}/${file}" "${folder}/${base}.aed" "${folder}/${base}.prb")
  endforeach()
  list(REMOVE_DUPLICATES outputs)
  add_custom_command(OUTPUT ${outputs}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                     COMMAND make_anims ${source} - ${folder} ${aliases}
                     DEPENDS make_anims ${source} ${aliases}
                     COMMENT "Making ${comment} in ${folder}")
  halberd_demo_data(demo_${name}_anims ${outputs})
  set(${name}_anims_outputs ${outputs} PARENT_SCOPE)
endfunction()

# The soldier's clips, for the skeleton of "GruntBoxMan", and one file per
# alias, the weapons' own animations among them.
halberd_figure_anims(soldier "the soldier's animations")

# The goat's clips on its own skeleton, named as the files its slots load
# (the tool checks that every alias names one of them).
halberd_figure_anims(goat "the goat's animations")

# The jeep's door clip on the jeep's skeleton, named as the file the first
# mission looks for.
halberd_figure_anims(jeep "the jeep's animations")

# The soldier's animations under the names the first mission's set-up
# registers them by, in the mission's own folder (some of its names differ
# from the units' table only in letter case).
halberd_figure_anims(soldier "the first mission's soldier animations"
                     ALIASES ${CMAKE_CURRENT_SOURCE_DIR}/demo_data/mission1/anim_aliases.txt FOLDER mission1
                     NAME mission1)
