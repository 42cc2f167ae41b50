# The speaker test sound beside the program ("speaker_test.wav"), made at build time.
add_executable(make_speaker_test_wav ${CMAKE_CURRENT_LIST_DIR}/make_speaker_test_wav.cpp)
set_target_properties(make_speaker_test_wav PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_custom_command(OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/speaker_test.wav
  COMMAND make_speaker_test_wav ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/speaker_test.wav
  DEPENDS make_speaker_test_wav
  COMMENT "Making the speaker test sound")
add_custom_target(speaker_test_wav ALL DEPENDS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/speaker_test.wav)
add_dependencies(mirovan speaker_test_wav)
# The device tests read the sound's header.
if(TARGET test_mirovan_src_view_device)
  add_dependencies(test_mirovan_src_view_device speaker_test_wav)
endif()
