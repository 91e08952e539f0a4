# GoogleTest suites of the platform backends (link with the backends and gtest_main).
set(LODESTAR_BACKEND_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SettingsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SharedSettingsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OffscreenRendererTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LetterboxTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PackedPixelsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveStreamTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlatformTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DownloadTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GettextTest.cpp
)
