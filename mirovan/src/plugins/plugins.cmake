# The class-kind tests ask the loopback business server for large and small class groups.
if(NOT TARGET qor_business_server)
  include(${CMAKE_SOURCE_DIR}/testing/business-server/business-server.cmake)
endif()
if(TARGET test_mirovan_src_plugins)
  target_link_libraries(test_mirovan_src_plugins PRIVATE qor_business_server)
endif()
