# Valgrind memcheck over whole test programs: the module's entry tests, the
# host core's (its pool must give back every block) and
# kelhost's integration tests, whose kelhost runs under valgrind as well
# (--trace-children). Label "memcheck": the "memcheck" test preset runs only
# these, the "default" preset leaves them out. An error or a definite or
# indirect leak fails the test. Not registered for sanitizer or cross builds.
find_program(KELIFFT_VALGRIND valgrind)
if(KELIFFT_VALGRIND AND NOT CMAKE_CROSSCOMPILING AND NOT KELIFFT_SANITIZE)
  foreach(target IN ITEMS registration_test fft_entry_test ifft_entry_test kelhost_cli_test hostcore_test)
    add_test(NAME memcheck.${target}
             COMMAND ${KELIFFT_VALGRIND} -q --error-exitcode=99 --leak-check=full
                     --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect
                     --trace-children=yes $<TARGET_FILE:${target}>)
    set_tests_properties(memcheck.${target} PROPERTIES LABELS memcheck)
  endforeach()
endif()
