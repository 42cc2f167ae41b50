# Peers of the RTC tests: every folder here is one small program.
include(${CMAKE_SOURCE_DIR}/testing/media-relay/media-relay.cmake)
qor_add_media_peers(${CMAKE_CURRENT_LIST_DIR} test_mirovan_src_adapter_qormediaadapter_rtc)
