# The Node legacy classroom peer (gate and registration server; Node built-ins only) and the C++
# helper that starts and drives it from a test or a benchmark.
add_library(qor_legacy_classroom_server STATIC
  ${CMAKE_CURRENT_LIST_DIR}/LegacyClassroomServer.cpp ${CMAKE_CURRENT_LIST_DIR}/LegacyClassroomServer.h)
target_include_directories(qor_legacy_classroom_server PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(qor_legacy_classroom_server PRIVATE QOR_LEGACY_CLASSROOM_SERVER_DIR="${CMAKE_CURRENT_LIST_DIR}")
target_link_libraries(qor_legacy_classroom_server PUBLIC qor_testpeers)
