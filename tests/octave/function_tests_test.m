## test FFT and test IFFT on the build tree's functions: the %! blocks at
## the end of octave/FFT.cc and octave/IFFT.cc, extracted beside the
## oct-files as FFT.cc-tst and IFFT.cc-tst. Every block must pass, and each
## file must hold its tests (an extraction that lost them would pass nothing).
##
## Usage: octave --path BUILD_DIR ... function_tests_test.m
1;

for f = {"FFT", "IFFT"}
  [passed, total] = test (f{1}, "quiet", stdout);
  printf ("test %s: %d of %d passed\n", f{1}, passed, total);
  assert (total >= 10, "test %s found only %d tests", f{1}, total);
  assert (passed == total, "test %s: %d of %d passed", f{1}, passed, total);
endfor
