# The legacy client's test build (the client with the control channel) and its classes, each
# client a process on a display of its own.
add_executable(tessaly-e2e ${CMAKE_SOURCE_DIR}/legacy/tessaly/app/main.cpp ${CMAKE_SOURCE_DIR}/legacy/tessaly/icons/icons.qrc
  ${CMAKE_CURRENT_LIST_DIR}/control/TessalyControl.cpp)
target_link_libraries(tessaly-e2e PRIVATE tessaly_windows qor_e2e_control qor_legacy_duilib_testing qor_media_engine)
# The skins and language files beside the programs come with the client's own build.
add_dependencies(tessaly-e2e tessaly)

qor_add_test_folder(${CMAKE_CURRENT_LIST_DIR}/tests LIBS qor_e2e_client qor_legacy_classroom_server qor_legacy_web_server
  qor_legacy_file_server qor_legacy_stack qor_local_stack qor_media_relay qor_media_engine)
add_dependencies(test_testing_e2e_tessaly tessaly-e2e qor-screen-grab tovrin_stub corvina mirovan-e2e qor-local-stack
  virovovu)
