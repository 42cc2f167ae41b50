# The business service's tests talk to the loopback business server; the transfer client's
# tests start a fake transfer program, built beside them as "transmission".
if(NOT TARGET qor_business_server)
  include(${CMAKE_SOURCE_DIR}/testing/business-server/business-server.cmake)
endif()
foreach(_qor_bt test_mirovan_src_adapter_business test_mirovan_src_adapter_business_uploader
        test_mirovan_src_adapter_business_voicerecorder)
  if(TARGET ${_qor_bt})
    target_link_libraries(${_qor_bt} PRIVATE qor_business_server)
  endif()
endforeach()

add_executable(transmission ${CMAKE_CURRENT_LIST_DIR}/transmission/tests/peers/transmission/main.cpp)
target_link_libraries(transmission PRIVATE mirovan_lib)
if(TARGET test_mirovan_src_adapter_business_transmission)
  add_dependencies(test_mirovan_src_adapter_business_transmission transmission)
endif()
