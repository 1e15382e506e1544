# The page's module, built with Emscripten from the same sources as the viewer: every source of
# the program and the PC, the host's headless hooks, the window's key table and geometry, and the browser
# front end in place of the window. scripts/build-web configures it with the fonts the native
# build converted (VIEWER_FONTS_CPP) and writes the page's folder.
if(NOT VIEWER_FONTS_CPP)
  message(FATAL_ERROR "VIEWER_FONTS_CPP must name the console fonts the native build converted")
endif()
set(VIEWER_WARNINGS -Wall -Wextra -Werror)

file(GLOB VIEWER_WEB_PC CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/pc/*.cpp ${CMAKE_SOURCE_DIR}/src/pc/video/*.cpp ${CMAKE_SOURCE_DIR}/src/pc/video/cards/*.cpp)
file(GLOB VIEWER_WEB_PROGRAM CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/base/*.cpp ${CMAKE_SOURCE_DIR}/src/shell/*.cpp ${CMAKE_SOURCE_DIR}/src/control/*.cpp
  ${CMAKE_SOURCE_DIR}/src/files/*.cpp
  ${CMAKE_SOURCE_DIR}/src/gif/*.cpp ${CMAKE_SOURCE_DIR}/src/store/*.cpp ${CMAKE_SOURCE_DIR}/src/display/*.cpp
  ${CMAKE_SOURCE_DIR}/src/text/*.cpp)
set(VIEWER_WEB_HOST adler32.cpp break_signals.cpp gif_frame_pool.cpp gif_lzw.cpp gif_record.cpp gif_writer.cpp headless.cpp host_options.cpp key_help.cpp
  key_record.cpp key_script.cpp outputs.cpp quoted.cpp
  window_keys.cpp window_layout.cpp window_scale.cpp web_front.cpp web_keys.cpp web_png.cpp web_screen.cpp)
list(TRANSFORM VIEWER_WEB_HOST PREPEND ${CMAKE_SOURCE_DIR}/src/host/)

# One library per layer, as in the native build: the PC, the program over it, the host over both.
add_library(viewer_web_pc STATIC ${VIEWER_WEB_PC} ${VIEWER_FONTS_CPP})
add_library(viewer_web_program STATIC ${VIEWER_WEB_PROGRAM})
add_library(viewer_web_host STATIC ${VIEWER_WEB_HOST})
foreach(layer pc program host)
  target_include_directories(viewer_web_${layer} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(viewer_web_${layer} PUBLIC -fexceptions -O3 PRIVATE ${VIEWER_WARNINGS})
endforeach()
target_link_libraries(viewer_web_program PUBLIC viewer_web_pc)
target_link_libraries(viewer_web_host PUBLIC viewer_web_program viewer_web_pc)

# Asyncify lets a blocking wait give the browser its thread back; exceptions end the program.
set(VIEWER_WEB_LINK -fexceptions -O3 -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH
  -sENVIRONMENT=web -sFORCE_FILESYSTEM -sEXPORTED_RUNTIME_METHODS=ccall,FS,UTF8ToString,allocateUTF8 -sEXPORTED_FUNCTIONS=_malloc,_free)

add_executable(viewer_web ${CMAKE_SOURCE_DIR}/src/host/web_main.cpp)
target_compile_options(viewer_web PRIVATE ${VIEWER_WARNINGS})
target_link_libraries(viewer_web PRIVATE viewer_web_host)
target_link_options(viewer_web PRIVATE ${VIEWER_WEB_LINK})
set_target_properties(viewer_web PROPERTIES OUTPUT_NAME viewer SUFFIX .js)

# The decode benchmark (bench/decode_rate.cpp) as a module of its own, built as the page's is.
add_executable(decode_rate ${CMAKE_SOURCE_DIR}/bench/decode_rate.cpp)
target_compile_options(decode_rate PRIVATE ${VIEWER_WARNINGS})
target_link_libraries(decode_rate PRIVATE viewer_web_program)
target_link_options(decode_rate PRIVATE ${VIEWER_WEB_LINK})
target_link_options(decode_rate PRIVATE -sEXPORTED_RUNTIME_METHODS=FS,callMain -sEXPORTED_FUNCTIONS=_main)
set_target_properties(decode_rate PROPERTIES SUFFIX .js)
