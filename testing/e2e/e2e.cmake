# The class script: the test build of the client (the client with the test control channel) and
# two of it, a teacher and a student, holding one class on the local stack.
add_executable(mirovan-e2e ${CMAKE_SOURCE_DIR}/mirovan/src/main.cpp ${CMAKE_CURRENT_LIST_DIR}/control/TestControl.cpp)
target_link_libraries(mirovan-e2e PRIVATE mirovan_lib qor_media_engine)

qor_add_test_folder(${CMAKE_CURRENT_LIST_DIR}/tests LIBS qor_local_stack)
target_compile_definitions(test_testing_e2e PRIVATE QOR_XVFB_WRAPPER="${CMAKE_SOURCE_DIR}/testing/xvfb/qor-xvfb")
add_dependencies(test_testing_e2e mirovan-e2e virovovu qor-local-stack qor-screen-grab)
