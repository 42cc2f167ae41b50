include_guard(GLOBAL)
# The loopback media relay: a library that tests link and a program for the demo stack.
add_library(qor_media_relay STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MediaRelay.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaRelay.h)
target_include_directories(qor_media_relay PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_media_relay PUBLIC Qt5::Core Qt5::Network)

add_executable(qor-media-relay ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(qor-media-relay PRIVATE qor_media_relay)
