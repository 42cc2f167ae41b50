# The legacy web API peer of the legacy client's and launcher's tests.
add_library(qor_legacy_web_server STATIC ${CMAKE_CURRENT_LIST_DIR}/LegacyWebServer.cpp ${CMAKE_CURRENT_LIST_DIR}/LegacyWebServer.h
            ${CMAKE_CURRENT_LIST_DIR}/LegacyRewardService.cpp ${CMAKE_CURRENT_LIST_DIR}/LegacyRewardService.h)
target_include_directories(qor_legacy_web_server PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_legacy_web_server PUBLIC qor_testpeers qor_win32_http Qt5::Gui)
