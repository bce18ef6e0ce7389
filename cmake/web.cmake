# The web build: the engine, the game, the renderer and the view for WebAssembly through Debian's
# emscripten, with the browser as the platform (app/web/). Configured on its own with emcmake into
# its own folder (scripts/web-build does it); nothing here downloads a port.
#
# Header-only libraries come from the host's packages: only their own folders are handed to the
# compiler, so no host system header reaches the WebAssembly build.
set(WEB_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${WEB_HEADERS})
foreach(lib fmt nlohmann glm rapidjson)
  find_path(${lib}_HOST_DIR ${lib} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  if(NOT EXISTS ${WEB_HEADERS}/${lib})
    file(CREATE_LINK ${${lib}_HOST_DIR}/${lib} ${WEB_HEADERS}/${lib} SYMBOLIC)
  endif()
endforeach()

add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${WEB_HEADERS})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${WEB_HEADERS})
set(RAPIDJSON_INCLUDE_DIR ${WEB_HEADERS})
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${WEB_HEADERS})
# One thread: the browser's main loop. Work the engine posts to the main thread runs there.
add_library(Threads::Threads INTERFACE IMPORTED)

# What the browser build's C++ library lacks, in headers of our own.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/app/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension)

add_subdirectory(engine)
add_subdirectory(game)
add_subdirectory(app/web)
