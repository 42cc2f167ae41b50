# The board's tests enter real whiteboard rooms on the whiteboard test server.
if(TARGET test_mirovan_src_view_classboard)
  target_link_libraries(test_mirovan_src_view_classboard PRIVATE qor_whiteboard_server)
  add_dependencies(test_mirovan_src_view_classboard virovovu)
endif()
