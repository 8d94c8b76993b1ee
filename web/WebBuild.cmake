# The browser build (emcmake cmake ...; scripts/web does it). The game's CMakeLists names its
# outside libraries by their imported targets; here they are made from SDL2 and
# Bullet built for the browser (web/deps.sh, VR_WEB_DEPS) and from the header-only libraries of
# the host's Debian packages.
set(VR_WEB_DEPS "" CACHE PATH "Folder web/deps.sh installed SDL2 and Bullet in")
if(NOT EXISTS "${VR_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "VR_WEB_DEPS must name the folder web/deps.sh prints (got '${VR_WEB_DEPS}')")
endif()

# The host's /usr/include holds its own C library too, so only the folders of the header-only
# libraries are let in, through links.
set(VR_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${VR_HOST_HEADERS})
foreach(dir glm nlohmann)
  if(NOT EXISTS ${VR_HOST_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${VR_HOST_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()

function(vr_web_target name)
  cmake_parse_arguments(T "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${T_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${T_LIBS}")
endfunction()

vr_web_target(PkgConfig::SDL2 INCLUDES ${VR_WEB_DEPS}/include/SDL2
  LIBS ${VR_WEB_DEPS}/lib/libSDL2.a)
vr_web_target(PkgConfig::BULLET INCLUDES ${VR_WEB_DEPS}/include/bullet
  LIBS "${VR_WEB_DEPS}/lib/libBulletDynamics.a;${VR_WEB_DEPS}/lib/libBulletCollision.a;${VR_WEB_DEPS}/lib/libLinearMath.a")
# WebGL 2 is the browser's GLES 3; emscripten brings the headers and the library.
vr_web_target(PkgConfig::GLES)
vr_web_target(PkgConfig::EGL)
add_library(vr_stb_parts STATIC ${CMAKE_SOURCE_DIR}/web/StbParts.c)
target_include_directories(vr_stb_parts PUBLIC /usr/include/stb)
target_compile_options(vr_stb_parts PRIVATE -w)
vr_web_target(PkgConfig::STB LIBS vr_stb_parts)
vr_web_target(glm::glm INCLUDES ${VR_HOST_HEADERS})
vr_web_target(nlohmann_json::nlohmann_json INCLUDES ${VR_HOST_HEADERS})

# Content failures are exceptions caught at the behaviour's boundary; the browser build keeps
# them (emscripten leaves catching off by default), as WebAssembly's own exceptions: emscripten's
# older JavaScript ones route every call that may throw through a JavaScript wrapper, which is
# larger and slower.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# The page downloads all of the code before the first frame, so it is built for size, as one
# unit at link time (after the build type's -O3, so these win). No fast maths: the browser's
# runs must match the desktop's.
set(VR_WEB_OPT -Oz CACHE STRING "Optimisation level of the browser build (-Oz: smallest)")
add_compile_options(${VR_WEB_OPT} -flto)
add_link_options(${VR_WEB_OPT} -flto)

# The content is packed at /content, the font at its Debian path.
set(VR_CONTENT_DIR /content)

function(vr_web_executable target)
  set(font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  # The page is our own (web/index.html); emscripten writes the script, the wasm and the data.
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  # An object of the executable itself, so that it comes before SDL's library (web/SdlTrims.c).
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/web/SdlTrims.c)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/web/SdlTrims.c PROPERTIES
    INCLUDE_DIRECTORIES ${VR_WEB_DEPS}/include/SDL2 SKIP_UNITY_BUILD_INCLUSION ON)
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy_if_different
    ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_BINARY_DIR}/index.html)
  # The app's manifest; scripts/web adds the icons and the versioned service worker.
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy_if_different
    ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest)
  target_link_options(${target} PRIVATE
    -sUSE_SDL=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    # SDL's audio and timers call these from JS (emscripten's own SDL port adds them too).
    # (from a file: their names start with a "$" that the shell would take).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sFORCE_FILESYSTEM=1 -lidbfs.js
    # Only a page runs it (no Node, no worker); WebGL 2's own features are all the renderer
    # uses, so none of the extensions is switched on at start-up (each costs the start a call
    # into the browser), and the script leaves error keeping to WebGL.
    -sENVIRONMENT=web -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sGL_TRACK_ERRORS=0
    # The page calls into the game by name (vr_page_key: a remote's keys).
    -sEXPORTED_RUNTIME_METHODS=ccall
    # Emscripten's small allocator (a few KB less than dlmalloc; the game allocates little per
    # frame), the optimiser's size passes run until they change nothing more, and the browser's
    # own text decoder without a fallback in the script.
    -sMALLOC=emmalloc "-sBINARYEN_EXTRA_PASSES=-Oz,--converge" -sTEXTDECODER=2
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${font}@${font}"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js")
  # The closure compiler (scripts/setup-web keeps its Java build under the user's cache folder)
  # drops the parts of emscripten's script that the game never calls and shortens the names
  # inside it, a third of the script. The names the C++'s own JavaScript calls on Module are
  # kept (web/closure-externs.js); pre.js writes its names in quotes, which are kept as well.
  set(cache $ENV{XDG_CACHE_HOME})
  if(NOT cache)
    set(cache $ENV{HOME}/.cache)
  endif()
  set(VR_CLOSURE_JAR
    ${cache}/volley-run/closure-compiler-20220104/node_modules/google-closure-compiler-java/compiler.jar
    CACHE FILEPATH "The closure compiler's jar (scripts/setup-web installs it)")
  find_program(VR_JAVA java)
  if(EXISTS "${VR_CLOSURE_JAR}" AND VR_JAVA)
    target_link_options(${target} PRIVATE --closure 1
      --closure-args=--externs=${CMAKE_SOURCE_DIR}/web/closure-externs.js)
    set_target_properties(${target} PROPERTIES RULE_LAUNCH_LINK
      "${CMAKE_COMMAND} -E env EM_CLOSURE_COMPILER=${CMAKE_SOURCE_DIR}/web/closure-compiler VR_CLOSURE_JAR=${VR_CLOSURE_JAR}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
      ${CMAKE_SOURCE_DIR}/web/closure-externs.js)
  else()
    message(STATUS "No closure compiler (scripts/setup-web installs it): the script stays larger")
  endif()
  # Emscripten only strips the script's spaces without a closure compiler; terser also shortens
  # its local names (the page's own names and Module's fields, which other scripts reach, stay).
  find_program(VR_TERSER terser)
  if(VR_TERSER)
    add_custom_command(TARGET ${target} POST_BUILD COMMAND ${CMAKE_COMMAND} -E env
      NODE_PATH=/usr/share/nodejs ${VR_TERSER} $<TARGET_FILE:${target}> --compress --mangle
      -o $<TARGET_FILE:${target}>)
  endif()
  # A changed content file is packed again.
  file(GLOB_RECURSE content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${content})
endfunction()
