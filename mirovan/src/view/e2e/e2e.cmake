# The client end to end on a private display: the loopback business server, the Node
# signalling peer and the stand-in updater beside the built client.
if(TARGET test_mirovan_src_view_e2e)
  target_link_libraries(test_mirovan_src_view_e2e PRIVATE qor_business_server qor_signalling_server)
  add_dependencies(test_mirovan_src_view_e2e mirovan tovrin_stub)
endif()
