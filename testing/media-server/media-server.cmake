include_guard(GLOBAL)
# The loopback media file server of the player tests, with clips made by ffmpeg at test time.
add_library(qor_media_server STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MediaServer.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaServer.h
  ${CMAKE_CURRENT_LIST_DIR}/MediaClips.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaClips.h)
target_include_directories(qor_media_server PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_media_server PUBLIC Qt5::Core Qt5::Gui Threads::Threads GTest::gtest)
