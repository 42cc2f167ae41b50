# The legacy whiteboard test server: a library that tests link and a program for tests that must
# run it as a process of its own.
add_library(qor_legacy_whiteboard_server STATIC
  ${CMAKE_CURRENT_LIST_DIR}/LegacyWhiteboardServer.cpp ${CMAKE_CURRENT_LIST_DIR}/LegacyWhiteboardServer.h
  ${CMAKE_CURRENT_LIST_DIR}/LegacyWhiteboardProtocol.cpp ${CMAKE_CURRENT_LIST_DIR}/LegacyWhiteboardProtocol.h)
target_include_directories(qor_legacy_whiteboard_server PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_legacy_whiteboard_server PUBLIC Qt5::Core Qt5::Network OpenSSL::Crypto rizizi_client_proto)

add_executable(qor-legacy-whiteboard-server ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(qor-legacy-whiteboard-server PRIVATE qor_legacy_whiteboard_server)
