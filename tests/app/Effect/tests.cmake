reelsmith_test(app/Effect/EffectItemTest.cpp LIBS rs_app_effect rs_testsupport_qtapp)
reelsmith_test(app/Effect/EffectTreeTest.cpp LIBS rs_app_effect rs_testsupport_qtapp)
reelsmith_test(app/Effect/EffectFilterListsTest.cpp LIBS rs_app_effect rs_testsupport_qtapp)
