// A shared library that is not a module: it exports a function, but no
// mcn_main.
extern "C" __attribute__((visibility("default"))) int not_a_module_entry(int x) { return x + 1; }
