# Compiles one snippet twice with COMPILER: as written it must compile; with PLANTED defined it
# must fail, and the compiler's words must say why (EXPECT, a regular expression), so that a
# snippet broken for another reason (a typo, a header moved) does not pass for a caught fault.
set(flags -fsyntax-only -std=c++20 -Werror=unused-result -I${SOURCE_DIR}/src)
# The compiler runs without what the sanitizer pass preloads into the tests.
set(compile ${CMAKE_COMMAND} -E env --unset=LD_PRELOAD ${COMPILER} ${flags})

execute_process(COMMAND ${compile} ${SNIPPET} RESULT_VARIABLE clean OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT clean EQUAL 0)
  message(FATAL_ERROR "${SNIPPET} does not compile as written:\n${out}")
endif()

execute_process(COMMAND ${compile} -DPLANTED ${SNIPPET} RESULT_VARIABLE planted OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(planted EQUAL 0)
  message(FATAL_ERROR "${SNIPPET} compiles with its planted fault")
endif()
if(NOT out MATCHES "${EXPECT}")
  message(FATAL_ERROR "${SNIPPET} fails with its planted fault, but not as expected (${EXPECT}):\n${out}")
endif()
