# Build rules for the files the programs carry. Each output is made by the build from its inputs,
# never at configure time, so a configure with nothing changed leaves every output untouched and
# nothing is compiled or linked again.

# qor_copy_files(<target> DESTINATION <folder> FILES <file>... [AS <name>])
# A target, built by default, that copies each file into the folder whenever the file changes;
# AS names the copy of a single file.
function(qor_copy_files target)
  cmake_parse_arguments(ARG "" "DESTINATION;AS" "FILES" ${ARGN})
  set(_outputs)
  foreach(_file ${ARG_FILES})
    get_filename_component(_name ${_file} NAME)
    if(ARG_AS)
      set(_name ${ARG_AS})
    endif()
    add_custom_command(OUTPUT ${ARG_DESTINATION}/${_name}
      COMMAND ${CMAKE_COMMAND} -E copy ${_file} ${ARG_DESTINATION}/${_name}
      DEPENDS ${_file} VERBATIM)
    list(APPEND _outputs ${ARG_DESTINATION}/${_name})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${_outputs})
endfunction()

# qor_compile_resources(<target> <qrc> FOLDER <folder> DEPENDS <file>...)
# Compiles the resource list qrc into target with rcc. The list is copied into the folder first,
# so the names it lists are read from there: the files of the build rules that make them.
function(qor_compile_resources target qrc)
  cmake_parse_arguments(ARG "" "FOLDER" "DEPENDS" ${ARGN})
  get_filename_component(_name ${qrc} NAME_WE)
  set(_cpp ${ARG_FOLDER}/qrc_${_name}.cpp)
  add_custom_command(OUTPUT ${_cpp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_FOLDER}
    COMMAND ${CMAKE_COMMAND} -E copy ${qrc} ${ARG_FOLDER}/${_name}.qrc
    COMMAND Qt5::rcc --name ${_name} --output ${_cpp} ${ARG_FOLDER}/${_name}.qrc
    DEPENDS ${qrc} ${ARG_DEPENDS}
    COMMENT "Compiling the resources ${_name}" VERBATIM)
  set_source_files_properties(${_cpp} PROPERTIES SKIP_AUTOGEN ON)
  target_sources(${target} PRIVATE ${_cpp})
endfunction()
