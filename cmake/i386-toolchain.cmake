# A 32-bit x86 build on a 64-bit Debian machine (scripts/test.sh --32): the same compiler with
# -m32, against the 32-bit C and C++ libraries of g++-multilib and zlib of lib32z1-dev. Tools
# that run during the build are built for the build machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT -m32)
# g++ 12 warns falsely of overlapping copies inside std::string's concatenation when it inlines
# it for 32-bit x86 (GCC bug 105329); the 64-bit builds keep the warning.
set(CMAKE_CXX_FLAGS_INIT "-m32 -Wno-restrict")
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_PATH /usr/lib32)
