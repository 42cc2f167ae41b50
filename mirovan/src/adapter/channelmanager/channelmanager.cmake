# The channel tests talk to the Node signalling test peer.
if(NOT TARGET qor_signalling_server)
  include(${CMAKE_SOURCE_DIR}/testing/signalling-server/signalling-server.cmake)
endif()
if(TARGET test_mirovan_src_adapter_channelmanager)
  target_link_libraries(test_mirovan_src_adapter_channelmanager PRIVATE qor_signalling_server)
endif()
