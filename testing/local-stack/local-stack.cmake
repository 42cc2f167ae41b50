include_guard(GLOBAL)
# The local stack: the loopback business, signalling and whiteboard servers and the media relay
# in one program, for a class held on one machine (scripts/run) and the tests that hold one; with
# --legacy also the legacy generation's servers (scripts/run legacy).
foreach(_peer business-server:qor_business_server signalling-server:qor_signalling_server
               whiteboard-server:qor_whiteboard_server media-relay:qor_media_relay chat-page:qor_chat_page)
  string(REPLACE ":" ";" _peer "${_peer}")
  list(GET _peer 0 _folder)
  list(GET _peer 1 _target)
  if(NOT TARGET ${_target})
    include(${CMAKE_SOURCE_DIR}/testing/${_folder}/${_folder}.cmake)
  endif()
endforeach()

# The legacy servers on their own, for the launcher's tests too.
add_library(qor_legacy_stack STATIC ${CMAKE_CURRENT_LIST_DIR}/LegacyStack.cpp ${CMAKE_CURRENT_LIST_DIR}/LegacyStack.h)
target_include_directories(qor_legacy_stack PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_legacy_stack PUBLIC qor_legacy_web_server qor_legacy_classroom_server qor_legacy_file_server
  qor_corvina_push_server Qt5::Core Qt5::Network)

add_library(qor_local_stack STATIC
  ${CMAKE_CURRENT_LIST_DIR}/LocalStack.cpp ${CMAKE_CURRENT_LIST_DIR}/LocalStack.h
  ${CMAKE_CURRENT_LIST_DIR}/localstack.qrc)
set_target_properties(qor_local_stack PROPERTIES AUTORCC ON)
target_include_directories(qor_local_stack PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_local_stack PUBLIC qor_business_server qor_signalling_server qor_whiteboard_server
  qor_media_relay qor_chat_page qor_document_host qor_legacy_stack Qt5::Core Qt5::Network)

add_executable(qor-local-stack ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(qor-local-stack PRIVATE qor_local_stack)

qor_add_test_folder(${CMAKE_CURRENT_LIST_DIR}/tests LIBS qor_local_stack)
add_dependencies(test_testing_local_stack qor-local-stack)
