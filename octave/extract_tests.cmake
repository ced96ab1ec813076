# Writes the %! lines of an oct-file's source (its tests and demos, kept in a
# comment at its end) to a .cc-tst file, where `test NAME` and `demo NAME`
# look for them: cmake -DSOURCE=FFT.cc -DOUTPUT=FFT.cc-tst -P extract_tests.cmake
# The same grep as the package's Makefile.
execute_process(COMMAND grep "^%!" ${SOURCE} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "no tests in ${SOURCE}")
endif()
