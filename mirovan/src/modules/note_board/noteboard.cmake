# The note board's tests run on the real whiteboard library and the whiteboard test server.
if(TARGET test_mirovan_src_modules_note_board)
  target_link_libraries(test_mirovan_src_modules_note_board PRIVATE qor_whiteboard_server qor_business_server)
  add_dependencies(test_mirovan_src_modules_note_board virovovu)
endif()
