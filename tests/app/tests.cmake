reelsmith_test(app/StartUpTest.cpp LIBS rs_app rs_testsupport_plain Qt5::GuiPrivate)
reelsmith_test(app/CoreStartTest.cpp LIBS rs_app rs_testsupport_plain)
# The dialogs and panels with their own share of the theme, drawn under both arrangements.
reelsmith_test(app/ThemeScopesTest.cpp LIBS rs_app rs_testsupport_frameworkapp)
reelsmith_test(app/ProgramLibrariesTest.cpp LIBS rs_app)
reelsmith_test(app/ProgramRunTest.cpp LIBS Qt5::Core)
target_compile_definitions(test_app_ProgramRunTest PRIVATE REELSMITH_PROGRAM="$<TARGET_FILE:reelsmith>"
    REELSMITH_CMAKE="${CMAKE_COMMAND}" REELSMITH_BUILD_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(test_app_ProgramRunTest reelsmith reelsmith-desktop-icons)
if(REELSMITH_LAZY_FFMPEG_SUPPORTED)
    target_compile_definitions(test_app_ProgramRunTest PRIVATE REELSMITH_LAZY_FFMPEG=1)
endif()

# The main road through the real window under a virtual display (Xvfb): built beside the program so
# that it finds the conversion worker where the program does.
add_executable(test_app_EndToEndTest app/EndToEndTest.cpp)
target_include_directories(test_app_EndToEndTest PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(test_app_EndToEndTest PRIVATE rs_app Qt5::Test GTest::gtest GTest::gtest_main PkgConfig::FFMPEG)
set_target_properties(test_app_EndToEndTest PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/app)
add_dependencies(test_app_EndToEndTest reelsmith-convert)
add_test(NAME EndToEndTest.DropChoosePresetRenameChangeQualityConvert
    COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:test_app_EndToEndTest>)
# Tests that start a virtual display run one at a time, so that xvfb-run's choice of a free display
# never races another's.
set_tests_properties(EndToEndTest.DropChoosePresetRenameChangeQualityConvert PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 600 RESOURCE_LOCK virtual-display)

# The program as a user meets it on a private X server: started with a clip, a song and a photo, a
# click on Convert (xdotool) converts them into the output folder the window shows.
add_test(NAME DesktopConvert COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-desktop-convert $<TARGET_FILE:reelsmith>)
set_tests_properties(DesktopConvert PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK virtual-display)

# The real program in watch-folder mode on a temporary folder (offscreen, no tray).
reelsmith_test(app/WatchFolderProgramTest.cpp LIBS Qt5::Core)
target_compile_definitions(test_app_WatchFolderProgramTest PRIVATE REELSMITH_PROGRAM="$<TARGET_FILE:reelsmith>")
add_dependencies(test_app_WatchFolderProgramTest reelsmith reelsmith-convert reelsmith-analyse)

# Usage statistics through the whole program, one process per case (each is a start of the
# program); built beside the program so that it finds the conversion worker.
add_executable(test_app_StatisticsRunTest app/StatisticsRunTest.cpp)
target_include_directories(test_app_StatisticsRunTest PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(test_app_StatisticsRunTest PRIVATE rs_app GTest::gtest GTest::gtest_main PkgConfig::FFMPEG)
set_target_properties(test_app_StatisticsRunTest PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/app)
add_dependencies(test_app_StatisticsRunTest reelsmith-convert)
foreach(case WithConsentOneConversionIsRecordedInOrder OnAFirstStartWithFreshSettingsTheFileGetsNothing
        WithConsentOffTheFileGetsNothing SwitchingStatisticsOffMidRunStopsRecordingAtOnce)
    add_test(NAME StatisticsRunTest.${case}
        COMMAND $<TARGET_FILE:test_app_StatisticsRunTest> --gtest_filter=StatisticsRunTest.${case})
    set_tests_properties(StatisticsRunTest.${case} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endforeach()
