# The device test page, zipped into the client's resources as ":/js/scripts/jspage/devicetest.zip";
# the test window unpacks it into the local assets folder. The zip is made by the build from the
# page's files: an edit of one zips the page again, and nothing else is made anew.
set(QOR_DEVICETEST_PAGE_DIR ${CMAKE_CURRENT_LIST_DIR})
file(GLOB_RECURSE QOR_DEVICETEST_PAGE_FILES RELATIVE ${QOR_DEVICETEST_PAGE_DIR} CONFIGURE_DEPENDS
  ${QOR_DEVICETEST_PAGE_DIR}/view/* ${QOR_DEVICETEST_PAGE_DIR}/css/* ${QOR_DEVICETEST_PAGE_DIR}/js/*
  ${QOR_DEVICETEST_PAGE_DIR}/fonts/*)
list(SORT QOR_DEVICETEST_PAGE_FILES)
set(_page_inputs)
foreach(_page_file ${QOR_DEVICETEST_PAGE_FILES})
  list(APPEND _page_inputs ${QOR_DEVICETEST_PAGE_DIR}/${_page_file})
endforeach()
set(QOR_DEVICETEST_BUILD_DIR ${CMAKE_CURRENT_BINARY_DIR}/devicetest)
add_custom_command(OUTPUT ${QOR_DEVICETEST_BUILD_DIR}/devicetest.zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QOR_DEVICETEST_BUILD_DIR}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${QOR_DEVICETEST_BUILD_DIR}/devicetest.zip --format=zip ${QOR_DEVICETEST_PAGE_FILES}
  WORKING_DIRECTORY ${QOR_DEVICETEST_PAGE_DIR}
  DEPENDS ${_page_inputs}
  COMMENT "Zipping the device test page" VERBATIM)
qor_compile_resources(mirovan_lib ${QOR_DEVICETEST_PAGE_DIR}/devicetestpage.qrc FOLDER ${QOR_DEVICETEST_BUILD_DIR}
  DEPENDS ${QOR_DEVICETEST_BUILD_DIR}/devicetest.zip)
