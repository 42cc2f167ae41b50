# The classroom tools' sounds are read beside the program: the timer's end and the reward's.
foreach(_sound timer_end.mp3 class_reward_sound.mp3)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${_sound} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${_sound} COPYONLY)
endforeach()
