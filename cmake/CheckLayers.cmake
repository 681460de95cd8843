# The layering rule, checked on every build before the engine and the game compile:
#  - nothing under Classes/ names SDL (the game reaches the window, sound and fonts only
#    through the engine);
#  - no engine file outside a module's sdl/ folder includes an SDL header or an sdl/
#    backend header (the engine library itself links no SDL).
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

if(problems)
  file(REMOVE "${STAMP}")
  message(FATAL_ERROR "layering: SDL belongs to the engine's sdl/ backend folders only; found:\n${problems}")
endif()
file(TOUCH "${STAMP}")
