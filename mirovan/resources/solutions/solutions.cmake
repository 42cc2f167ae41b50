# The device tests' troubleshooting lists are read beside the program, below "res".
foreach(_list camera mic speaker)
  foreach(_language ch en)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${_list}_solutions_${_language}.txt
      ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/res/${_list}_solutions_${_language}.txt COPYONLY)
  endforeach()
endforeach()
