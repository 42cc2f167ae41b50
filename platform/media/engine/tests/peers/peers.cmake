# The second client of the device tests: an engine of its own on the machine's devices.
qor_add_media_peers(${CMAKE_CURRENT_LIST_DIR} test_platform_media_engine PEER_LIBS qor_media_engine Qt5::Gui)
target_include_directories(test_platform_media_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_include_directories(engine_device_peer PRIVATE ${CMAKE_CURRENT_LIST_DIR})
