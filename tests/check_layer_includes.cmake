# The layers include downwards only: no file of a lower subsystem includes
# the headers of the subsystems above it (what a lower subsystem asks of a
# higher one goes through its services table, <subsystem>/<subsystem>_services.h).
#   cmake -DSRC_DIR=<src> -P check_layer_includes.cmake
# Fails naming every file and line that does.
if(NOT IS_DIRECTORY "${SRC_DIR}")
  message(FATAL_ERROR "SRC_DIR \"${SRC_DIR}\" is no folder")
endif()

# Each folder of src/ and the folders its files may not include.  The
# engine's libraries by the order they are built in: foundation, render,
# physics, world and scene, then sound and net.  The world and the scene are
# one library in two folders and include each other; what the renderer asks
# of the layers above it is its services table, what the world asks of the
# sound is the world's.
set(game_layers shell units control menus)
set(forbidden_foundation ${game_layers} render physics world scene sound net)
set(forbidden_render ${game_layers} physics world scene sound net)
set(forbidden_scene ${game_layers} sound net)
set(forbidden_physics ${game_layers} world scene sound net)
set(forbidden_world ${game_layers} sound net)
set(forbidden_sound ${game_layers} net)
set(forbidden_net ${game_layers})
set(forbidden_units control menus)
# Player control's pop-up menus are made of the menus' widgets, and it reads
# the shell's stats tables and mission record; the screens and the program
# it asks through its services table.
set(forbidden_control menus/screens menus/multiplayer menus/drawing shell/program shell/level)
set(checked foundation render scene physics world sound net units control)

set(found "")
foreach(folder IN LISTS checked)
  if(NOT IS_DIRECTORY "${SRC_DIR}/${folder}")
    message(FATAL_ERROR "no folder ${SRC_DIR}/${folder}")
  endif()
  file(GLOB_RECURSE files "${SRC_DIR}/${folder}/*.h" "${SRC_DIR}/${folder}/*.cpp" "${SRC_DIR}/${folder}/*.c")
  if(NOT files)
    message(FATAL_ERROR "no sources below ${SRC_DIR}/${folder}")
  endif()
  list(JOIN forbidden_${folder} "|" alternatives)
  set(pattern "^[ \t]*#[ \t]*include[ \t]*[\"<](${alternatives})/")
  foreach(file IN LISTS files)
    file(READ "${file}" text)
    if(NOT text MATCHES "#[ \t]*include[ \t]*[\"<](${alternatives})/")
      continue()
    endif()
    # Line by line, to name the line.  Semicolons would split the list.
    string(REPLACE ";" "\\;" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    file(RELATIVE_PATH name "${SRC_DIR}" "${file}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "${pattern}")
        string(STRIP "${line}" line)
        string(APPEND found "\n  ${name}:${number}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "files include the headers of a higher layer:${found}")
endif()
