# The loopback object store: a library the tests link.
add_library(qor_object_storage STATIC ${CMAKE_CURRENT_LIST_DIR}/ObjectStorage.cpp ${CMAKE_CURRENT_LIST_DIR}/ObjectStorage.h)
target_include_directories(qor_object_storage PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_object_storage PUBLIC qor_testpeers Qt5::Core Qt5::Network OpenSSL::Crypto)
