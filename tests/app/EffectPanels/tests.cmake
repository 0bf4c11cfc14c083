reelsmith_test(app/EffectPanels/ApplyEffectsDialogTest.cpp LIBS rs_app_effectpanels rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/EffectPanels/EffectQuestionTest.cpp LIBS rs_app_effectpanels rs_engine rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/EffectPanels/EffectsPanelTest.cpp LIBS rs_app_effectpanels rs_testsupport_qtapp Qt5::Test)
reelsmith_test(app/EffectPanels/EffectPagesTest.cpp LIBS rs_app_effectpanels rs_testsupport_qtapp Qt5::Test)
