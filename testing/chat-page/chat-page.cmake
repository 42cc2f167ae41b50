# The class chat test page and its loopback page server, for the chat and member list tests.
set(QOR_CHAT_SOCKET_IO_CLIENT ${CMAKE_SOURCE_DIR}/mirovan/resources/chatscript/node_modules/socket.io-client/dist/socket.io.js)
add_library(qor_chat_page STATIC ${CMAKE_CURRENT_LIST_DIR}/ChatPageServer.cpp ${CMAKE_CURRENT_LIST_DIR}/ChatPageServer.h)
target_include_directories(qor_chat_page PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(qor_chat_page PRIVATE QOR_CHAT_PAGE_DIR="${CMAKE_CURRENT_LIST_DIR}"
  QOR_SOCKET_IO_CLIENT="${QOR_CHAT_SOCKET_IO_CLIENT}")
target_link_libraries(qor_chat_page PUBLIC qor_testpeers Qt5::Core Qt5::Network)
