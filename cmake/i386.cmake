# 32-bit x86 Linux: the records' own layout. Compiled and linked with -m32;
# SSE2 doubles, since x87 keeps excess precision and would change the bits
# (the root CMakeLists.txt adds -msse2 -mfpmath=sse for any 4-byte pointer,
# they are repeated here so that every probe CMake compiles sees them too).
# 64-bit file offsets and inode numbers: without them stat and readdir fail
# with EOVERFLOW on file systems whose inode numbers need more than 32 bits.
# The programs run under qemu-i386 with the 32-bit libraries of the
# multilib packages, whether or not this kernel can run them itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -D_FILE_OFFSET_BITS=64")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

# add_test runs executable targets through this.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /usr/lib32)
