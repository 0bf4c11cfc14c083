reelsmith_test(app/Application/ConstantsTest.cpp LIBS rs_app_application)
