# The video settings' tests keep a teacher's options on the loopback business server.
if(NOT TARGET qor_business_server)
  include(${CMAKE_SOURCE_DIR}/testing/business-server/business-server.cmake)
endif()
if(TARGET test_mirovan_src_setup)
  target_link_libraries(test_mirovan_src_setup PRIVATE qor_business_server)
endif()
