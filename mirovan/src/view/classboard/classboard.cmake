# The board's tests enter real whiteboard rooms on the whiteboard test server.
if(TARGET test_mirovan_src_view_classboard)
  target_link_libraries(test_mirovan_src_view_classboard PRIVATE qor_whiteboard_server)
  add_dependencies(test_mirovan_src_view_classboard virovovu)
endif()
# Two built clients on displays of their own against every loopback peer of a class.
if(TARGET test_mirovan_src_view_classboard_e2e)
  target_link_libraries(test_mirovan_src_view_classboard_e2e PRIVATE qor_business_server qor_signalling_server
                        qor_whiteboard_server qor_media_relay qor_media_engine qor_e2e_client)
  add_dependencies(test_mirovan_src_view_classboard_e2e mirovan virovovu qor-screen-grab)
endif()
# Blackboard saves zip their pictures with QuaZip.
target_link_libraries(mirovan_lib PUBLIC QuaZip::QuaZip)
