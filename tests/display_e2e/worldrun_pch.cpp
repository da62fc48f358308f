// Compiles the world tests' shared precompiled header (see CMakeLists.txt).
