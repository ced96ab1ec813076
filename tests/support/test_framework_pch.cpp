// The program that holds the test framework's precompiled header, which the
// test programs reuse (tests/CMakeLists.txt); it has no tests of its own.
