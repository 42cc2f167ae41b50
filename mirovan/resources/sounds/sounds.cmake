# The classroom tools' sounds are read beside the program: the timer's end and the reward's.
qor_copy_files(classroom_sounds DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  FILES ${CMAKE_CURRENT_LIST_DIR}/timer_end.mp3 ${CMAKE_CURRENT_LIST_DIR}/class_reward_sound.mp3)
add_dependencies(mirovan classroom_sounds)
