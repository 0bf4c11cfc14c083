reelsmith_test(platform/player/PlayerSystemTest.cpp LIBS rs_player)
reelsmith_test(platform/player/FilterSelectorTest.cpp LIBS rs_player)

# The preview window playing a generated clip, under a virtual display (a screenshot of it shows
# the picture); also a program to look at: build/tests/reelsmith-preview-window [CLIP].
add_executable(reelsmith-preview-window platform/player/PreviewWindowProgram.cpp)
target_link_libraries(reelsmith-preview-window PRIVATE rs_player)
set_target_properties(reelsmith-preview-window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME PreviewWindow.PlaysAGeneratedClipOnAVirtualDisplay
    COMMAND xvfb-run -a -s "-screen 0 1280x800x24" $<TARGET_FILE:reelsmith-preview-window> --check)
set_tests_properties(PreviewWindow.PlaysAGeneratedClipOnAVirtualDisplay PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 120 RESOURCE_LOCK virtual-display)
reelsmith_worker_test(platform/player/PreviewMatchesConversionTest.cpp LIBS rs_player)
reelsmith_test(platform/player/PreviewSoundEffectsTest.cpp LIBS rs_player)
