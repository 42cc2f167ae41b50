# The Node signalling test peer and the C++ helper that starts and drives it from a test or a
# benchmark. Its node_modules come from `npm ci` (scripts/common.sh).
add_library(qor_signalling_server STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SignallingServer.cpp ${CMAKE_CURRENT_LIST_DIR}/SignallingServer.h)
target_include_directories(qor_signalling_server PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(qor_signalling_server PRIVATE QOR_SIGNALLING_SERVER_DIR="${CMAKE_CURRENT_LIST_DIR}")
target_link_libraries(qor_signalling_server PUBLIC qor_testpeers)
