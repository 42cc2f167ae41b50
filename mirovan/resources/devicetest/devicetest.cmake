# The device test page, zipped into the client's resources as ":/js/scripts/jspage/devicetest.zip";
# the test window unpacks it into the local assets folder. An edit of a page file configures
# again, which zips the page again.
set(QOR_DEVICETEST_PAGE_DIR ${CMAKE_CURRENT_LIST_DIR})
file(GLOB_RECURSE QOR_DEVICETEST_PAGE_FILES RELATIVE ${QOR_DEVICETEST_PAGE_DIR} CONFIGURE_DEPENDS
  ${QOR_DEVICETEST_PAGE_DIR}/view/* ${QOR_DEVICETEST_PAGE_DIR}/css/* ${QOR_DEVICETEST_PAGE_DIR}/js/*
  ${QOR_DEVICETEST_PAGE_DIR}/fonts/*)
list(SORT QOR_DEVICETEST_PAGE_FILES)
foreach(page_file ${QOR_DEVICETEST_PAGE_FILES})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QOR_DEVICETEST_PAGE_DIR}/${page_file})
endforeach()
set(QOR_DEVICETEST_ZIP ${CMAKE_CURRENT_BINARY_DIR}/devicetest/devicetest.zip)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/devicetest)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${QOR_DEVICETEST_ZIP} --format=zip ${QOR_DEVICETEST_PAGE_FILES}
  WORKING_DIRECTORY ${QOR_DEVICETEST_PAGE_DIR} RESULT_VARIABLE zip_result)
if(NOT zip_result EQUAL 0)
  message(FATAL_ERROR "The device test page could not be zipped: ${zip_result}")
endif()
configure_file(${QOR_DEVICETEST_PAGE_DIR}/devicetest.qrc.in ${CMAKE_CURRENT_BINARY_DIR}/devicetest/devicetest.qrc @ONLY)
target_sources(mirovan_lib PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/devicetest/devicetest.qrc)
