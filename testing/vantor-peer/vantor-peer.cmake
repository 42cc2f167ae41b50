# The action gateway of the client's proxy tests, copied as "vantor" into a test's application folder.
if(NOT TARGET vantor-peer)
  add_executable(vantor-peer ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(vantor-peer PRIVATE qor_win32 Qt5::Core)
endif()
