# The H5 courseware's strokes are drawn back into real whiteboard rooms on the whiteboard test
# server.
if(TARGET test_mirovan_src_modules_cef_web_adapter)
  target_link_libraries(test_mirovan_src_modules_cef_web_adapter PRIVATE qor_whiteboard_server)
  # The pages' pixels are read from the view's surface, a widget of the browser engine.
  find_package(Qt5 REQUIRED COMPONENTS QuickWidgets)
  target_link_libraries(test_mirovan_src_modules_cef_web_adapter PRIVATE Qt5::QuickWidgets)
  add_dependencies(test_mirovan_src_modules_cef_web_adapter virovovu)
  # The update check starts the stand-in companion; the QtWebKit bridge, tested beside the CEF
  # one, loads its engine from beside the client's library.
  add_dependencies(test_mirovan_src_modules_cef_web_adapter companion_peer mirovan_webkit_engine)
endif()
