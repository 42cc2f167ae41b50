# The stand-in uploader of the log reporter tests, built under two names: the restart test ends
# one running process of its uploader's name, which must never be another test's uploader.
file(GLOB _qor_kestrun_fake_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/kestrun_fake/*.cpp)
foreach(_qor_kestrun_fake kestrun_fake kestrun_fake_restart)
  add_executable(${_qor_kestrun_fake} ${_qor_kestrun_fake_sources})
  target_link_libraries(${_qor_kestrun_fake} PRIVATE mirovan_lib)
endforeach()
