# The H5 courseware's strokes are drawn back into real whiteboard rooms on the whiteboard test
# server.
if(TARGET test_mirovan_src_modules_cef_web_adapter)
  target_link_libraries(test_mirovan_src_modules_cef_web_adapter PRIVATE qor_whiteboard_server)
  add_dependencies(test_mirovan_src_modules_cef_web_adapter virovovu)
endif()
