# The student peer of the ZEGO relay test: a classroom client of its own on mirovan's library.
include(${CMAKE_SOURCE_DIR}/testing/media-relay/media-relay.cmake)
if(NOT TARGET qor_signalling_server)
  include(${CMAKE_SOURCE_DIR}/testing/signalling-server/signalling-server.cmake)
endif()
qor_add_media_peers(${CMAKE_CURRENT_LIST_DIR} test_mirovan_src_adapter_zegoadapter
  PEER_LIBS qor_media_peer_loop mirovan_lib qor_gtest_main GTest::gtest)
target_link_libraries(test_mirovan_src_adapter_zegoadapter PRIVATE qor_signalling_server)
