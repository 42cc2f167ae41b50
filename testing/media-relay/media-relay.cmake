include_guard(GLOBAL)
# The loopback media relay: a library that tests link and a program for the demo stack.
add_library(qor_media_relay STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MediaRelay.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaRelay.h)
target_include_directories(qor_media_relay PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_media_relay PUBLIC Qt5::Core Qt5::Network)

add_executable(qor-media-relay ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(qor-media-relay PRIVATE qor_media_relay)

# The READY/SEEN loop of every media test peer, and the QorMedia peers' frame around it:
# arguments, SDK start and relay.
add_library(qor_media_peer_loop STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MediaPeerLoop.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaPeerLoop.h)
target_include_directories(qor_media_peer_loop PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_media_peer_loop PUBLIC qor_media_engine Qt5::Core)
add_library(qor_media_peer STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MediaPeer.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaPeer.h)
target_include_directories(qor_media_peer PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_media_peer PUBLIC qor_media_peer_loop QorMedia Qt5::Core)

# The tests' side of a peer: its process, its READY and SEEN lines.
add_library(qor_media_peer_process STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MediaPeerProcess.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaPeerProcess.h)
target_include_directories(qor_media_peer_process PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_media_peer_process PUBLIC qor_gtest_main Qt5::Core)

# Every folder under dir is one media test peer, built before test_target, whose tests start it
# beside the relay they link. Peers link the QorMedia frame, or the libraries after PEER_LIBS
# (a vendor peer with the loop alone).
function(qor_add_media_peers dir test_target)
  cmake_parse_arguments(ARG "" "" "PEER_LIBS" ${ARGN})
  if(NOT ARG_PEER_LIBS)
    set(ARG_PEER_LIBS qor_media_peer)
  endif()
  file(GLOB _peers LIST_DIRECTORIES true CONFIGURE_DEPENDS ${dir}/*)
  foreach(_p ${_peers})
    if(IS_DIRECTORY ${_p})
      get_filename_component(_pn ${_p} NAME)
      file(GLOB _ps CONFIGURE_DEPENDS ${_p}/*.cpp)
      add_executable(${_pn} ${_ps})
      target_link_libraries(${_pn} PRIVATE ${ARG_PEER_LIBS})
      add_dependencies(${test_target} ${_pn})
    endif()
  endforeach()
  target_link_libraries(${test_target} PRIVATE qor_media_relay qor_media_peer_process)
endfunction()
