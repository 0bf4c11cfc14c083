reelsmith_test(app/Effect/EffectItemTest.cpp LIBS rs_app_effect rs_testsupport_qtapp)
reelsmith_test(app/Effect/EffectTreeTest.cpp LIBS rs_app_effect rs_testsupport_qtapp)
reelsmith_test(app/Effect/EffectFilterListsTest.cpp LIBS rs_app_effect rs_testsupport_qtapp)
reelsmith_worker_test(app/Effect/EffectConversionTest.cpp LIBS rs_app_effect rs_engine rs_testsupport_qtapp)
reelsmith_test(app/Effect/EffectFromItemTest.cpp LIBS rs_app_effect rs_testsupport_qtapp)
reelsmith_worker_test(app/Effect/InitialRotationTest.cpp LIBS rs_app_effect rs_testsupport_qtapp)
reelsmith_test(app/Effect/EffectControllerTest.cpp LIBS rs_app_effect rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/Effect/PreviewEditTest.cpp LIBS rs_app_effect rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/Effect/EffectPresentersTest.cpp LIBS rs_app_effect rs_testsupport_qtapp)
reelsmith_test(app/Effect/PlayerEffectCoordinatorTest.cpp LIBS rs_app_effect rs_testsupport_qtapp Qt5::Test)
# The same work-rect case on a display scaled by 2.
add_test(NAME PlayerEffectCoordinatorTest.TheWorkRectIsInTheViewsOwnPixelsAtRatio2
    COMMAND /usr/bin/env QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 REELSMITH_CLIP_STORE=${REELSMITH_CLIP_STORE}
            $<TARGET_FILE:test_app_Effect_PlayerEffectCoordinatorTest> --gtest_filter=*TheWorkRectIsInTheViewsOwnPixelsAtItsRatio)
set_tests_properties(PlayerEffectCoordinatorTest.TheWorkRectIsInTheViewsOwnPixelsAtRatio2 PROPERTIES FIXTURES_REQUIRED ClipStore)
reelsmith_test(app/Effect/OverlayEditTest.cpp LIBS rs_app_effect rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/Effect/AppliedEffectsMenuTest.cpp LIBS rs_app_effect rs_testsupport_qtapp)
