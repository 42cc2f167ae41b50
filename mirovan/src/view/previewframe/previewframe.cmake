# The seat tests drive a teacher's and a student's client, each a classroom peer, over the
# Node signalling peer and the loopback business server.
if(NOT TARGET qor_business_server)
  include(${CMAKE_SOURCE_DIR}/testing/business-server/business-server.cmake)
endif()
if(NOT TARGET qor_signalling_server)
  include(${CMAKE_SOURCE_DIR}/testing/signalling-server/signalling-server.cmake)
endif()
include(${CMAKE_SOURCE_DIR}/testing/classroom-peer/classroom-peer.cmake)
if(TARGET test_mirovan_src_view_previewframe)
  target_link_libraries(test_mirovan_src_view_previewframe PRIVATE qor_business_server qor_signalling_server)
  add_dependencies(test_mirovan_src_view_previewframe classroom-peer)
endif()
