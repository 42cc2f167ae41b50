# The video settings' tests keep a teacher's options on the loopback business server; the
# remote device check runs between classroom peers on the Node signalling peer.
if(NOT TARGET qor_business_server)
  include(${CMAKE_SOURCE_DIR}/testing/business-server/business-server.cmake)
endif()
if(NOT TARGET qor_signalling_server)
  include(${CMAKE_SOURCE_DIR}/testing/signalling-server/signalling-server.cmake)
endif()
include(${CMAKE_SOURCE_DIR}/testing/classroom-peer/classroom-peer.cmake)
if(TARGET test_mirovan_src_setup)
  target_link_libraries(test_mirovan_src_setup PRIVATE qor_business_server qor_signalling_server)
  add_dependencies(test_mirovan_src_setup classroom-peer)
endif()
