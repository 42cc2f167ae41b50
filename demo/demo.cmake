# The demo profile (whiteboard on, every tool bar button) beside the program, under the name the
# demo settings give ("profile" in demo/app.ini): clients started with other settings keep the
# defaults of an absent profile.
qor_copy_files(demo_profile DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} FILES ${CMAKE_CURRENT_LIST_DIR}/profile.ini
  AS demo-profile.ini)
add_dependencies(mirovan demo_profile)
