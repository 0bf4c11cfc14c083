reelsmith_test(app/Player/PlayerControllerTest.cpp LIBS rs_app_player rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/Player/ControlPanelTest.cpp LIBS rs_app_player rs_testsupport_qtapp Qt5::Test)

# The picture over the control panel, through the player controller, under a virtual display; also
# a program to look at: build/tests/reelsmith-player-window [--fullscreen] [CLIP].
add_executable(reelsmith-player-window app/Player/PlayerWindowProgram.cpp)
target_include_directories(reelsmith-player-window PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(reelsmith-player-window PRIVATE rs_app_player rs_app_effect)
set_target_properties(reelsmith-player-window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
if(TARGET reelsmith-analyse-test-hooks)
    add_dependencies(reelsmith-player-window reelsmith-analyse-test-hooks)
endif()
add_test(NAME PlayerWindow.PlaysUnderTheControlPanelOnAVirtualDisplay
    COMMAND xvfb-run -a -s "-screen 0 1280x800x24" $<TARGET_FILE:reelsmith-player-window> --check)
set_tests_properties(PlayerWindow.PlaysUnderTheControlPanelOnAVirtualDisplay PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 180 RESOURCE_LOCK virtual-display)
# The crop frame over a playing clip, dragged on the picture, under a virtual display.
add_test(NAME PlayerWindow.TheCropFrameIsDraggedOverAPlayingClipOnAVirtualDisplay
    COMMAND xvfb-run -a -s "-screen 0 1280x800x24" $<TARGET_FILE:reelsmith-player-window> --check --crop)
set_tests_properties(PlayerWindow.TheCropFrameIsDraggedOverAPlayingClipOnAVirtualDisplay PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 180 RESOURCE_LOCK virtual-display)
reelsmith_worker_test(app/Player/TrimControllerTest.cpp LIBS rs_app_player rs_testsupport_qtapp)
reelsmith_test(app/Player/CutMarkersTest.cpp LIBS rs_app_player rs_app_effect rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/Player/SnapshotTest.cpp LIBS rs_app_player)
