# The page's module, built with Emscripten from the same sources as the viewer: the native
# folders' own lists (each folder's CMakeLists.txt adds its sources with viewer_sources), of the
# host the rooms the page needs, and the browser front end in place of the window. The console
# fonts are converted by the native build's converter (VIEWER_FONT_CONVERT); scripts/build-web
# configures it and writes the page's folder.
if(NOT VIEWER_FONT_CONVERT)
  message(FATAL_ERROR "VIEWER_FONT_CONVERT must name the native build's tools/font_convert")
endif()
add_executable(font_convert IMPORTED)
set_target_properties(font_convert PROPERTIES IMPORTED_LOCATION ${VIEWER_FONT_CONVERT})

# One instruction-set level; one library per layer, as in the native build: the PC, the program
# over it, the host over both. The sources get the native build's warnings for src/
# (VIEWER_SOURCE_WARNINGS, errors under VIEWER_WERROR). Bulk memory makes memcpy and memmove of a
# length known only at run time one memory.copy instruction, which the browser does at native
# speed, instead of the C library's loop: the decoder's gathering of sub-blocks moves every byte of
# the image data once (an eighth of the page decoder's time without it).
set(VIEWER_VARIANTS "")
set(VIEWER_FLAGS_ -mbulk-memory)
foreach(layer pc program host)
  add_library(viewer_${layer} STATIC)
  target_include_directories(viewer_${layer} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(viewer_${layer} PUBLIC -fexceptions -O3 ${VIEWER_FLAGS_} PRIVATE ${VIEWER_SOURCE_WARNINGS})
endforeach()
target_link_libraries(viewer_program PUBLIC viewer_pc)
target_link_libraries(viewer_host PUBLIC viewer_program viewer_pc)

function(viewer_sources library)
  target_sources(viewer_${library} PRIVATE ${ARGN})
endfunction()
function(viewer_each_level code)
  set(v "")
  cmake_language(EVAL CODE "${code}")
endfunction()

foreach(dir base shell control files gif store display text pc)
  add_subdirectory(src/${dir})
endforeach()
foreach(room common options script output/png output/gif frontend/headless frontend/live frontend/web)
  add_subdirectory(src/host/${room})
endforeach()
# A list of one empty name is no list at all to foreach: what the video card's folder does for
# each level (link the fonts) is done once for this one.
target_link_libraries(viewer_pc PUBLIC viewer_fonts)
