# The classroom test peer: one user of the client per process, driven by line commands.
if(NOT TARGET classroom-peer)
  add_executable(classroom-peer ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/ClassroomPeer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClassroomPeer.h
    ${CMAKE_CURRENT_LIST_DIR}/DeviceCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToolCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SeatCommands.cpp)
  target_link_libraries(classroom-peer PRIVATE mirovan_lib Qt5::Test)
  target_include_directories(classroom-peer PRIVATE ${CMAKE_SOURCE_DIR}/testing)
endif()
