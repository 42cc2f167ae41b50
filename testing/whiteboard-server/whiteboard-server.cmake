# The whiteboard test peer: a library that tests link and a program for the demo stack.
add_library(qor_whiteboard_server STATIC
  ${CMAKE_CURRENT_LIST_DIR}/WhiteboardServer.cpp ${CMAKE_CURRENT_LIST_DIR}/WhiteboardServer.h)
target_include_directories(qor_whiteboard_server PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_whiteboard_server PUBLIC Qt5::Core Qt5::Network)

add_executable(qor-whiteboard-server ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(qor-whiteboard-server PRIVATE qor_whiteboard_server)
