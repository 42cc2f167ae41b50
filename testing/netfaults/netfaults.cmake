# A class through a bad network: the class scripts' stack and clients in network namespaces made by
# `netfault`, one ctest per scenario, each run through the helper, which bounds it and removes its
# network whatever way it ends. Root only (namespaces, nftables); CI runs its tests as root.
add_executable(test_netfaults ${CMAKE_CURRENT_LIST_DIR}/tests/NetFaultsTest.cpp)
target_link_libraries(test_netfaults PRIVATE qor_local_stack qor_e2e_client qor_gtest_main GTest::gtest
  virovovu_board_objects)
target_include_directories(test_netfaults PRIVATE ${CMAKE_SOURCE_DIR}/testing/e2e/tests)
target_compile_definitions(test_netfaults PRIVATE QOR_TEST_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
  QOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(test_netfaults mirovan-e2e virovovu qor-local-stack qor-screen-grab)

# ctest name (NetFaults.<name>) : the test's gtest name : run name (namespaces "qnf-<run>-*")
foreach(_scenario StudentLinkCut:StudentLinkCut.PageCarrier:scutp
                  StudentLinkCutNativeCarrier:StudentLinkCut.NativeCarrier:scutn
                  StudentLinkLoss:NetFaults.StudentLinkLoss:sloss
                  StudentLinkDelay:NetFaults.StudentLinkDelay:sdelay
                  TeacherLinkCut:NetFaults.TeacherLinkCut:tcut
                  TeacherReturn:TeacherReturn.SameProcessRestartAndEndInClass:tret)
  string(REPLACE ":" ";" _scenario "${_scenario}")
  list(GET _scenario 0 _name)
  list(GET _scenario 1 _filter)
  list(GET _scenario 2 _run)
  add_test(NAME NetFaults.${_name}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/netfault run ${_run} 170 -- $<TARGET_FILE:test_netfaults> --gtest_filter=${_filter})
  # Two clients with their displays and the stack, as a class script counts, started first as the
  # scripts are (testing/e2e/tests/ctest.cmake).
  set_tests_properties(NetFaults.${_name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 180 PROCESSORS 2
    COST 90 LABELS netfaults)
endforeach()

# The legacy generation's cut: the legacy stack's servers in this program, which runs in the
# stack's namespace (`netfault exec RUN stack`), and the legacy client's test build in the
# clients' namespaces.
add_executable(test_netfaults_legacy ${CMAKE_CURRENT_LIST_DIR}/tests/NetFaultsLegacyTest.cpp
  ${CMAKE_SOURCE_DIR}/testing/e2e/tessaly/tests/TessalyRoom.cpp)
target_link_libraries(test_netfaults_legacy PRIVATE qor_e2e_client qor_legacy_stack qor_legacy_classroom_server qor_legacy_web_server
  qor_media_relay qor_media_engine qor_gtest_main GTest::gtest)
target_include_directories(test_netfaults_legacy PRIVATE ${CMAKE_SOURCE_DIR}/testing/e2e/tessaly/tests)
target_compile_definitions(test_netfaults_legacy PRIVATE QOR_TEST_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
add_dependencies(test_netfaults_legacy tessaly-e2e)
add_test(NAME NetFaults.LegacyStudentLinkCut
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/netfault run lcut 170 -- ${CMAKE_CURRENT_LIST_DIR}/netfault exec lcut stack
          $<TARGET_FILE:test_netfaults_legacy> --gtest_filter=NetFaultsLegacy.StudentLinkCut)
set_tests_properties(NetFaults.LegacyStudentLinkCut PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 180
  PROCESSORS 2 COST 90 LABELS netfaults)

# The run's displays stay its own (tests/NetFaultsDisplayTest.cpp): with an X socket folder of its
# own (the build may itself lie in /tmp), so that the X server it starts outside its run replaces no
# other test's socket file.
add_executable(test_netfaults_display ${CMAKE_CURRENT_LIST_DIR}/tests/NetFaultsDisplayTest.cpp)
target_link_libraries(test_netfaults_display PRIVATE qor_gtest_main GTest::gtest)
target_compile_definitions(test_netfaults_display PRIVATE QOR_NETFAULT_HELPER="${CMAKE_CURRENT_LIST_DIR}/netfault"
  QOR_XVFB_RUN="${QOR_XVFB_RUN}")
add_test(NAME NetFaults.DisplaysStayInTheRun
  COMMAND unshare --mount --propagation private -- sh -c "mkdir -p -m 1777 /tmp/.X11-unix && mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && QOR_NETFAULT_PRIVATE_X11=1 exec \"$@\""
          sh $<TARGET_FILE:test_netfaults_display>)
set_tests_properties(NetFaults.DisplaysStayInTheRun PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120
  LABELS netfaults)
