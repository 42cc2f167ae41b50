# The device tests' troubleshooting lists are read beside the program, below "res".
set(_lists)
foreach(_list camera mic speaker)
  foreach(_language ch en)
    list(APPEND _lists ${CMAKE_CURRENT_LIST_DIR}/${_list}_solutions_${_language}.txt)
  endforeach()
endforeach()
qor_copy_files(device_test_solutions DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/res FILES ${_lists})
add_dependencies(mirovan device_test_solutions)
# The device pages' tests read the lists beside the test programs.
if(TARGET test_mirovan_src_view_device)
  add_dependencies(test_mirovan_src_view_device device_test_solutions)
endif()
