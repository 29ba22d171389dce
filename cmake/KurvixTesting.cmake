# kurvix_add_test(NAME [XCB] SOURCES src... LIBS lib... [ARGS arg...])
# One Qt Test executable registered with CTest, offscreen. With XCB it is
# registered a second time as NAME_xcb (label "xcb"), run on a private X server
# with Qt's xcb platform: tests of shown windows and of the self-growing grid
# need the scroll-bar and resize events only a real display delivers. ARGS go to
# the program in both.
function(kurvix_add_test name)
  cmake_parse_arguments(ARG "XCB" "" "SOURCES;LIBS;ARGS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE KURVIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS offscreen)
  if(ARG_XCB)
    add_test(NAME ${name}_xcb COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-on-xvfb.sh $<TARGET_FILE:${name}> ${ARG_ARGS})
    set_tests_properties(${name}_xcb PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" LABELS xcb)
  endif()
endfunction()
