# The screen grab of tests whose clients run on displays of their own.
add_executable(qor-screen-grab ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(qor-screen-grab PRIVATE Qt5::Gui)
