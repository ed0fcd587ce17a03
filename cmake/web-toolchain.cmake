# The web build's toolchain (scripts/web.sh): Debian's emscripten, whose em++ finds the JavaScript
# parser it runs on its output (node-acorn) only through NODE_PATH. The launchers hand NODE_PATH
# to every compile and link; the environment is set here for the configure step's own checks.
set(LEXIDECK_NODE_PATH "/usr/share/nodejs" CACHE PATH "Where node finds acorn for em++")
set(ENV{NODE_PATH} "${LEXIDECK_NODE_PATH}")

find_program(LEXIDECK_EMCC em++)
if(LEXIDECK_EMCC)
  get_filename_component(emcc_real "${LEXIDECK_EMCC}" REALPATH)
  get_filename_component(emscripten_root "${emcc_real}" DIRECTORY)
endif()
if(NOT EXISTS "${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
  set(emscripten_root "/usr/share/emscripten")
endif()
include("${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

set(CMAKE_C_COMPILER_LAUNCHER env "NODE_PATH=${LEXIDECK_NODE_PATH}")
set(CMAKE_CXX_COMPILER_LAUNCHER env "NODE_PATH=${LEXIDECK_NODE_PATH}")
set(CMAKE_C_LINKER_LAUNCHER env "NODE_PATH=${LEXIDECK_NODE_PATH}")
set(CMAKE_CXX_LINKER_LAUNCHER env "NODE_PATH=${LEXIDECK_NODE_PATH}")
