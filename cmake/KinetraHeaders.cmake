# The headers a user of the library needs: every header of physics/ and the
# platform's public ones, plus whatever those include of the project's own,
# followed to the end. The public headers inline parts of the step, so a few
# headers of physics/step/ belong to the set; the step's other internals do
# not, and neither does any source file.
#   kinetra_public_headers(OUT)  sets OUT to paths relative to the source tree
# The headers of kinetra_sdl (windows, text) are a set of their own; they
# include nothing of the project's but what kinetra installs.
set(KINETRA_PLATFORM_PUBLIC_HEADERS
  platform/display.h platform/draw.h platform/filesys.h platform/hooks.h platform/image.h
  platform/input.h platform/mathx.h platform/object.h platform/safe_file.h platform/stream.h
  platform/triangulate.h)
set(KINETRA_SDL_PUBLIC_HEADERS platform/text.h platform/window.h)

function(kinetra_public_headers out)
  file(GLOB physics_headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/physics/*.h)
  set(todo ${physics_headers} ${KINETRA_PLATFORM_PUBLIC_HEADERS})
  set(done "")
  while(todo)
    list(POP_FRONT todo header)
    if(header IN_LIST done)
      continue()
    endif()
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "a public header includes ${header}, which does not exist")
    endif()
    list(APPEND done ${header})
    # Re-run the closure when a header's includes change.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${header})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" included "${line}")
      list(APPEND todo ${included})
    endforeach()
  endwhile()
  list(SORT done)
  set(${out} ${done} PARENT_SCOPE)
endfunction()
