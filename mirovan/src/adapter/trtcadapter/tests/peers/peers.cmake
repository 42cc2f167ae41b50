# The student peer of the TRTC relay test: a TRTC client of its own on the SDK facade.
include(${CMAKE_SOURCE_DIR}/testing/media-relay/media-relay.cmake)
qor_add_media_peers(${CMAKE_CURRENT_LIST_DIR} test_mirovan_src_adapter_trtcadapter
  PEER_LIBS qor_media_peer_loop liteav)
