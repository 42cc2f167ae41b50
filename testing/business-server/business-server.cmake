# The loopback business server: a library the tests and benchmarks link, and a program for
# scripts and the demo class. Its canned users and classes are business-data.json.
add_library(qor_business_server STATIC
  ${CMAKE_CURRENT_LIST_DIR}/BusinessServer.cpp ${CMAKE_CURRENT_LIST_DIR}/BusinessServer.h)
target_include_directories(qor_business_server PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(qor_business_server PRIVATE QOR_BUSINESS_SERVER_DIR="${CMAKE_CURRENT_LIST_DIR}")
target_link_libraries(qor_business_server PUBLIC Qt5::Core Qt5::Network)

add_executable(business-server ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(business-server PRIVATE qor_business_server)
