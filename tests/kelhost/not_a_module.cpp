// A shared library that is not a module: it has no mcn_main.
extern "C" __attribute__((visibility("default"))) int kelhost_test_not_a_module(int x) { return x; }
