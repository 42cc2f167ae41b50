# The control page of the page carrier and its scripts, with the socket.io client's browser
# bundle taken from node_modules (npm ci in this folder; scripts/common.sh does it), compiled
# into the client's resources.
set(QOR_CONTROL_PAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/webroot-dev/assets/namespace)
set(QOR_SOCKET_IO_CLIENT ${CMAKE_CURRENT_LIST_DIR}/node_modules/socket.io-client/dist/socket.io.js)
if(NOT EXISTS ${QOR_SOCKET_IO_CLIENT})
  message(FATAL_ERROR "The socket.io client is missing: run `npm ci` in ${CMAKE_CURRENT_LIST_DIR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/chatscript.qrc.in ${CMAKE_CURRENT_BINARY_DIR}/chatscript.qrc @ONLY)
target_sources(mirovan_lib PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/chatscript.qrc)
