# Runs a GoogleTest binary once over all its tests in a random order, the seed chosen here
# and printed first, so that an order that fails can be run again:
#   <binary> --gtest_shuffle --gtest_random_seed=<seed>
# cmake -DBINARY=<path> -P shuffled_run.cmake
string(RANDOM LENGTH 5 ALPHABET 123456789 seed)
message("Shuffled with --gtest_random_seed=${seed}")
execute_process(COMMAND ${BINARY} --gtest_shuffle --gtest_random_seed=${seed} --gtest_brief=1 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Failed in the order of --gtest_random_seed=${seed}")
endif()
