# The student peer of the Agora relay test: an Agora client of its own on the SDK facade. The
# tests drive the facade's test control, so they link it too.
include(${CMAKE_SOURCE_DIR}/testing/media-relay/media-relay.cmake)
qor_add_media_peers(${CMAKE_CURRENT_LIST_DIR} test_mirovan_src_adapter_agoraadapter
  PEER_LIBS qor_media_peer_loop agora_rtc_sdk)
target_link_libraries(test_mirovan_src_adapter_agoraadapter PRIVATE agora_rtc_sdk)
