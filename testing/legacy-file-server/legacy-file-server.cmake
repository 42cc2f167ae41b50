# The legacy file server peer of the legacy client's document transfer tests.
add_library(qor_legacy_file_server STATIC ${CMAKE_CURRENT_LIST_DIR}/LegacyFileServer.cpp ${CMAKE_CURRENT_LIST_DIR}/LegacyFileServer.h)
target_include_directories(qor_legacy_file_server PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_legacy_file_server PUBLIC Qt5::Core Qt5::Gui Qt5::Network)
