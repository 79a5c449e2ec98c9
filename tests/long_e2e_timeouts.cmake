# Read by ctest after the discovered tests: the end-to-end tests that take real minutes when
# TUVO_LONG_E2E asks for them get the time they need instead of the usual limit.
if(DEFINED ENV{TUVO_LONG_E2E})
  set_tests_properties(HostileCallerTest.AStalledCallerIsHungUpAfterTheInactivityLimit PROPERTIES TIMEOUT 600)
endif()
