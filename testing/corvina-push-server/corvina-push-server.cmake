# The launcher's UDP push server for its tests (started in the test's process).
add_library(qor_corvina_push_server STATIC ${CMAKE_CURRENT_LIST_DIR}/CorvinaPushServer.cpp
            ${CMAKE_CURRENT_LIST_DIR}/CorvinaPushServer.h)
target_include_directories(qor_corvina_push_server PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_corvina_push_server PUBLIC Threads::Threads)
