# The class script: the test build of the client (the client with the test control channel) and
# two or three of it holding one class on the local stack.
# The control channel every client's test build listens on.
add_library(qor_e2e_control STATIC ${CMAKE_CURRENT_LIST_DIR}/control/ControlChannel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control/ControlChannel.h)
target_include_directories(qor_e2e_control PUBLIC ${CMAKE_CURRENT_LIST_DIR}/control)
target_link_libraries(qor_e2e_control PUBLIC Qt5::Network)

add_executable(mirovan-e2e ${CMAKE_SOURCE_DIR}/mirovan/src/main.cpp ${CMAKE_CURRENT_LIST_DIR}/control/TestControl.cpp)
target_link_libraries(mirovan-e2e PRIVATE mirovan_lib qor_gldriver qor_media_engine qor_e2e_control)
# The QtWebKit engine is a module the client loads from its folder: without it the control page
# never loads and no class script gets past the join.
add_dependencies(mirovan-e2e mirovan_webkit_engine)

# A built client on a display of its own, as end-to-end tests run it.
add_library(qor_e2e_client STATIC ${CMAKE_CURRENT_LIST_DIR}/client/ClientProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client/ClientProcess.h)
target_include_directories(qor_e2e_client PUBLIC ${CMAKE_CURRENT_LIST_DIR}/client)
target_compile_definitions(qor_e2e_client PRIVATE QOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(qor_e2e_client PUBLIC qor_gtest_main Qt5::Gui Qt5::Network)
# How the tests read a client's log, without a client.
qor_add_test_folder(${CMAKE_CURRENT_LIST_DIR}/client/tests LIBS qor_e2e_client)

# The teacher's recorder in the class script.
include(${CMAKE_SOURCE_DIR}/testing/recorder-peer/recorder-peer.cmake)

qor_add_test_folder(${CMAKE_CURRENT_LIST_DIR}/tests LIBS qor_local_stack qor_e2e_client)
add_dependencies(test_testing_e2e mirovan-e2e virovovu qor-local-stack qor-screen-grab recorder-peer kestrun)

# The gather songs of the tools script come from the media server of the player tests.
include(${CMAKE_SOURCE_DIR}/testing/media-server/media-server.cmake)
target_link_libraries(test_testing_e2e PRIVATE qor_media_server)

# The read-along scored by the speech engine: the student's assessment pack is the speech engine
# tests' tone-phone pack, written by the pack writer's library.
target_link_libraries(test_testing_e2e PRIVATE voxpack_lib)
target_include_directories(test_testing_e2e PRIVATE ${CMAKE_SOURCE_DIR}/voxgrade/tests)

# The legacy client's test build and its classes.
include(${CMAKE_CURRENT_LIST_DIR}/tessaly/tessaly-e2e.cmake)
