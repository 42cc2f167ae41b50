# The whiteboard host loads libvirovovu.so from the program's folder at run time: it compiles
# against the library's interface header only and makes sure the library is built beside it.
target_include_directories(mirovan_lib PUBLIC ${CMAKE_SOURCE_DIR}/virovovu/interface)
add_dependencies(mirovan_lib virovovu)

# The host's tests: the real library on the whiteboard test server, and two stand-ins named
# libvirovovu.so in folders of their own (one recording its configuration, one without DllInit).
if(TARGET test_mirovan_src_virovovu)
  foreach(_stub RecordingLibrary NoInitLibrary)
    add_library(virovovu_${_stub} SHARED ${CMAKE_CURRENT_LIST_DIR}/tests/stubs/${_stub}.cpp)
    set_target_properties(virovovu_${_stub} PROPERTIES OUTPUT_NAME virovovu CXX_VISIBILITY_PRESET hidden
                          LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/virovovu-stubs/${_stub})
    add_dependencies(test_mirovan_src_virovovu virovovu_${_stub})
  endforeach()
  target_compile_definitions(test_mirovan_src_virovovu PRIVATE
                             QOR_VIROVOVU_STUBS="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/virovovu-stubs")
  target_link_libraries(test_mirovan_src_virovovu PRIVATE qor_whiteboard_server qor_testpeers)
  add_dependencies(test_mirovan_src_virovovu virovovu)
endif()
if(TARGET test_mirovan_src_view_virovovuviews)
  target_link_libraries(test_mirovan_src_view_virovovuviews PRIVATE qor_whiteboard_server qor_business_server)
  add_dependencies(test_mirovan_src_view_virovovuviews virovovu)
endif()
