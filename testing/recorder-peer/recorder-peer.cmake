# The recorder program of the recording control's tests, copied under the names it plays.
if(NOT TARGET recorder-peer)
  add_executable(recorder-peer ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(recorder-peer PRIVATE qor_win32 Qt5::Core)
endif()
