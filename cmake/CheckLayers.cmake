# The layering rule, checked on every build before the engine and the game compile:
#  - nothing under Classes/ names SDL (the game reaches the window, sound and fonts only
#    through the engine);
#  - no engine file outside a module's sdl/ folder includes an SDL header or an sdl/
#    backend header (the engine library itself links no SDL);
#  - the level's objects (Classes/terrain, runner, obstacles, scenery) include nothing of
#    game/: they reach the level through levels/LevelContext.h; the menus do not include
#    game/GameLayer.h (they may start a game scene);
#  - levels/ includes nothing of the game's other folders.
# Run as `cmake -DROOT=<source dir> -DSTAMP=<file> -P CheckLayers.cmake`; writes STAMP
# when the tree is clean and fails with every offending line otherwise.
set(problems "")

file(GLOB_RECURSE game_files LIST_DIRECTORIES false "${ROOT}/Classes/*")
foreach(f IN LISTS game_files)
  file(STRINGS "${f}" lines REGEX "SDL")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH rel "${ROOT}" "${f}")
    string(STRIP "${line}" line)
    string(APPEND problems "  ${rel}: ${line}\n")
  endforeach()
endforeach()

file(GLOB_RECURSE engine_files LIST_DIRECTORIES false "${ROOT}/engine/*.h" "${ROOT}/engine/*.cpp")
list(FILTER engine_files EXCLUDE REGEX "/sdl/")
foreach(f IN LISTS engine_files)
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]*([Ss][Dd][Ll])")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH rel "${ROOT}" "${f}")
    string(APPEND problems "  ${rel}: ${line}\n")
  endforeach()
endforeach()

set(include_problems "")
# check_includes(<folder under Classes/> <regex of the forbidden included path>)
function(check_includes folder forbidden)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${ROOT}/Classes/${folder}/*.h" "${ROOT}/Classes/${folder}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${forbidden})")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH rel "${ROOT}" "${f}")
      string(STRIP "${line}" line)
      string(APPEND include_problems "  ${rel}: ${line}\n")
    endforeach()
  endforeach()
  set(include_problems "${include_problems}" PARENT_SCOPE)
endfunction()
foreach(folder IN ITEMS terrain runner obstacles scenery)
  check_includes(${folder} "game/")
endforeach()
check_includes(menus "game/GameLayer\\.h")
check_includes(levels "(app|game|terrain|runner|obstacles|scenery|menus|services|JniInterface)/")

if(problems OR include_problems)
  file(REMOVE "${STAMP}")
  set(message "")
  if(problems)
    string(APPEND message "layering: SDL belongs to the engine's sdl/ backend folders only; found:\n${problems}")
  endif()
  if(include_problems)
    string(APPEND message "layering: the level's objects include levels/, never game/, and levels/ nothing of the game; found:\n${include_problems}")
  endif()
  message(FATAL_ERROR "${message}")
endif()
file(TOUCH "${STAMP}")
