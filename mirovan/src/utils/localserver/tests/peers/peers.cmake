# Peer programs for the local-socket and local command tests: each folder under peers/ is one
# program beside the tests, started by them as the other side of a connection.
file(GLOB _qor_ls_peers LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*)
foreach(_p ${_qor_ls_peers})
  if(IS_DIRECTORY ${_p})
    get_filename_component(_pn ${_p} NAME)
    file(GLOB _ps CONFIGURE_DEPENDS ${_p}/*.cpp)
    add_executable(${_pn} ${_ps})
    target_link_libraries(${_pn} PRIVATE mirovan_lib)
  endif()
endforeach()
# Built with the tests that start them, so a build of a test program alone can run its tests.
add_dependencies(test_mirovan_src_utils_localserver localsocket_peer)
add_dependencies(test_mirovan_src_utils_zserver zcommand_peer)
