# Valgrind memcheck over test programs: the module's entry tests, the
# host core's (its pool must give back every block) and
# kelhost's integration tests, whose kelhost runs under valgrind as well
# (--trace-children). Label "memcheck": the "memcheck" test preset runs only
# these, the "default" preset leaves them out. An error or a definite or
# indirect leak fails the test. Not registered for sanitizer or cross builds.
#
# A program is split into shards (GoogleTest's GTEST_TOTAL_SHARDS and
# GTEST_SHARD_INDEX), each its own test, so that the long ones run side by
# side instead of one core finishing them alone; together the shards run
# every row once, the longest shards started first (COST).
#
# Left out here: the entry tests' rows that pass a length too long for one
# scratch block (2^24 + 1 values). The module refuses them before it
# touches the argument or asks for a block, so valgrind has nothing to watch
# but the host filling and copying 400 MB, about 20 s of the run; the
# default, asan and i386 presets run them.
set(memcheck_left_out "*LengthTooLongForOneBlock*")
# Of module_test, the records and the entries; its relocation, stack-depth
# and accuracy suites touch no host memory that these do not.
set(memcheck_rows_module_test "Registration*.*:ModuleTest.*:*/Fft*.*:*/Ifft*.*")
find_program(KELIFFT_VALGRIND valgrind)
if(KELIFFT_VALGRIND AND NOT CMAKE_CROSSCOMPILING AND NOT KELIFFT_SANITIZE)
  set_property(GLOBAL APPEND PROPERTY KELIFFT_SKIPPED_TESTS
    "memcheck.module_test: rows ${memcheck_left_out} left out under valgrind, which has nothing to watch in a refusal before any memory is touched (the other presets run them)")
  # program:shards:seconds a shard takes
  foreach(entry IN ITEMS module_test:4:4 kelhost_cli_test:4:50 hostcore_test:1:2)
    string(REPLACE ":" ";" entry ${entry})
    list(GET entry 0 target)
    list(GET entry 1 shards)
    list(GET entry 2 cost)
    set(filter "-${memcheck_left_out}")
    if(DEFINED memcheck_rows_${target})
      set(filter "${memcheck_rows_${target}}${filter}")
      # Each suite named there still has rows.
      add_test(NAME memcheck.${target}.rows
               COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}>
                       "-DPATTERNS=${memcheck_rows_${target}}"
                       -P ${CMAKE_CURRENT_SOURCE_DIR}/check_filter_rows.cmake)
      set_tests_properties(memcheck.${target}.rows PROPERTIES LABELS memcheck)
    endif()
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE ${last})
      set(name memcheck.${target})
      if(shards GREATER 1)
        set(name ${name}.${shard})
      endif()
      add_test(NAME ${name}
               COMMAND ${KELIFFT_VALGRIND} -q --error-exitcode=99 --leak-check=full
                       --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect
                       --trace-children=yes $<TARGET_FILE:${target}> --gtest_brief=1
                       --gtest_filter=${filter})
      set_tests_properties(${name} PROPERTIES LABELS memcheck COST ${cost}
                           ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  endforeach()
endif()
