# The browser build's libraries (scripts/build-web-libs) are static, and the SDL2
# satellites then export only their "-static" targets: the names the tree links are
# made aliases of them. HarfBuzz's package (pulled in by SDL2_ttf) links Threads::Threads
# without looking for it.
find_package(Threads REQUIRED)
foreach(lib SDL2 SDL2_image SDL2_ttf SDL2_mixer)
  find_package(${lib} CONFIG REQUIRED)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
  endif()
endforeach()
