# The whiteboard host loads libvirovovu.so from the program's folder at run time: it compiles
# against the library's interface header only and makes sure the library is built beside it.
target_include_directories(mirovan_lib PUBLIC ${CMAKE_SOURCE_DIR}/virovovu/interface)
add_dependencies(mirovan_lib virovovu)
