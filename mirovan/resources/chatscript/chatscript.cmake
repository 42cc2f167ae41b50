# The control page of the page carrier and its scripts, with the socket.io client's browser
# bundle taken from node_modules (npm ci in this folder; scripts/common.sh does it), compiled
# into the client's resources.
if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/node_modules/socket.io-client/dist/socket.io.js)
  message(FATAL_ERROR "The socket.io client is missing: run `npm ci` in ${CMAKE_CURRENT_LIST_DIR}")
endif()
target_sources(mirovan_lib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/chatscript.qrc)
