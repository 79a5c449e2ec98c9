# Runs a GoogleTest binary once over all its tests in a random order, so that an order that
# fails can be run again:
#   <binary> --gtest_shuffle --gtest_random_seed=<seed>
# The seed is TUVO_SHUFFLE_SEED (1-99999) when set, else chosen here; it is printed first.
# cmake -DBINARY=<path> -P shuffled_run.cmake
if(DEFINED ENV{TUVO_SHUFFLE_SEED})
  set(seed $ENV{TUVO_SHUFFLE_SEED})
else()
  string(RANDOM LENGTH 5 ALPHABET 123456789 seed)
endif()
message("Shuffled with --gtest_random_seed=${seed}")
execute_process(COMMAND ${BINARY} --gtest_shuffle --gtest_random_seed=${seed} --gtest_brief=1 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Failed in the order of --gtest_random_seed=${seed}")
endif()
