# The demo profile (whiteboard on, every tool bar button) beside the program, under the name the
# demo settings give ("profile" in demo/app.ini): clients started with other settings keep the
# defaults of an absent profile.
configure_file(${CMAKE_CURRENT_LIST_DIR}/profile.ini ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/demo-profile.ini COPYONLY)
